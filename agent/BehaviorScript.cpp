// The behaviour's script functions. Those that take arguments answer false, and
// change nothing, for a wrong number or type of arguments.

#include "agent/Behavior.h"

using zeitgeist::Object;
using zeitgeist::ParameterList;
using zeitgeist::ScriptValue;

namespace
{
// Only Class_Behavior registers the functions below, so each one takes the object it gets to be a
// Behavior.
Behavior& Self(Object* obj)
{
    return *static_cast<Behavior*>(obj);
}

ScriptValue setCmdMsg(Object* obj, const ParameterList& in)
{
    std::string text;
    if (!in.ReadExactly(text))
    {
        return false;
    }
    // Think clears the command when a cycle starts, so a text set between cycles is lost then.
    Self(obj).SetCmdMsg(text);
    return true;
}

ScriptValue getCmdMsg(Object* obj, const ParameterList&)
{
    // After Think has returned, this is that cycle's full answer, ending in "(syn)".
    return Self(obj).GetCmdMsg();
}

ScriptValue resetAction(Object* obj, const ParameterList&)
{
    Self(obj).ResetAction();
    return true;
}

ScriptValue setActionType(Object* obj, const ParameterList& in)
{
    std::string name;
    if (!in.ReadExactly(name))
    {
        return false;
    }
    // Only the choice changes: at the next Think, ChangeAction asks the running action to stop,
    // and the new name takes over once it has finished.
    Self(obj).SetActionType(name);
    return true;
}

ScriptValue setActionParamFloat(Object* obj, const ParameterList& in)
{
    float value = 0.0f;
    if (!in.ReadExactly(value))
    {
        return false;
    }
    // The std::any holds a float, so whoever reads the parameter must ask for a float.
    Self(obj).SetActionParam(value);
    return true;
}

ScriptValue setActionParamVector3f(Object* obj, const ParameterList& in)
{
    float x = 0.0f, y = 0.0f, z = 0.0f;
    if (!in.ReadExactly(x, y, z))
    {
        return false;
    }
    Self(obj).SetActionParam(salt::Vector3f(x, y, z));
    return true;
}
} // namespace

void Class_Behavior::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
    AddFunction("setCmdMsg", &setCmdMsg);
    AddFunction("getCmdMsg", &getCmdMsg);
    AddFunction("resetAction", &resetAction);
    AddFunction("setActionType", &setActionType);
    AddFunction("setActionParamFloat", &setActionParamFloat);
    AddFunction("setActionParamVector3f", &setActionParamVector3f);
}
