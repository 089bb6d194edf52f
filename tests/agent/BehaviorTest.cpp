// The think cycle: the init message, the rules for beams, falls, finished and
// changed actions, the head commands and the script functions.

#include "BehaviorHarness.h"

#include "skill/WalkToParam.h"
#include "support/WorldModelSetup.h"
#include "utils/Names.h"

#include <gtest/gtest.h>

namespace
{
// The whole first answer but for the sync; the test at 462 expects it even though the perception
// carries uniform number 2, so the number in it does not follow the perception.
const std::string kInit = "(init (unum 0)(teamname Zarvon3D))";
// The head command when pan and tilt both read 0. The test at 505 shows that he2 falls to 0 at a
// tilt of 9, and that he1 grows against the pan.
const std::string kHeadAtRest = "(he1 0)(he2 1.5708)";
/** The end of every answer, the init message's too. */
const std::string kSync = "(syn)";
// Printed to stdout in every cycle where no challenge handler decides. The tests capture stdout
// and count the repeats.
const char* const kUnknownChallenge = "(Think) Unknown challenge type!\n";

// The joint commands, each 0, that come with a beam (484) and with the first cycle of the block
// (529). The answers are compared as whole strings, so this order must match the agent's order.
std::string RestingJoints()
{
    std::string text;
    for (const char* name : {"lle1", "rle1", "lle2", "rle2", "lle3", "rle3", "lle4", "rle4", "lle5", "rle5", "lle6",
                             "rle6", "lae1", "rae1", "lae2", "rae2", "lae3", "rae3", "lae4", "rae4"})
    {
        text += std::string("(") + name + " 0)";
    }
    return text;
}

// A default perception counts as standing: the fall tests use it as the case where no fall is
// seen.
Perception Upright()
{
    return Perception();
}

// A low body with a tilt of 70 makes GetFallType nonzero, which the test at 545 asserts before it
// checks the get-up.
Perception Fallen()
{
    Perception fallen;
    fallen.position = salt::Vector3f(-8.0f, 3.0f, 0.1f);
    fallen.tilt = 70.0f;
    return fallen;
}

// The fold adds the values in argument order and keeps each type as passed. So Args(2) holds an
// int, which the test at 682 shows setActionParamFloat still accepts.
template <class... T> zeitgeist::ParameterList Args(T... values)
{
    zeitgeist::ParameterList list;
    (list.AddValue(values), ...);
    return list;
}

/** The think cycle under the script's control: no challenge handler decides, so
 *  the next action is what the test sets. */
class ThinkCycleTest : public BehaviorTest
{
protected:
    // With kNoChallenge no handler writes the next action, so only Choose decides. Stdout capture
    // starts before ThinkFirst so every printed line is caught. TakeErrors afterwards drops the
    // first cycle's errors, so each test sees only the errors of its own cycles.
    void SetUp() override
    {
        BehaviorTest::SetUp();
        CreateAgent(Behavior::kNoChallenge);
        testing::internal::CaptureStdout();
        mCapturing = true;
        ThinkFirst();
        TakeErrors();
    }

    // The capture must be ended even when a test never read it, so a later capture in the same
    // process can start.
    void TearDown() override { TakeStdout(); }

    // Only the first call ends the capture; later calls, TearDown's among them, return the cached
    // text. This keeps GetCapturedStdout from being called with no capture running.
    std::string TakeStdout()
    {
        if (mCapturing)
        {
            mStdout = testing::internal::GetCapturedStdout();
            mCapturing = false;
        }
        return mStdout;
    }

    // Sets the name and the parameter together, as a challenge handler would. With no parameter
    // given, the action gets an empty any.
    void Choose(const std::string& action, const std::any& param = std::any())
    {
        mBehavior->SetActionType(action);
        mBehavior->SetActionParam(param);
    }

    // True from SetUp until the first TakeStdout, which ends the capture.
    bool mCapturing = false;
    std::string mStdout;
};
} // namespace

// The perception is read into the world model even though the answer is only the init message. No
// skill starts in this cycle.
TEST_F(BehaviorTest, FirstCycleIsTheInitMessageAloneYetTheMessageIsRead)
{
    CreateAgent();
    Perception perception = InPlayMode("PlayOn", "left", 2);
    EXPECT_EQ(Think(perception), kInit + kSync);
    EXPECT_EQ(mBehavior->GetCmdMsg(), kInit + kSync);
    EXPECT_EQ(mWM->GetUnum(), 2);
    EXPECT_EQ(mWM->GetPlayMode(), PM_PLAY_ON);
    EXPECT_EQ(mWM->GetCycleCount(), 0);
    for (const auto& skill : mSkills)
    {
        EXPECT_EQ(skill.second->starts, 0) << skill.first;
    }
    EXPECT_EQ(TakeErrors(), "");
}

// Before any game state the normal game stands in the before-kick-off formation,
// whose place for uniform number 0 is the centre.
TEST_F(BehaviorTest, SecondCycleWithoutGameStateBeamsToTheFormation)
{
    // For uniform number 0 the beam goes to (0, 0), and the walk starts in the same cycle towards
    // the place.
    CreateAgent();
    ThinkFirst();
    EXPECT_EQ(Think(Upright()), "(beam 0 0 0)" + RestingJoints() + kHeadAtRest + kSync);
    EXPECT_EQ(mBehavior->GetNextActionName(), WalkToActionName);
    EXPECT_EQ(Skill(WalkToActionName).starts, 1);
    const auto param = std::any_cast<WalkToParam>(Skill(WalkToActionName).lastStart);
    EXPECT_FLOAT_EQ(param.x, 0.05f);
    EXPECT_FLOAT_EQ(param.y, 0.0f);
    EXPECT_FLOAT_EQ(param.heading, 0.0f);
    EXPECT_EQ(param.mode, 0);
    // the beam stopped nothing: the walk was not yet running
    EXPECT_FALSE(mBehavior->IsAfterBeam());
}

// The empty next name yields "ERROR:  not found" with two spaces. It is logged and printed once
// per cycle, not once in all.
TEST_F(ThinkCycleTest, UnknownChallengeTakesNoDecisionAndSaysSoEachCycle)
{
    EXPECT_EQ(Think(Upright()), kHeadAtRest + kSync);
    EXPECT_EQ(Think(Upright()), kHeadAtRest + kSync);
    EXPECT_EQ(mBehavior->GetNextActionName(), "");
    EXPECT_EQ(TakeErrors(), "(Behavior) ERROR:  not found\n(Behavior) ERROR:  not found\n");
    EXPECT_EQ(TakeStdout(), std::string(kUnknownChallenge) + kUnknownChallenge);
}

// The values with -200 and 150 both come out at 17.4533 in size, so the head commands are capped
// there.
TEST_F(ThinkCycleTest, HeadIsDrivenStraightAndTiltedDown)
{
    EXPECT_EQ(Think(Upright()), kHeadAtRest + kSync);
    Perception turned;
    turned.headPan = 10.0f;
    turned.headTilt = 9.0f;
    EXPECT_EQ(Think(turned), "(he1 -1.74533)(he2 0)" + kSync);
    turned.headPan = -200.0f;
    turned.headTilt = 150.0f;
    EXPECT_EQ(Think(turned), "(he1 -17.4533)(he2 -17.4533)" + kSync);
}

// Turn has no node under the behaviour, so nothing runs, but the head is still commanded in every
// cycle.
TEST_F(ThinkCycleTest, ActionNameWithoutNodeIsLoggedEachCycleAndTheHeadStillMoves)
{
    Choose(TurnActionName);
    EXPECT_EQ(Think(Upright()), kHeadAtRest + kSync);
    EXPECT_EQ(Think(Upright()), kHeadAtRest + kSync);
    EXPECT_EQ(TakeErrors(), "(Behavior) ERROR: turn not found\n(Behavior) ERROR: turn not found\n");
    EXPECT_EQ(mBehavior->GetCurrentAction(), nullptr);
}

// Three cycles mean three runs but only one start. The joint commands appear only in the cycle
// that starts the block.
TEST_F(ThinkCycleTest, ChosenActionStartsOnceWithItsParameterAndRunsEachCycle)
{
    Choose(BlockActionName, 0.25f);
    EXPECT_EQ(Think(Upright()), RestingJoints() + kHeadAtRest + kSync);
    Think(Upright());
    Think(Upright());
    EXPECT_EQ(Skill(BlockActionName).starts, 1);
    EXPECT_EQ(Skill(BlockActionName).cycles, 3);
    EXPECT_EQ(std::any_cast<float>(Skill(BlockActionName).lastStart), 0.25f);
    // the parameter is copied into the start, not moved out
    EXPECT_EQ(std::any_cast<float>(mBehavior->GetActionParam()), 0.25f);
    EXPECT_EQ(Skill(BlockActionName).paramUpdates, 0);
}

// The walk runs only in the upright cycle. In the fallen cycle the get-up both starts and runs at
// once, with no stop request to wait on.
TEST_F(ThinkCycleTest, FallWhileWalkingReleasesTheWalkAndGetsUpAtOnce)
{
    Choose(WalkToActionName, WalkToParam());
    Think(Upright());
    Think(Fallen());
    ASSERT_NE(GetFallType(mWM->GetRobotPartRotation(RPI_BODY, 0), mWM->GetRobotPartRotation(RPI_BODY, 1)), 0);
    EXPECT_EQ(Skill(WalkToActionName).cycles, 1);
    EXPECT_EQ(Skill(GetUpActionName).starts, 1);
    EXPECT_EQ(Skill(GetUpActionName).cycles, 1);
    EXPECT_EQ(mBehavior->GetCurrentActionName(), GetUpActionName);
    EXPECT_EQ(mBehavior->GetNextActionName(), GetUpActionName);
    EXPECT_EQ(mBehavior->GetCurrentAction(), mSkills.at(GetUpActionName));
}

// All three cycles run the block, fallen or not, and no get-up starts while it holds.
TEST_F(ThinkCycleTest, FallNeverInterruptsABlock)
{
    Choose(BlockActionName, 0.1f);
    Think(Upright());
    Think(Fallen());
    Think(Fallen());
    EXPECT_EQ(Skill(BlockActionName).cycles, 3);
    EXPECT_EQ(Skill(GetUpActionName).starts, 0);
    EXPECT_EQ(mBehavior->GetNextActionName(), BlockActionName);
}

// Finish ends the first get-up while still fallen, so the next fallen cycle starts it again.
// Upright, the get-up still gets no stop request, since the next decision is still get-up.
TEST_F(ThinkCycleTest, GetUpGoesOnWhileFallenAndRestartsWhenItEndsStillFallen)
{
    Think(Fallen());
    Think(Fallen());
    EXPECT_EQ(Skill(GetUpActionName).starts, 1);
    EXPECT_EQ(Skill(GetUpActionName).cycles, 2);
    Skill(GetUpActionName).Finish();
    Think(Fallen());
    EXPECT_EQ(Skill(GetUpActionName).starts, 2);
    EXPECT_EQ(Skill(GetUpActionName).cycles, 3);
    // upright again, with the next decision still "getup": it runs on until it ends
    Think(Upright());
    EXPECT_EQ(Skill(GetUpActionName).cycles, 4);
    EXPECT_EQ(Skill(GetUpActionName).stopRequestsSeen, 0);
}

// Two cycles under the changed decision give two stop requests, but the kick does not start while
// the walk runs. Only after Finish does the fourth cycle switch, so the walk's count stays at 3.
TEST_F(ThinkCycleTest, ChangedDecisionAsksTheWalkToStopAndSwitchesOnceItHasEnded)
{
    Choose(WalkToActionName, WalkToParam());
    Think(Upright());
    Choose(KickActionName, 1);
    Think(Upright());
    Think(Upright());
    EXPECT_TRUE(Skill(WalkToActionName).mStopRequest);
    EXPECT_EQ(Skill(WalkToActionName).stopRequestsSeen, 2);
    EXPECT_EQ(Skill(KickActionName).starts, 0);
    Skill(WalkToActionName).Finish();
    Think(Upright());
    EXPECT_EQ(Skill(WalkToActionName).cycles, 3);
    EXPECT_EQ(Skill(KickActionName).starts, 1);
    EXPECT_EQ(std::any_cast<int>(Skill(KickActionName).lastStart), 1);
    EXPECT_EQ(mBehavior->GetCurrentActionName(), KickActionName);
}

// Each cycle after the start passes the latest parameter as an update, not a restart: one start,
// two updates, the last with x = 3.
TEST_F(ThinkCycleTest, SameWalkDecisionUpdatesTheRunningWalkWithTheLatestParameter)
{
    WalkToParam param;
    param.x = 1.0f;
    Choose(WalkToActionName, param);
    Think(Upright());
    param.x = 2.0f;
    mBehavior->SetActionParam(param);
    Think(Upright());
    param.x = 3.0f;
    mBehavior->SetActionParam(param);
    Think(Upright());
    EXPECT_EQ(Skill(WalkToActionName).starts, 1);
    EXPECT_EQ(Skill(WalkToActionName).paramUpdates, 2);
    EXPECT_FLOAT_EQ(std::any_cast<WalkToParam>(Skill(WalkToActionName).lastUpdate).x, 3.0f);
}

// Unlike the walk, the kick keeps its starting parameter when the parameter changes.
TEST_F(ThinkCycleTest, OnlyTheWalkFollowsParameterChanges)
{
    Choose(KickActionName, 1);
    Think(Upright());
    mBehavior->SetActionParam(-1);
    Think(Upright());
    EXPECT_EQ(Skill(KickActionName).paramUpdates, 0);
    EXPECT_EQ(Skill(KickActionName).starts, 1);
}

// The running action is released, but its name stays as the current name. The next cycle then logs
// the empty next name and does not restart the walk.
TEST_F(ThinkCycleTest, ResetActionReleasesTheActionAndForgetsTheNextName)
{
    Choose(WalkToActionName, WalkToParam());
    Think(Upright());
    EXPECT_EQ(CallScript("resetAction", Args()), zeitgeist::ScriptValue(true));
    EXPECT_EQ(mBehavior->GetCurrentAction(), nullptr);
    EXPECT_EQ(mBehavior->GetNextActionName(), "");
    EXPECT_EQ(mBehavior->GetCurrentActionName(), WalkToActionName);
    TakeErrors();
    EXPECT_EQ(Think(Upright()), kHeadAtRest + kSync);
    EXPECT_EQ(TakeErrors(), "(Behavior) ERROR:  not found\n");
    EXPECT_EQ(Skill(WalkToActionName).starts, 1);
}

// The text set by the script is replaced by the next cycle's own answer, so it is never sent.
TEST_F(ThinkCycleTest, CommandTextOfTheScriptLastsOnlyUntilTheNextCycle)
{
    const std::string text = Think(Upright());
    EXPECT_EQ(std::get<std::string>(CallScript("getCmdMsg", Args(1, 2))), text);
    EXPECT_EQ(CallScript("setCmdMsg", Args("(beam 1 1 0)")), zeitgeist::ScriptValue(true));
    EXPECT_EQ(mBehavior->GetCmdMsg(), "(beam 1 1 0)");
    EXPECT_EQ(Think(Upright()), kHeadAtRest + kSync);
}

// Every refused call returns false and leaves the message, the name and the int parameter as they
// were before.
TEST_F(ThinkCycleTest, ScriptFunctionsRefuseWrongArgumentsAndChangeNothing)
{
    using zeitgeist::ScriptValue;
    mBehavior->SetCmdMsg("kept");
    mBehavior->SetActionType("kept");
    mBehavior->SetActionParam(7);
    const struct
    {
        const char* function;
        zeitgeist::ParameterList args;
    } refused[] = {
        {"setCmdMsg", Args()},          {"setCmdMsg", Args(1)},          {"setCmdMsg", Args("a", "b")},
        {"setActionType", Args()},      {"setActionType", Args(2.0f)},   {"setActionParamFloat", Args()},
        {"setActionParamFloat", Args("1")}, {"setActionParamFloat", Args(1.0f, 2.0f)},
        {"setActionParamVector3f", Args(1.0f, 2.0f)}, {"setActionParamVector3f", Args(1.0f, "y", 3.0f)},
        {"setActionParamVector3f", Args(1.0f, 2.0f, 3.0f, 4.0f)}};
    for (const auto& call : refused)
    {
        EXPECT_EQ(CallScript(call.function, call.args), ScriptValue(false)) << call.function;
    }
    EXPECT_EQ(mBehavior->GetCmdMsg(), "kept");
    EXPECT_EQ(mBehavior->GetNextActionName(), "kept");
    EXPECT_EQ(std::any_cast<int>(mBehavior->GetActionParam()), 7);
}

// The float set last is the one the block gets at its start, so an earlier vector parameter is
// simply overwritten.
TEST_F(ThinkCycleTest, ScriptFunctionsSetTheNextActionAndItsParameter)
{
    using zeitgeist::ScriptValue;
    EXPECT_EQ(CallScript("setActionType", Args("block")), ScriptValue(true));
    EXPECT_EQ(mBehavior->GetNextActionName(), BlockActionName);
    EXPECT_EQ(CallScript("setActionParamFloat", Args(0.5f)), ScriptValue(true));
    EXPECT_EQ(std::any_cast<float>(mBehavior->GetActionParam()), 0.5f);
    // an int is read as a float
    EXPECT_EQ(CallScript("setActionParamFloat", Args(2)), ScriptValue(true));
    EXPECT_EQ(std::any_cast<float>(mBehavior->GetActionParam()), 2.0f);
    EXPECT_EQ(CallScript("setActionParamVector3f", Args(1.0f, 2, 3.5f)), ScriptValue(true));
    const auto v = std::any_cast<salt::Vector3f>(mBehavior->GetActionParam());
    EXPECT_EQ(v, salt::Vector3f(1.0f, 2.0f, 3.5f));
    // and the float reaches the block when it starts
    CallScript("setActionParamFloat", Args(0.3f));
    Think(Upright());
    EXPECT_EQ(std::any_cast<float>(Skill(BlockActionName).lastStart), 0.3f);
}

// Without a challenge variable the behaviour prints the same unknown-challenge line as with an
// unknown challenge.
TEST_F(BehaviorTest, WithoutChallengeVariableEveryCycleSaysThereIsNone)
{
    CreateAgent(std::nullopt);
    ThinkFirst();
    testing::internal::CaptureStdout();
    Think(Upright());
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kUnknownChallenge);
}

TEST_F(BehaviorTest, KeeperLyingOutOfSightOfAShotGetsUpOnceTheShotHasLapsed)
{
    CreateAgent();
    ThinkFirst();
    // the keeper in front of its goal sees a shot roll at it at 10 m/s, and blocks
    Perception perception = InPlayMode("PlayOn", "left", 1);
    perception.position = salt::Vector3f(-14.5f, 0.0f, 0.38f);
    // The ball moves 0.2 m per cycle towards the goal, which the comment above takes as 10 m/s.
    for (const float x : {-12.4f, -12.6f, -12.8f})
    {
        perception.ball = salt::Vector3f(x, 0.3f, 0.04f);
        Think(perception);
    }
    ASSERT_EQ(mBehavior->GetNextActionName(), BlockActionName);
    // The walk must end before the block can start, as a changed decision waits for the running
    // action (see 581).
    Skill(WalkToActionName).Finish();
    perception.ball = salt::Vector3f(-13.0f, 0.3f, 0.04f);
    Think(perception);
    ASSERT_EQ(mBehavior->GetCurrentActionName(), BlockActionName);

    // it lies after its dive and sees the ball no more
    perception.position.z() = 0.1f;
    perception.tilt = 70.0f;
    perception.ball.reset();
    const auto lieFor = [&](int cycles) {
        for (int cycle = 0; cycle < cycles; ++cycle)
        {
            Think(perception);
        }
    };
    // the dive ends soon after the shot: that shot may still come, and is blocked again
    lieFor(10);
    Skill(BlockActionName).Finish();
    lieFor(2);
    EXPECT_EQ(Skill(BlockActionName).starts, 2);
    EXPECT_EQ(Skill(GetUpActionName).starts, 0);
    // a second after the last sighting it is over: the dive ends into the get-up
    lieFor(40);
    Skill(BlockActionName).Finish();
    lieFor(2);
    EXPECT_EQ(Skill(BlockActionName).starts, 2);
    EXPECT_EQ(Skill(GetUpActionName).starts, 1);
    EXPECT_EQ(mBehavior->GetCurrentActionName(), GetUpActionName);
}

// Installing the behaviour asserts that the world model exists first, then the tactic. So the
// second case needs a world model to reach the tactic check.
TEST(BehaviorLinkTest, WorldModelAndTacticAreRequired)
{
    EXPECT_DEATH(
        {
            zeitgeist::Zeitgeist zg;
            zg.GetCore()->Install(std::make_shared<Behavior>(), ServerPath + TeamWord + "1/behavior");
        },
        "Assertion `mWM' failed");
    EXPECT_DEATH(
        {
            zeitgeist::Zeitgeist zg;
            auto core = zg.GetCore();
            InstallWorldModel(*core);
            core->Install(std::make_shared<Behavior>(), ServerPath + TeamWord + "1/behavior");
        },
        "Assertion `mTactic' failed");
}
