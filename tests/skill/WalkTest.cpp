/*
 * Checks the base walk without a simulated body. Agent 1's world model, kinematics, trajectory and
 * walk are installed in a fresh core. Each Cycle feeds one perception holding the time and the
 * joint angles the test chose, and the walk then reads the joints, advances and executes.
 * WalkProbe exposes the walk's protected gait state for the checks, and GaitOf reads step sizes,
 * hip travel, foot lift and turn back from the trajectory's poses.
 */
#include "skill/Walk.h"

#include "agent/worldmodel/WorldModel.h"
#include "support/WorldModelSetup.h"
#include "utils/Kinematics.h"
#include "utils/Names.h"
#include "utils/Trajectory.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"
#include "zeitgeist/Zeitgeist.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace
{
const std::string kAgentPath = ServerPath + TeamWord + "1/";
constexpr double kRadToDeg = 57.29577951308232;
constexpr float kAnkleHeight = 0.035f;

// Only re-exports protected members of Walk so the tests can read and set them; it adds no
// behaviour.
class WalkProbe : public Walk
{
public:
    using Walk::mForwardStep;
    using Walk::mJointVel;
    using Walk::mLeftLegIK;
    using Walk::mPhaseTime;
    using Walk::mReachTime;
    using Walk::mRightLegIK;
    using Walk::mSideStep;
    using Walk::mState;
    using Walk::mStepCount;
    using Walk::mTurnAngle;
};

/** What the trajectory's poses tell of the gait it was set to. */
struct Gait
{
    float side;
    float forward;
    float hipAhead;
    float hipBehind;
    float apexHeight;
    float turn;
};

// Each query overwrites the same three matrices, so every value is read before the next call. T
// ends one step and starts the next, and T + apexTime samples the swing foot mid-step.
Gait GaitOf(Trajectory& trajectory, float apexTime)
{
    salt::Matrix torso, second, first;
    Gait gait{};
    const float T = trajectory.GetStepPeriod();
    trajectory.getEndTrajectoryMatrix(T, torso, second, first, true);
    // The second foot rests 0.055 to the side of the torso, so with no side step x is -0.055 and
    // side comes out 0.
    gait.side = second.Pos().x() + 0.055f;
    gait.forward = second.Pos().y();
    const float length = std::hypot(gait.side, gait.forward);
    trajectory.getStartTrajectoryMatrix(T, torso, second, first, true);
    gait.hipAhead = std::hypot(torso.Pos().x(), torso.Pos().y());
    trajectory.getEndTrajectoryMatrix(0.0f, torso, second, first, true);
    gait.hipBehind = length - std::hypot(torso.Pos().x(), torso.Pos().y());
    trajectory.getTrajectoryMatrix(T + apexTime, torso, second, first, true);
    gait.apexHeight = first.Pos().z() + kAnkleHeight;
    trajectory.getTrajectoryMatrix(T, torso, second, first, true);
    gait.turn = static_cast<float>(std::atan2(second(1, 0), second(0, 0)) * kRadToDeg);
    return gait;
}

/** A walk beside the world model, kinematics and trajectory of agent 1; the joints
 *  report whatever the test sets, one perception message per cycle. */
class WalkTest : public ::testing::Test
{
protected:
    // The log stream is added before installing so install errors are caught. The walk goes in
    // after the trajectory, which it looks up on install.
    WalkTest() : mCore(mZeitgeist.GetCore())
    {
        mCore->GetLogServer()->AddStream(&mErrors, zeitgeist::LogServer::eError);
        mWM = InstallWorldModel(*mCore);
        mCore->Install(std::make_shared<Kinematics>(), kAgentPath + KinematicsNodeName);
        mCore->Install(mTrajectory, kAgentPath + TrajectoryNodeName);
        mCore->Install(mWalk, kAgentPath + "walk");
    }

    /** One perception with the current joint angles, then the walk's cycle. */
    void Cycle(bool stop = false)
    {
        mTime += 0.02;
        std::string message = "(time (now " + std::to_string(mTime) + "))";
        // Indexed by joint ID with entry 0 unused. The order must follow the ID numbering, in
        // which left and right leg joints alternate so that JID_LLJ1 + 2 * i and JID_RLJ1 + 2 * i
        // pair up.
        const char* const names[] = {"", "hj2", "hj1", "laj1", "raj1", "laj2", "raj2", "laj3", "raj3", "laj4", "raj4",
                                     "llj1", "rlj1", "llj2", "rlj2", "llj3", "rlj3", "llj4", "rlj4", "llj5", "rlj5",
                                     "llj6", "rlj6"};
        for (int joint = 1; joint <= Action::kJointCount; ++joint)
        {
            message += "(HJ (n " + std::string(names[joint]) + ") (ax " + std::to_string(mAngles[joint]) + "))";
        }
        // The perception must be in the world model before the walk reads joints, and the state
        // must advance before Execute derives velocities from it.
        mWM->Update(message);
        mWalk->UpdateJointAngles();
        if (stop)
        {
            mWalk->AdvanceStop();
        }
        else
        {
            mWalk->AdvanceStart();
        }
        mWalk->Execute();
    }

    /** The legs take the angles of the walk's last inverse kinematics results. */
    void ReachLegTargets()
    {
        // IK results are in radians and perceptions in degrees; after this, the next Cycle reports
        // the legs as having reached their targets.
        for (int i = 0; i < Action::kLegJoints; ++i)
        {
            mAngles[JID_LLJ1 + 2 * i] = static_cast<float>(mWalk->mLeftLegIK[i] * kRadToDeg);
            mAngles[JID_RLJ1 + 2 * i] = static_cast<float>(mWalk->mRightLegIK[i] * kRadToDeg);
        }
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
    std::shared_ptr<Trajectory> mTrajectory = std::make_shared<Trajectory>();
    std::shared_ptr<WalkProbe> mWalk = std::make_shared<WalkProbe>();
    float mAngles[Action::kJointCount + 1] = {};
    double mTime = 0.0;
};

} // namespace

TEST_F(WalkTest, WalkingGaitParameters)
{
    struct Case
    {
        float forward, side, turn;
        Gait expected;
    };
    // Forward 0.3 is cut to 0.16. Hip ahead is 0.72 and hip behind 0.3 of the forward step, so
    // 0.16 gives 0.1152 and 0.048. A backward step lifts the foot to 0.09 instead of 0.14.
    const Case cases[] = {
        {0.3f, 0.0f, 0.0f, {0.0f, 0.16f, 0.1152f, 0.048f, 0.14f, 0.0f}},
        {-0.05f, 0.01f, 5.0f, {0.01f, -0.05f, 0.036f, 0.015f, 0.09f, 5.0f}},
        {0.08f, -0.02f, -3.0f, {-0.02f, 0.08f, 0.0576f, 0.024f, 0.14f, -3.0f}},
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.forward << " " << c.side << " " << c.turn);
        mWalk->SetWalkParams(c.forward, c.side, c.turn);
        EXPECT_EQ(mTrajectory->GetStepPeriod(), 0.11f);
        EXPECT_EQ(mTrajectory->GetDoubleSupportTime(), 0.022f);
        const Gait gait = GaitOf(*mTrajectory, 0.055f);
        EXPECT_NEAR(gait.side, c.expected.side, 1e-5f);
        EXPECT_NEAR(gait.forward, c.expected.forward, 1e-5f);
        EXPECT_NEAR(gait.hipAhead, c.expected.hipAhead, 1e-5f);
        EXPECT_NEAR(gait.hipBehind, c.expected.hipBehind, 1e-5f);
        EXPECT_NEAR(gait.apexHeight, c.expected.apexHeight, 1e-5f);
        EXPECT_NEAR(gait.turn, c.expected.turn, 1e-4f);
        EXPECT_NEAR(mWalk->mForwardStep, c.expected.forward, 1e-7f);
    }
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(WalkTest, TurningGaitParameters)
{
    struct Case
    {
        float turn;
        float expected;
    };
    // A nonzero turn keeps its sign but is brought to 7 to 10 degrees, so 3 gives 7 and -12 gives
    // -10; 0 stays 0.
    const Case cases[] = {{3.0f, 7.0f}, {-12.0f, -10.0f}, {-6.99f, -7.0f}, {8.5f, 8.5f}, {0.0f, 0.0f}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.turn);
        mWalk->SetTurnParams(c.turn);
        EXPECT_EQ(mWalk->mTurnAngle, c.expected);
        EXPECT_EQ(mWalk->mForwardStep, 0.00001f);
        EXPECT_EQ(mTrajectory->GetStepPeriod(), 0.06f);
        EXPECT_NEAR(GaitOf(*mTrajectory, 0.054f).turn, c.expected, 1e-4f);
    }
}

TEST_F(WalkTest, UnchangedGaitIsNotRebuilt)
{
    // After SetParams with this set the trajectory reports a period of 0.2. A period of 0.2 later
    // shows the walk left the trajectory alone, and 0.11 shows it rebuilt it.
    const float other[Trajectory::kParamCount] = {0, 0.05f, 0.2f, 0.03f, 0.1f, 0, 0, 0.23f, 0.1f, 0};

    // a turn of 0 with a stored turn of 0 changes nothing
    mWalk->SetTurnParams(0.0f);
    EXPECT_EQ(mWalk->mForwardStep, 0.0f);

    mWalk->SetWalkParams(0.1f, 0.0f, 0.0f);
    mTrajectory->SetParams(other);
    // Changes of at most 0.00009 per value count as no change.
    mWalk->SetWalkParams(0.10009f, 0.00005f, -0.00009f);
    EXPECT_EQ(mTrajectory->GetStepPeriod(), 0.2f);

    // the comparison is with the limited step: a step too long is set again every time
    mWalk->SetWalkParams(0.3f, 0.0f, 0.0f);
    mTrajectory->SetParams(other);
    // The stored step is the limited 0.16, so a request of 0.3 never matches it.
    mWalk->SetWalkParams(0.3f, 0.0f, 0.0f);
    EXPECT_EQ(mTrajectory->GetStepPeriod(), 0.11f);
}

TEST_F(WalkTest, GaitStatesAndTheirTiming)
{
    mWalk->Start(std::any());
    mWalk->SetWalkParams(0.05f, 0.0f, 0.0f);
    mAngles[JID_LAJ1] = -110.0f;
    mAngles[JID_RAJ1] = -70.0f;

    // legs straight: not yet at the start posture
    Cycle();
    EXPECT_EQ(mWalk->mState, Walk::WS_PREPARE);
    EXPECT_EQ(mWalk->mReachTime, 0.4f);
    ReachLegTargets();

    struct Expected
    {
        int state;
        double phaseTime;
        int stepCount;
    };
    std::vector<Expected> expected;
    // The start state runs seven cycles, phase 0 to 0.12. Each step then runs six cycles, phase
    // 0.12 to 0.22, with the step count already raised on its first cycle.
    for (int i = 0; i <= 6; ++i)
    {
        expected.push_back({Walk::WS_START, i * 0.02, 0});
    }
    for (int step = 1; step <= 2; ++step)
    {
        for (int i = 6; i <= 11; ++i)
        {
            expected.push_back({Walk::WS_WALKING, i * 0.02, step});
        }
    }
    for (std::size_t i = 0; i < expected.size(); ++i)
    {
        SCOPED_TRACE(i);
        Cycle();
        EXPECT_EQ(mWalk->mState, expected[i].state);
        EXPECT_NEAR(mWalk->mPhaseTime, expected[i].phaseTime, 1e-6);
        EXPECT_EQ(mWalk->mStepCount, expected[i].stepCount);
        EXPECT_EQ(mWalk->mReachTime, 0.08f);
        if (i == 7)
        {
            // first cycle of the first step (odd: the left arm swings forward), s = -24.5
            EXPECT_NEAR(mWalk->mJointVel[JID_LAJ1], (-24.545f + 20.0f) * 3.14159265f / 18.0f, 1e-3f);
            EXPECT_NEAR(mWalk->mJointVel[JID_RAJ1], (24.545f - 20.0f) * 3.14159265f / 18.0f, 1e-3f);
        }
    }

    // a stop asked three cycles into a step waits for the step's end
    for (int i = 0; i < 3; ++i)
    {
        Cycle();
    }
    // Three cycles into step 3, at phase 0.16.
    ASSERT_EQ(mWalk->mStepCount, 3);
    for (int i = 0; i < 3; ++i)
    {
        Cycle(true);
        EXPECT_EQ(mWalk->mState, Walk::WS_WALKING);
        EXPECT_EQ(mWalk->mReachTime, 0.2f);
    }
    // The stop is a fourth step of eight cycles, phase 0 to 0.14. Its first two cycles keep the
    // 0.2 s reach time set by the stop request, and the rest use 0.06 s.
    const float stopReach[] = {0.2f, 0.2f, 0.06f, 0.06f, 0.06f, 0.06f, 0.06f, 0.06f};
    for (int i = 0; i < 8; ++i)
    {
        SCOPED_TRACE(i);
        Cycle(true);
        EXPECT_EQ(mWalk->mState, Walk::WS_STOPPING);
        EXPECT_EQ(mWalk->mStepCount, 4);
        EXPECT_NEAR(mWalk->mPhaseTime, i * 0.02, 1e-6);
        EXPECT_EQ(mWalk->mReachTime, stopReach[i]);
        EXPECT_FALSE(mWalk->IsFinished());
    }
    Cycle(true);
    EXPECT_EQ(mWalk->mState, Walk::WS_DONE);
    EXPECT_TRUE(mWalk->IsFinished());
    EXPECT_EQ(TakeErrors(), "");
}

TEST_F(WalkTest, StopFromTheStartPostureEndsAtOnce)
{
    mWalk->Start(std::any());
    Cycle(true);
    EXPECT_EQ(mWalk->mState, Walk::WS_PREPARE);
    ReachLegTargets();
    Cycle(true);
    // A stop pending at the start posture ends without a step, but IsFinished turns true only one
    // cycle later.
    EXPECT_EQ(mWalk->mState, Walk::WS_DONE);
    EXPECT_FALSE(mWalk->IsFinished());
    Cycle(true);
    EXPECT_TRUE(mWalk->IsFinished());
    EXPECT_EQ(mWalk->mStepCount, 0);
}

TEST_F(WalkTest, LegsFollowTheInverseKinematicsWithinTheReachTime)
{
    mWalk->Start(std::any());
    // All leg angles are still 0, so each velocity is the IK angle over the prepare state's 0.4 s
    // reach time.
    Cycle();
    for (int i = 0; i < Action::kLegJoints; ++i)
    {
        EXPECT_NEAR(mWalk->mJointVel[JID_LLJ1 + 2 * i], mWalk->mLeftLegIK[i] / 0.4f, 1e-5f);
        EXPECT_NEAR(mWalk->mJointVel[JID_RLJ1 + 2 * i], mWalk->mRightLegIK[i] / 0.4f, 1e-5f);
    }
    // the stand posture bends the knees
    EXPECT_LT(mWalk->mLeftLegIK[3], -0.5f);
    EXPECT_LT(mWalk->mRightLegIK[3], -0.5f);
}

// Without a trajectory the walk logs the error at install and again each cycle, and it leaves the
// leg velocities at 0 while the left arm still moves.
TEST(WalkLinkTest, WithoutATrajectoryTheLegsStayStill)
{
    std::ostringstream errors;
    zeitgeist::Zeitgeist zeitgeist;
    auto core = zeitgeist.GetCore();
    core->GetLogServer()->AddStream(&errors, zeitgeist::LogServer::eError);
    auto wm = InstallWorldModel(*core);
    core->Install(std::make_shared<Kinematics>(), kAgentPath + KinematicsNodeName);
    auto walk = std::make_shared<WalkProbe>();
    core->Install(walk, kAgentPath + "walk");
    EXPECT_EQ(errors.str(), "(Walk) ERROR: Trajectory not found.\n");
    errors.str("");

    wm->Update("(time (now 0.02))");
    walk->UpdateJointAngles();
    walk->AdvanceStart();
    walk->Execute();
    EXPECT_EQ(errors.str(), "(Walk) ERROR: Trajectory not found.\n");
    for (int joint = JID_LLJ1; joint <= JID_RLJ6; ++joint)
    {
        EXPECT_EQ(walk->mJointVel[joint], 0.0f);
    }
    EXPECT_NE(walk->mJointVel[JID_LAJ1], 0.0f);
}

TEST(ClassWalkTest, DerivesFromTheSkillBase)
{
    // Registers the class under the zarvon/ prefix; the core can then create a Walk by its full
    // name.
    auto core = zeitgeist::Core::Create();
    auto cls = std::make_shared<Class_Walk>();
    ASSERT_TRUE(core->RegisterClassObject(cls, "zarvon/"));
    EXPECT_EQ(cls->GetBaseClasses(), std::vector<std::string>{"zarvon/Action"});
    EXPECT_TRUE(cls->GetFunctionNames().empty());
    EXPECT_TRUE(std::dynamic_pointer_cast<Walk>(core->New("zarvon/Walk")));
}
