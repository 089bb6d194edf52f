#include "agent/Behavior.h"

#include "agent/Tactic.h"
#include "agent/worldmodel/WorldModel.h"
#include "skill/Action.h"
#include "utils/AgentPath.h"
#include "utils/CommandText.h"
#include "utils/Names.h"
#include "utils/RequiredLink.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Node.h"
#include "zeitgeist/ScriptServer.h"

#include <iostream>

namespace
{
/** The agent asks the server for a uniform number and learns it from the game state. */
constexpr unsigned kRequestedUnum = 0;
/** Head targets (degrees) and speed limit: straight ahead, the neck pitched 9 degrees. */
constexpr float kHeadPanTarget = 0.0f;
constexpr float kHeadTiltTarget = 9.0f;
constexpr float kHeadMaxVel = 100.0f;
constexpr int kAxisX = 0;
constexpr int kAxisY = 1;
/** Ends every answer, the init message's too: a server in sync mode waits for it
 *  each cycle before it steps on; one in real time ignores it. */
const std::string kSyncCommand = "(syn)";
} // namespace

Behavior::Behavior() = default;

Behavior::~Behavior() = default;

void Behavior::OnLink()
{
    SetupPlayModeHandlers();
    const auto parent = GetParent();
    REQUIRE_LINK(parent);
    mAgentPath = AgentPathOf(parent->GetName());
    mWM = FindSibling<WorldModel>(*this, WorldModelNodeName);
    REQUIRE_LINK(mWM);
    mTactic = FindSibling<Tactic>(*this, TacticNodeName);
    REQUIRE_LINK(mTactic);
    if (const auto core = GetCore(); core && core->GetScriptServer())
    {
        core->GetScriptServer()->GetVariable("Agent.Challenge", mChallenge);
        core->GetScriptServer()->GetVariable("Agent.AttackMode", mAttackMode);
    }
}

void Behavior::OnUnlink()
{
    mWM.reset();
    mCurrentAction.reset();
    mTactic.reset();
}

std::string Behavior::Think(const std::string& perception)
{
    if (mThinkCount++ == 0)
    {
        mWM->SetupFieldInfo();
        mWM->SetupJointAnchorMap();
    }
    mCommand.clear();
    mWM->Update(perception);
    if (mThinkCount == 1)
    {
        InitMessage();
    }
    else
    {
        Decide();
        ReleaseActionAfterBeam();
        CheckFall();
        TakeNextActionWhenFinished();
        ChangeAction();
        RunAction();
        MoveHead();
    }
    mCommand += kSyncCommand;
    return mCommand;
}

void Behavior::Decide()
{
    switch (mChallenge)
    {
    case kFieldPlayerChallenge: PlayFieldPlayerChallenge(); break;
    case kNormalGame: PlayGame(); break;
    case kWalkChallenge: PlayWalkChallenge(); break;
    case kKickChallenge: PlayKickChallenge(); break;
    default: std::cout << "(Think) Unknown challenge type!\n"; break;
    }
}

// A beam puts the robot somewhere else: whatever ran (but a walk) is stopped at once.
void Behavior::ReleaseActionAfterBeam()
{
    if (!mAfterBeam)
    {
        return;
    }
    if (mCurrentActionName != WalkToActionName)
    {
        mCurrentActionName = WalkToActionName;
        mCurrentAction.reset();
    }
    mAfterBeam = false;
}

// A fallen robot gets up, unless it lies there blocking; a running get-up goes on.
void Behavior::CheckFall()
{
    const float rotX = mWM->GetRobotPartRotation(RPI_BODY, kAxisX);
    const float rotY = mWM->GetRobotPartRotation(RPI_BODY, kAxisY);
    if (GetFallType(rotX, rotY) == FT_UPRIGHT || mCurrentActionName == BlockActionName)
    {
        return;
    }
    if (mCurrentActionName != GetUpActionName)
    {
        mCurrentAction.reset();
    }
    mCurrentActionName = GetUpActionName;
    mNextActionName = GetUpActionName;
}

void Behavior::TakeNextActionWhenFinished()
{
    if (!mCurrentAction || mCurrentAction->IsFinished())
    {
        mCurrentAction.reset();
        mCurrentActionName = mNextActionName;
    }
}

// A different choice asks the running action to end; it changes once the action has
// finished. The walk follows a changed target of the same choice.
void Behavior::ChangeAction()
{
    if (!mCurrentAction)
    {
        return;
    }
    if (mNextActionName != mCurrentActionName)
    {
        mCurrentAction->RequestStop();
    }
    else if (mCurrentActionName == WalkToActionName)
    {
        const std::any param = mActionParam;
        mCurrentAction->UpdateParam(param);
    }
}

void Behavior::RunAction()
{
    if (!mCurrentAction)
    {
        mCurrentAction = std::dynamic_pointer_cast<Action>(GetCore()->Get(mAgentPath + mCurrentActionName));
        if (!mCurrentAction)
        {
            GetLog().Error() << "(Behavior) ERROR: " << mCurrentActionName << " not found" << std::endl;
            return;
        }
        const std::any param = mActionParam;
        mCurrentAction->Start(param);
    }
    mCurrentAction->UpdateJointAngles();
    mCurrentAction->Execute();
    mCommand += mCurrentAction->GetCommand();
}

void Behavior::InitMessage()
{
    mCommand = "(init (unum " + std::to_string(kRequestedUnum) + ")(teamname " + TeamName + "))";
}

void Behavior::MoveHead()
{
    const float pan = CalculateVel(mWM->GetHJoint(JID_HJ1).angle, kHeadPanTarget, kHeadMaxVel);
    const float tilt = CalculateVel(mWM->GetHJoint(JID_HJ2).angle, kHeadTiltTarget, kHeadMaxVel);
    mCommand += "(he1 ";
    AppendNumber(mCommand, pan);
    mCommand += ")(he2 ";
    AppendNumber(mCommand, tilt);
    mCommand += ')';
}

void Behavior::ResetAction()
{
    mCurrentAction.reset();
    mNextActionName.clear();
}
