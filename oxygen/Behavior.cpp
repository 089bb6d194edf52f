/*
 * While linked into the tree, the agent is registered with the TrainControl node, and it is
 * withdrawn when unlinked; the control node then reads the text left by setCommand or SetCommand
 * after each Think.
 */
#include "oxygen/Behavior.h"

#include "oxygen/TrainControl.h"
#include "zeitgeist/LogServer.h"

namespace oxygen
{

namespace
{
const std::string kTrainControlPath = "/sys/server/simulation/TrainControl";

zeitgeist::ScriptValue setCommand(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    std::string command;
    if (!in.ReadExactly(command))
    {
        // The command stays unchanged unless the parameters read as exactly one string.
        return false;
    }
    static_cast<Behavior*>(obj)->SetCommand(command);
    return true;
}
} // namespace

void Class_Behavior::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
    AddFunction("setCommand", &setCommand);
}

void Behavior::OnLink()
{
    mTrainControl.SetKey(GetCore(), kTrainControlPath);
    auto control = mTrainControl.get();
    // Without the control node, the agent is never registered and receives no cycles.
    if (!control)
    {
        GetLog().Error() << "(Behavior) ERROR: (OnLink) TrainControl not found" << std::endl;
        return;
    }
    // shares the tree's ownership; the control node keeps only a weak reference
    control->AddBehavior(std::static_pointer_cast<Behavior>(shared_from_this()));
}

void Behavior::OnUnlink()
{
    auto control = mTrainControl.get();
    if (!control)
    {
        GetLog().Error() << "(Behavior) ERROR: (OnUnlink) TrainControl not found" << std::endl;
        return;
    }
    control->RemoveBehavior(std::static_pointer_cast<Behavior>(shared_from_this()));
    mTrainControl.Clear();
}

} // namespace oxygen
