/*
 * Checks WalkTo's decisions one at a time rather than through a full walk. A world model in a
 * fresh core sees the field's landmarks and the ball from a robot pose that See sets. Start hands
 * the target over as a WalkToParam inside std::any, and the tests then call Decide, DecideMode,
 * RampStep, AlignStep, IsDecisionDue or PlanDetour directly. WalkToProbe exposes the protected
 * state, so a test can place the walk mid-step, for example walking forward at a given ramp level,
 * and read back the chosen plan, mode and steps.
 */
#include "skill/WalkTo.h"

#include "../agent/worldmodel/WorldModelHarness.h"
#include "agent/worldmodel/WorldModel.h"
#include "skill/WalkToParam.h"
#include "support/WorldModelSetup.h"
#include "utils/Kinematics.h"
#include "utils/MathUtils.h"
#include "utils/NormalizeAngle.h"
#include "utils/Names.h"
#include "utils/Trajectory.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Zeitgeist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

using salt::Vector2f;
using salt::Vector3f;

namespace
{
const std::string kAgentPath = ServerPath + TeamWord + "1/";
constexpr double kDegToRad = 0.017453292519943295;

// Only re-exports protected members of WalkTo, adding no behaviour.
class WalkToProbe : public WalkTo
{
public:
    using WalkTo::AlignStep;
    using WalkTo::IsDecisionDue;
    using WalkTo::RampStep;
    using WalkTo::Decide;
    using WalkTo::mApproach;
    using WalkTo::mDecidedStep;
    using WalkTo::mFineSteps;
    using WalkTo::mFinished;
    using WalkTo::mForwardStep;
    using WalkTo::mJointVel;
    using WalkTo::mLeftLegIK;
    using WalkTo::mMode;
    using WalkTo::mPhaseTime;
    using WalkTo::mPlan;
    using WalkTo::mRampCount;
    using WalkTo::mRampDown;
    using WalkTo::mRightLegIK;
    using WalkTo::mSide;
    using WalkTo::mSideStep;
    using WalkTo::mState;
    using WalkTo::mStepCount;
    using WalkTo::mStopping;
    using WalkTo::mTarget;
    using WalkTo::mTargetAhead;
    using WalkTo::mTurn;
    using WalkTo::mTurnAngle;
};

/** The point at distance along the heading (degrees, field frame) from p. */
Vector2f Along(const Vector2f& p, float heading, float distance)
{
    // Headings are degrees counter-clockwise from +x, so Along(p, 90, 1) lies 1 m toward +y; a
    // negative distance goes the opposite way.
    const double h = heading * kDegToRad;
    return p + Vector2f(static_cast<float>(std::cos(h)), static_cast<float>(std::sin(h))) * distance;
}

/** A walk to a target beside a world model that sees the field from a pose the test sets. */
class WalkToTest : public ::testing::Test
{
protected:
    WalkToTest() : mCore(mZeitgeist.GetCore())
    {
        // The log stream comes first so install errors are caught, and the walk is installed last,
        // after the kinematics and trajectory.
        mCore->GetLogServer()->AddStream(&mErrors, zeitgeist::LogServer::eError);
        mWM = InstallWorldModel(*mCore);
        SetupField(*mCore, *mWM);
        mCore->Install(std::make_shared<Kinematics>(), kAgentPath + KinematicsNodeName);
        mCore->Install(std::make_shared<Trajectory>(), kAgentPath + TrajectoryNodeName);
        mCore->Install(mWalk, kAgentPath + WalkToActionName);
    }

    /** One perception: the robot's torso at me with the agent heading (degrees), the ball
     *  where given, and further predicates such as joint angles. */
    void See(const Vector2f& me, float heading, const Vector2f& ball = Vector2f(3, 3), const std::string& extra = "")
    {
        // The view's pose takes heading - 90 for the agent heading, so kHeading 30 gives a pose
        // angle of -60. The torso sits 0.35 high and the ball 0.04.
        SyntheticView view{PoseOf(Vector3f(me.x(), me.y(), 0.35f), heading - 90.0f), 4};
        std::string see = "(See";
        for (const ServerLandmark& landmark : ServerLandmarks())
        {
            see += " " + view.Entry(landmark.name, landmark.position);
        }
        see += " " + view.Entry("B", Vector3f(ball.x(), ball.y(), 0.04f));
        mTime += 0.02;
        mWM->Update("(time (now " + std::to_string(mTime) + "))" + see + ")" + extra);
    }

    void Start(const Vector2f& target, float heading, int mode)
    {
        WalkToParam param;
        param.x = target.x();
        param.y = target.y();
        param.heading = heading;
        param.mode = mode;
        mWalk->Start(std::any(param));
    }

    std::string TakeErrors()
    {
        const std::string text = mErrors.str();
        mErrors.str("");
        return text;
    }

    std::ostringstream mErrors;
    zeitgeist::Zeitgeist mZeitgeist;
    std::shared_ptr<zeitgeist::Core> mCore;
    std::shared_ptr<WorldModel> mWM;
    std::shared_ptr<WalkToProbe> mWalk = std::make_shared<WalkToProbe>();
    double mTime = 0.0;
};

// Every test places the robot here, facing 30 degrees from +x.
const Vector2f kMe(-2.0f, 1.0f);
constexpr float kHeading = 30.0f;

} // namespace

TEST_F(WalkToTest, FirstDecisionFromRest)
{
    struct Case
    {
        const char* name;
        Vector2f target;
        float finalHeading;
        int approach;
        int plan;
        int mode;
    };
    // The cases show the thresholds. A target 0.01 m off stops unless approach is 1. A target 1 m
    // along the heading line walks forward or backward without a plan, and one 0.1 m sideways
    // takes a fine step. A target 90 or 135 degrees off the line, or a heading 90 degrees off,
    // starts with a turn. A 3 m walk that must end turned gets the far plan.
    const Case cases[] = {
        {"at the target, stopping", Along(kMe, 0.0f, 0.01f), kHeading, 0, WalkTo::PLAN_NONE, WalkTo::MODE_STOP},
        {"at the target, approaching", Along(kMe, 0.0f, 0.01f), kHeading, 1, WalkTo::PLAN_NEAR, WalkTo::MODE_FORWARD},
        // the near plan chooses the step and is dropped again while the target is over 0.1 m off
        {"1 m straight ahead", Along(kMe, kHeading, 1.0f), kHeading, 0, WalkTo::PLAN_NONE, WalkTo::MODE_FORWARD},
        {"1 m behind", Along(kMe, kHeading, -1.0f), kHeading, 0, WalkTo::PLAN_NONE, WalkTo::MODE_BACKWARD},
        {"0.1 m to the right", Along(kMe, kHeading - 90.0f, 0.1f), kHeading, 0, WalkTo::PLAN_NEAR,
         WalkTo::MODE_FINE_STEP},
        {"at the target, turned away", kMe, kHeading + 90.0f, 0, WalkTo::PLAN_NEAR, WalkTo::MODE_TURN},
        {"1 m at 135 degrees clockwise", Along(kMe, kHeading - 135.0f, 1.0f), kHeading, 0, WalkTo::PLAN_NONE,
         WalkTo::MODE_TURN},
        {"3 m ahead, to end turned", Along(kMe, kHeading, 3.0f), kHeading + 90.0f, 0, WalkTo::PLAN_FAR,
         WalkTo::MODE_FORWARD},
        {"3 m behind, to end turned", Along(kMe, kHeading, -3.0f), kHeading + 90.0f, 0, WalkTo::PLAN_FAR,
         WalkTo::MODE_BACKWARD},
        {"3 m to the left", Along(kMe, kHeading + 90.0f, 3.0f), kHeading, 0, WalkTo::PLAN_NONE, WalkTo::MODE_TURN},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        See(kMe, kHeading);
        Start(c.target, c.finalHeading, c.approach);
        mWalk->DecideMode();
        EXPECT_EQ(mWalk->mPlan, c.plan);
        EXPECT_EQ(mWalk->mMode, c.mode);
    }
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(WalkToTest, TurnsTowardTheWayToGo)
{
    // 135 degrees clockwise: walking backward needs a counter-clockwise half turn back of 45 degrees
    See(kMe, kHeading);
    Start(Along(kMe, kHeading - 135.0f, 1.0f), kHeading, 0);
    mWalk->Decide();
    // mTurn is -45 while the step turn is +10, so here mTurn's sign is opposite to the gait's
    // turn. The forward step of 0.00001 is the one the turning gait sets.
    EXPECT_NEAR(mWalk->mTurn, -45.0f, 0.1f);
    EXPECT_EQ(mWalk->mTurnAngle, 10.0f);
    EXPECT_EQ(mWalk->mForwardStep, 0.00001f);

    // turned 90 degrees too far counter-clockwise: the gait turns clockwise
    Start(kMe, kHeading - 90.0f, 0);
    mWalk->Decide();
    EXPECT_EQ(mWalk->mMode, WalkTo::MODE_TURN);
    EXPECT_EQ(mWalk->mTurnAngle, -10.0f);
}

TEST_F(WalkToTest, ArrivalStopsWithoutAStep)
{
    See(kMe, kHeading);
    // A target 0.01 m off with approach 0 and a heading 1 degree off is close enough that the
    // first Execute already chooses to stop.
    Start(Along(kMe, 0.0f, 0.01f), kHeading + 1.0f, 0);
    mWalk->UpdateJointAngles();
    mWalk->Execute();
    EXPECT_EQ(mWalk->mMode, WalkTo::MODE_STOP);
    EXPECT_TRUE(mWalk->mStopping);

    // the knees reach the start posture the walk has just solved for: it ends there, without a step
    constexpr int kKnee = 3;
    // The knee angles are the IK results converted to degrees, so the perceptions report the knees
    // at the start posture the walk just solved. The loop allows up to five cycles for the walk to
    // finish.
    const std::string knees = "(HJ (n llj4) (ax " + std::to_string(mWalk->mLeftLegIK[kKnee] / kDegToRad) +
                              "))(HJ (n rlj4) (ax " + std::to_string(mWalk->mRightLegIK[kKnee] / kDegToRad) + "))";
    for (int cycle = 0; cycle < 5 && !mWalk->IsFinished(); ++cycle)
    {
        See(kMe, kHeading, Vector2f(3, 3), knees);
        mWalk->UpdateJointAngles();
        mWalk->Execute();
        EXPECT_TRUE(mWalk->mState == Walk::WS_PREPARE || mWalk->mState == Walk::WS_DONE) << mWalk->mState;
    }
    EXPECT_TRUE(mWalk->IsFinished());
    EXPECT_EQ(mWalk->mState, Walk::WS_DONE);
    EXPECT_EQ(mWalk->mStepCount, 0);
}

TEST_F(WalkToTest, RampGrowsUntilTheBrakeDistance)
{
    // brake distances of the ramp levels 2h: 0.06, 0.16, 0.30, 0.48, 0.70, 0.96
    const float brake[] = {0.06f, 0.16f, 0.30f, 0.48f, 0.70f, 0.96f};
    // No Start here; the state is set to walking so that RampStep acts as it would mid-walk.
    mWalk->mState = Walk::WS_WALKING;
    for (int h = 0; h < 6; ++h)
    {
        SCOPED_TRACE(h);
        mWalk->mRampCount = 2 * h;
        // With the distance left just above level 2h's brake distance, the ramp rises one level
        // and the forward step is 0.03 + 0.02h; just below, it falls one level but not under 0.
        // For h = 2, count 4 with 0.301 m gives 5 and 0.07, and with 0.299 m gives 3.
        mWalk->RampStep(brake[h] + 0.001f, false);
        EXPECT_EQ(mWalk->mRampCount, 2 * h + 1);
        EXPECT_NEAR(mWalk->mForwardStep, 0.02f * h + 0.03f, 1e-6f);
        mWalk->mRampCount = 2 * h;
        mWalk->RampStep(brake[h] - 0.001f, false);
        EXPECT_EQ(mWalk->mRampCount, std::max(2 * h - 1, 0));
    }

    // the top levels: forward 0.17 limited by the walk to 0.16; backward 0.15
    mWalk->mRampCount = 14;
    mWalk->RampStep(100.0f, false);
    EXPECT_EQ(mWalk->mRampCount, 14);
    EXPECT_EQ(mWalk->mForwardStep, 0.16f);
    mWalk->mRampCount = 12;
    mWalk->RampStep(100.0f, true);
    EXPECT_EQ(mWalk->mRampCount, 12);
    EXPECT_NEAR(mWalk->mForwardStep, -0.15f, 1e-6f);
}

TEST_F(WalkToTest, ReversingWindsTheRampDownFirst)
{
    See(kMe, kHeading);
    Start(Along(kMe, kHeading, -1.0f), kHeading, 0);
    mWalk->mState = Walk::WS_WALKING;
    mWalk->mPlan = WalkTo::PLAN_NEAR;
    mWalk->mMode = WalkTo::MODE_FORWARD;
    mWalk->mRampCount = 3;

    const int ramp[] = {2, 1};
    for (int expected : ramp)
    {
        mWalk->Decide();
        EXPECT_EQ(mWalk->mMode, WalkTo::MODE_FORWARD);
        EXPECT_TRUE(mWalk->mRampDown);
        EXPECT_EQ(mWalk->mRampCount, expected);
    }
    // below two levels the change comes, through a fine step rather than straight backward
    mWalk->Decide();
    // From ramp 1 the change is a fine step at ramp 0 rather than straight to backward; the next
    // decision then walks backward.
    EXPECT_EQ(mWalk->mMode, WalkTo::MODE_FINE_STEP);
    EXPECT_EQ(mWalk->mRampCount, 0);
    mWalk->Decide();
    EXPECT_EQ(mWalk->mMode, WalkTo::MODE_BACKWARD);
}

TEST_F(WalkToTest, ModeChangesFromTheRampModes)
{
    See(kMe, kHeading);

    // from the ball alignment to walking forward, the ramp and the fine-step count carry on
    Start(Along(kMe, kHeading, 1.0f), kHeading, 1);
    mWalk->mState = Walk::WS_WALKING;
    mWalk->mPlan = WalkTo::PLAN_NEAR;
    mWalk->mMode = WalkTo::MODE_ALIGN;
    mWalk->mRampCount = 4;
    mWalk->mRampDown = true;
    mWalk->mFineSteps = 3;
    // Leaving alignment for forward walking keeps the ramp level and fine-step count but clears
    // the ramp-down flag.
    mWalk->DecideMode();
    EXPECT_EQ(mWalk->mMode, WalkTo::MODE_FORWARD);
    EXPECT_EQ(mWalk->mRampCount, 4);
    EXPECT_FALSE(mWalk->mRampDown);
    EXPECT_EQ(mWalk->mFineSteps, 3);

    // a turn due while walking with the ramp nearly down: first a last near-zero fine step
    for (const int old : {WalkTo::MODE_FORWARD, WalkTo::MODE_BACKWARD, WalkTo::MODE_ALIGN})
    {
        SCOPED_TRACE(old);
        Start(kMe, kHeading + 45.0f, 0);
        mWalk->mState = Walk::WS_WALKING;
        mWalk->mPlan = WalkTo::PLAN_NEAR;
        mWalk->mMode = old;
        mWalk->mRampCount = 1;
        mWalk->Decide();
        EXPECT_EQ(mWalk->mMode, WalkTo::MODE_FINE_STEP);
        EXPECT_EQ(mWalk->mRampCount, 0);
        // The near-zero fine step is 0.0001 forward with no side step, one step before the turn.
        EXPECT_EQ(mWalk->mForwardStep, 0.0001f);
        EXPECT_EQ(mWalk->mSideStep, 0.0f);
        // and then the turn
        mWalk->Decide();
        EXPECT_EQ(mWalk->mMode, WalkTo::MODE_TURN);
    }
}

TEST_F(WalkToTest, AlignmentStepsShiftSidewaysOnAShortRamp)
{
    struct Case
    {
        float side;
        int ramp;
        bool rampDown;
        float sideStep;
        int rampAfter;
        float forwardStep;
    };
    // the side step limited to 0.025 and damped by 1.5; forward 0.025 + 0.02 per two ramp levels, at most 6
    const Case cases[] = {
        {0.05f, 0, false, 0.025f / 1.5f, 1, 0.025f},  {-0.01f, 5, false, -0.01f / 1.5f, 6, 0.085f},
        {-0.04f, 6, false, -0.025f / 1.5f, 6, 0.085f}, {0.0f, 6, true, 0.0f, 5, 0.065f},
        {0.02f, 0, true, 0.02f / 1.5f, 0, 0.025f},
    };
    See(kMe, kHeading);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "side " << c.side << " ramp " << c.ramp << " down " << c.rampDown);
        mWalk->mState = Walk::WS_WALKING;
        mWalk->mSide = c.side;
        // mTurn -10 gives a step turn of +4, again of opposite sign to mTurn as in
        // TurnsTowardTheWayToGo.
        mWalk->mTurn = -10.0f;
        mWalk->mRampCount = c.ramp;
        mWalk->mRampDown = c.rampDown;
        // The forward step is 0.025 + 0.02 times half the new ramp level, rounded down. Ramp 5
        // rises to 6 and gives 0.085, and ramp 6 going down gives 5 and 0.065. The ramp stops at 6
        // rising and at 0 falling. A side of 0.05 is cut to 0.025 and becomes about 0.01667.
        mWalk->AlignStep();
        EXPECT_FLOAT_EQ(mWalk->mSideStep, c.sideStep);
        EXPECT_EQ(mWalk->mRampCount, c.rampAfter);
        EXPECT_FLOAT_EQ(mWalk->mForwardStep, c.forwardStep);
        EXPECT_EQ(mWalk->mTurnAngle, 4.0f) << "the turn limited to 4 degrees";
    }
}

TEST_F(WalkToTest, StopRequestWaitsForTheRampToWindDown)
{
    See(kMe, kHeading);
    Start(Along(kMe, kHeading, 5.0f), kHeading, 1);
    mWalk->mState = Walk::WS_WALKING;
    mWalk->mPlan = WalkTo::PLAN_NEAR;
    mWalk->mMode = WalkTo::MODE_FORWARD;
    mWalk->mRampCount = 5;
    // From ramp 5 the stop takes seven decisions. The first still raises the ramp to 6 and sets
    // ramp-down, the next five lower it to 1 with no stop yet, and only at 0 is mStopping set.
    mWalk->RequestStop();

    mWalk->Decide();
    EXPECT_EQ(mWalk->mRampCount, 6);
    EXPECT_TRUE(mWalk->mRampDown);
    for (int expected = 5; expected >= 1; --expected)
    {
        mWalk->Decide();
        EXPECT_EQ(mWalk->mRampCount, expected);
        EXPECT_FALSE(mWalk->mStopping);
    }
    mWalk->Decide();
    EXPECT_EQ(mWalk->mRampCount, 0);
    EXPECT_TRUE(mWalk->mStopping);
}

TEST_F(WalkToTest, OneDecisionPerStepAtItsTime)
{
    struct Case
    {
        int state;
        int stepCount;
        int decidedStep;
        double phaseTime;
        bool due;
    };
    // The prepare state is due at once and the start state is not. While walking, an undecided
    // step becomes due at 0.14 in step 1 and at 0.18 in step 2, but not at 0.12 or 0.16. A step
    // already decided is not due, and neither is stopping.
    const Case cases[] = {
        {Walk::WS_PREPARE, 0, 0, 0.0, true},   {Walk::WS_START, 0, 0, 0.1, false},
        {Walk::WS_WALKING, 1, 0, 0.12, false}, {Walk::WS_WALKING, 1, 0, 0.14, true},
        {Walk::WS_WALKING, 2, 1, 0.16, false}, {Walk::WS_WALKING, 2, 1, 0.18, true},
        {Walk::WS_WALKING, 3, 3, 0.2, false},  {Walk::WS_STOPPING, 4, 3, 0.1, false},
    };
    mWalk->SetWalkParams(0.05f, 0.0f, 0.0f);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "state " << c.state << " step " << c.stepCount << " t " << c.phaseTime);
        mWalk->mState = c.state;
        mWalk->mStepCount = c.stepCount;
        mWalk->mDecidedStep = c.decidedStep;
        mWalk->mPhaseTime = c.phaseTime;
        EXPECT_EQ(mWalk->IsDecisionDue(), c.due);
    }
}

TEST_F(WalkToTest, BallAlignmentSidestepsBehindTheBall)
{
    // at the target with the ball 0.15 ahead and 0.03 to the right: the right foot (0.055 right) lines up
    const Vector2f ball = Along(Along(kMe, kHeading, 0.15f), kHeading - 90.0f, 0.03f);
    See(kMe, kHeading, ball);
    // Approach mode 2 with a target 0.05 behind the robot gives the alignment plan.
    Start(Along(kMe, kHeading, -0.05f), kHeading, 2);
    mWalk->DecideMode();
    EXPECT_EQ(mWalk->mPlan, WalkTo::PLAN_ALIGN);
    EXPECT_EQ(mWalk->mMode, WalkTo::MODE_ALIGN);
    // mSide is expected near -0.025, the gap between the right foot's 0.055 and the ball's 0.03 to
    // the right, within 2e-3.
    EXPECT_NEAR(mWalk->mSide, -0.025f, 2e-3f);
}

TEST_F(WalkToTest, DetourAroundTheBallOnTheWay)
{
    See(kMe, kHeading);
    const Vector2f target = Along(kMe, kHeading, 2.0f);
    Start(target, kHeading, 1);

    // the ball on the target itself is not in the way
    mWalk->PlanDetour(0.07f, 0.043f, target);
    EXPECT_EQ(mWalk->mTarget, target);
    EXPECT_EQ(mWalk->mPlan, WalkTo::PLAN_NONE);

    // halfway: a detour point 0.313 m from the ball, 100 degrees off the bearing to the robot
    const Vector2f ball = Along(Along(kMe, kHeading, 1.0f), kHeading - 90.0f, 0.05f);
    // The ball 1 m along the path and 0.05 to its right is in the way, so mTarget is replaced by
    // the detour point and the plan becomes far.
    mWalk->PlanDetour(0.07f, 0.043f, ball);
    EXPECT_EQ(mWalk->mPlan, WalkTo::PLAN_FAR);
    const Vector2f detour = mWalk->mTarget - ball;
    EXPECT_NEAR(detour.Length(), 0.313f, 1e-4f);
    const float off = static_cast<float>(NormalizeAngle(Atan2Deg(detour) - Atan2Deg(kMe - ball)));
    EXPECT_NEAR(std::fabs(off), 100.0f, 0.01f);
    // the ball lies right of the path: the detour passes it on the left
    EXPECT_GT(Cross2D(kMe, target, mWalk->mTarget), 0.0f);
}

TEST_F(WalkToTest, UpdatesKeepTheTargetOfAGoodParameter)
{
    See(kMe, kHeading);
    // The next parameter changes x and y only. A parameter of the wrong type logs bad_any_cast and
    // keeps the target from the last good one.
    Start(Vector2f(1, 2), 0, 1);
    WalkToParam next;
    next.x = 3;
    next.y = 4;
    mWalk->UpdateParam(std::any(next));
    EXPECT_EQ(mWalk->mTarget, Vector2f(3, 4));
    mWalk->UpdateParam(std::any(1.5f));
    EXPECT_EQ(TakeErrors(), "ERROR:  (WalkTo) bad_any_cast!\n");
    EXPECT_EQ(mWalk->mTarget, Vector2f(3, 4));
}

TEST_F(WalkToTest, StartWithoutATargetFinishesAtOnce)
{
    See(kMe, kHeading);
    // A float is no WalkToParam, so Start logs the cast error and finishes at once, and Execute
    // then sets no joint velocity. A later valid Start clears finished and walks forward.
    mWalk->Start(std::any(0.5f));
    EXPECT_EQ(TakeErrors(), "ERROR:  (WalkTo) bad_any_cast!\n");
    EXPECT_TRUE(mWalk->IsFinished());
    mWalk->UpdateJointAngles();
    mWalk->Execute();
    EXPECT_TRUE(mWalk->IsFinished());
    for (int joint = 1; joint <= Action::kJointCount; ++joint)
    {
        EXPECT_EQ(mWalk->mJointVel[joint], 0.0f) << joint;
    }

    // a good start afterwards walks again
    Start(Along(kMe, kHeading, 1.0f), kHeading, 0);
    EXPECT_FALSE(mWalk->IsFinished());
    mWalk->UpdateJointAngles();
    mWalk->Execute();
    EXPECT_FALSE(mWalk->IsFinished());
    EXPECT_EQ(mWalk->mMode, WalkTo::MODE_FORWARD);
}

TEST(ClassWalkToTest, DerivesFromTheWalk)
{
    // Registered under zarvon/, WalkTo's only base is Walk, and the core can create one by name.
    auto core = zeitgeist::Core::Create();
    auto cls = std::make_shared<Class_WalkTo>();
    ASSERT_TRUE(core->RegisterClassObject(cls, "zarvon/"));
    EXPECT_EQ(cls->GetBaseClasses(), std::vector<std::string>{"zarvon/Walk"});
    EXPECT_TRUE(cls->GetFunctionNames().empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<WalkTo>(core->New("zarvon/WalkTo")));
}
