// The world model's script functions. Each answers a float; -1000 marks a wrong
// number of arguments, an argument that is not an int, or one out of range.

#include "agent/worldmodel/WorldModel.h"


using zeitgeist::Object;
using zeitgeist::ParameterList;
using zeitgeist::ScriptValue;

namespace
{

// Every function here is registered by Class_WorldModel::DefineClass, and the object it receives
// is cast to WorldModel with no runtime check.
WorldModel& Self(Object* obj)
{
    return *static_cast<WorldModel*>(obj);
}

// Both ends count: InRange(2, 0, 2) is true.
bool InRange(int value, int first, int last)
{
    return value >= first && value <= last;
}

// Components 0, 1 and 2 index x, y and z of a three-component vector.
bool IsComponent(int c)
{
    return InRange(c, 0, 2);
}

/** The component named by the one argument of a vector that get reads from the world model. */
template <class Get> ScriptValue ComponentOf(Object* obj, const ParameterList& in, Get get)
{
    int component = 0;
    if (!in.ReadExactly(component) || !IsComponent(component))
    {
        return WorldModel::kBadValue;
    }
    // Reached only after the argument was read and checked, so the vector from get is never
    // indexed outside 0 to 2.
    return get(Self(obj))[component];
}

// Takes no arguments; any that are passed are not read.
ScriptValue getSimTime(Object* obj, const ParameterList&)
{
    return Self(obj).GetSimTime();
}

ScriptValue getMatchTime(Object* obj, const ParameterList&)
{
    return Self(obj).GetMatchTime();
}

ScriptValue getHJointAngle(Object* obj, const ParameterList& in)
{
    int joint = 0;
    if (!in.ReadExactly(joint))
    {
        return WorldModel::kBadValue;
    }
    // The joint id goes to GetHJoint as read, so only the count and type of the arguments are
    // checked here.
    return Self(obj).GetHJoint(joint).angle;
}

ScriptValue getRobotPartPos(Object* obj, const ParameterList& in)
{
    int part = 0, component = 0;
    // Part and component are both checked before GetRobotPartPos runs, so the pose map is only
    // indexed with ids 1 to 23 from here.
    if (!in.ReadExactly(part, component) || !IsRobotPart(part) || !IsComponent(component))
    {
        return WorldModel::kBadValue;
    }
    return Self(obj).GetRobotPartPos(part)[component];
}

ScriptValue getRobotPartMatrix(Object* obj, const ParameterList& in)
{
    int part = 0, row = 0, column = 0;
    if (!in.ReadExactly(part, row, column))
    {
        return WorldModel::kBadValue;
    }
    // Here the part, row and column checks happen in GetRobotPartMatrixElement, which logs an
    // error and answers kBadValue itself.
    return Self(obj).GetRobotPartMatrixElement(part, row, column);
}

ScriptValue getRobotPartRotation(Object* obj, const ParameterList& in)
{
    int part = 0, axis = 0;
    if (!in.ReadExactly(part, axis) || !IsRobotPart(part))
    {
        return WorldModel::kBadValue;
    }
    // The axis is not checked here: an axis outside 0 to 2 reaches GetRobotPartRotation, which
    // answers 0 rather than -1000.
    return Self(obj).GetRobotPartRotation(part, axis);
}

ScriptValue getBallPos(Object* obj, const ParameterList& in)
{
    int component = 0, age = 0;
    if (!in.ReadExactly(component, age) || !IsComponent(component))
    {
        return WorldModel::kBadValue;
    }
    // a negative entry is as missing as one past the end
    const unsigned entry = age < 0 ? ~0u : static_cast<unsigned>(age);
    // Age 0 reads entry 0 and age 3 entry 3; -1 turns into the largest unsigned value.
    return Self(obj).GetBallPos(entry)[component];
}

ScriptValue getBallVel(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetBallVel(); });
}

ScriptValue getGyroAngularVel(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetGyroAngularVel(); });
}

ScriptValue getBreakGoalPoint(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetBreakGoalPoint(); });
}

ScriptValue getMyPos(Object* obj, const ParameterList& in)
{
    int component = 0;
    // Own position is two-dimensional, so only components 0 and 1 are accepted and 2 answers
    // -1000.
    if (!in.ReadExactly(component) || !InRange(component, 0, 1))
    {
        return WorldModel::kBadValue;
    }
    return Self(obj).GetMyPos()[component];
}

ScriptValue getTeammatePos(Object* obj, const ParameterList& in)
{
    int unum = 0, component = 0;
    // The list is fetched before the arguments are read, so its size bounds the player number.
    const auto& teammates = Self(obj).GetTeammatePositions();
    // Player numbers start at 1: with 11 entries, unum 11 reads index 10, while 0 or 12 answer
    // -1000.
    if (!in.ReadExactly(unum, component) || !InRange(unum, 1, static_cast<int>(teammates.size())) ||
        !IsComponent(component))
    {
        return WorldModel::kBadValue;
    }
    return teammates[unum - 1][component];
}

ScriptValue getLFForce(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetLFForce(); });
}

ScriptValue getRFForce(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetRFForce(); });
}

ScriptValue getLFCenter(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetLFCenter(); });
}

ScriptValue getRFCenter(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetRFCenter(); });
}

ScriptValue getLFCenterWorld(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetLFCenterWorld(); });
}

ScriptValue getRFCenterWorld(Object* obj, const ParameterList& in)
{
    return ComponentOf(obj, in, [](WorldModel& wm) { return wm.GetRFCenterWorld(); });
}
} // namespace

void Class_WorldModel::DefineClass()
{
    // Leaf is the base class; each AddFunction exposes one function above to scripts under the
    // same name.
    AddBaseClass("zeitgeist/Leaf");
    AddFunction("getSimTime", &getSimTime);
    AddFunction("getMatchTime", &getMatchTime);
    AddFunction("getHJointAngle", &getHJointAngle);
    AddFunction("getRobotPartPos", &getRobotPartPos);
    AddFunction("getRobotPartMatrix", &getRobotPartMatrix);
    AddFunction("getRobotPartRotation", &getRobotPartRotation);
    AddFunction("getBallPos", &getBallPos);
    AddFunction("getBallVel", &getBallVel);
    AddFunction("getGyroAngularVel", &getGyroAngularVel);
    AddFunction("getBreakGoalPoint", &getBreakGoalPoint);
    AddFunction("getMyPos", &getMyPos);
    AddFunction("getTeammatePos", &getTeammatePos);
    AddFunction("getLFForce", &getLFForce);
    AddFunction("getRFForce", &getRFForce);
    AddFunction("getLFCenter", &getLFCenter);
    AddFunction("getRFCenter", &getRFCenter);
    AddFunction("getLFCenterWorld", &getLFCenterWorld);
    AddFunction("getRFCenterWorld", &getRFCenterWorld);
}
