// The cycle update: resets, conversion of what is seen, player lists, gyro,
// time check, and the body-part pose chain.

#include "WorldModelHarness.h"

#include "support/SaltMatchers.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"

#include <gmock/gmock.h>

#include <cmath>

namespace
{
// Degrees-to-radians factor; the expected vectors below are built with it, so "90" becomes a
// quarter turn.
constexpr float kDegToRad = 0.017453292519943295f;

// Builds a See message with every landmark of ServerLandmarks as seen from pose, so that after
// SetupField the world model places the torso at that pose; tests append their own entries after
// it.
std::string FullView(const salt::Matrix& pose)
{
    SyntheticView view{pose, 6};
    std::string see = "(See";
    for (const ServerLandmark& landmark : ServerLandmarks())
    {
        see += " " + view.Entry(landmark.name, landmark.position);
    }
    return see + ")";
}
} // namespace

// One cycle is 0.02 s, so the step from 1.06 to 1.08 passes silently, while 0 to 1.02 and 1.02 to
// 1.06 are each reported with the old and the new time.
TEST_F(WorldModelTest, TimeStepsOtherThanOneCycleAreLogged)
{
    mWM->Update("(time (now 1.02))");
    EXPECT_EQ("(Time Jump) 0 1.02\n", TakeErrors());
    mWM->Update("(time (now 1.06))");
    EXPECT_EQ("(Time Jump) 1.02 1.06\n", TakeErrors());
    mWM->Update("(time (now 1.08))");
    EXPECT_EQ("", TakeErrors());
    // A message without a time still runs the check, with a zero step from 1.08 to 1.08, and so is
    // reported as a jump too.
    mWM->Update("(GS (pm PlayOn))");
    EXPECT_EQ("(Time Jump) 1.08 1.08\n", TakeErrors());
    EXPECT_EQ(3, mWM->GetCycleCount());
}

TEST_F(WorldModelTest, EachMessageIsTracedAtDebugPriority)
{
    // debug priority, so that the trace can go to a file and the terminal keep the normal text
    std::ostringstream trace;
    std::ostringstream normal;
    mCore->GetLogServer()->AddStream(&trace, zeitgeist::LogServer::eDebug);
    mCore->GetLogServer()->AddStream(&normal, zeitgeist::LogServer::eNormal);
    mWM->Update("(time (now 0.02))");
    EXPECT_EQ("message (time (now 0.02))\n", trace.str());
    EXPECT_EQ("", normal.str());
}

// The conversion adds 90 degrees to theta: theta 0 gives angle 90 and (0, 2, 0); theta 90 gives
// angle 180 and (-2, 0, 0); theta -280 gives -190, the same direction as 170.
TEST_F(WorldModelTest, SeenObjectsAreConvertedToTheAgentsFrame)
{
    // straight ahead is +y; theta 170 turns into -100 before the conversion
    const std::pair<const char*, salt::Vector3f> cases[] = {
        {"(B (pol 2 0 0))", {0, 2, 0}},
        {"(B (pol 2 90 0))", {-2, 0, 0}},
        {"(B (pol 2 0 90))", {0, 0, 2}},
        {"(B (pol 2 170 0))", {2 * std::cos(-100 * kDegToRad), 2 * std::sin(-100 * kDegToRad), 0}},
        {"(B (pol 2 -280 0))", {2 * std::cos(170 * kDegToRad), 2 * std::sin(170 * kDegToRad), 0}},
        {"(B (pol 2 1e30 0))", {}}};
    for (const auto& entry : cases)
    {
        mWM->Update(std::string("(See ") + entry.first + ")");
        // A zero expected vector marks the case whose direction is left open, so only the distance
        // is checked.
        if (entry.second == salt::Vector3f())
        {
            // an angle far outside one turn is wrapped at once, to some direction
            EXPECT_NEAR(2.0f, mWM->GetVisionSense(VO_BALL).local.Length(), 1e-5) << entry.first;
            continue;
        }
        EXPECT_THAT(mWM->GetVisionSense(VO_BALL).local, VectorNear(entry.second, 1e-5));
    }
}

TEST_F(WorldModelTest, ObjectOutOfSightKeepsItsLastLocalPosition)
{
    // The opponent has no id here and still lands at index 0, at (0, 3, 0) as the ball does at (0,
    // 2, 0).
    mWM->Update("(See (B (pol 2 0 0)) (P (team Opp) (pol 3 0 0)))");
    EXPECT_THAT(mWM->GetOpponentPositions()[0], VectorNear(salt::Vector3f(0, 3, 0), 1e-5));
    mWM->Update("(See)");
    EXPECT_FALSE(mWM->GetVisionSense(VO_BALL).IsSeen());
    EXPECT_THAT(mWM->GetVisionSense(VO_BALL).local, VectorNear(salt::Vector3f(0, 2, 0), 1e-5));
    // Player entries, unlike the vision sense, fall back to the unseen marker (0, 0, -1) once a
    // vision leaves them out.
    EXPECT_EQ(salt::Vector3f(0, 0, -1), mWM->GetOpponentPositions()[0]);

    // a reading at distance 0 is converted, but places no player
    mWM->Update("(See (P (team Opp) (pol 0 0 0)))");
    EXPECT_EQ(salt::Vector3f(), mWM->GetVisionSense(20).local);
    EXPECT_EQ(salt::Vector3f(0, 0, -1), mWM->GetOpponentPositions()[0]);
}

TEST_F(WorldModelTest, PlayerListsHoldThreeOfEachAndTheOwnTorso)
{
    // The teammate with id 2 lands at index 1; pol 4 90 0 converts to (-4, 0, 0) as in the
    // conversion test.
    const std::string see = "(See (P (team Zarvon3D) (id 2) (pol 3 0 0)) (P (team Opp) (id 5) (pol 4 90 0)))";
    mWM->Update(see);
    ASSERT_EQ(3u, mWM->GetTeammatePositions().size());
    ASSERT_EQ(3u, mWM->GetOpponentPositions().size());
    EXPECT_EQ(salt::Vector3f(0, 0, -1), mWM->GetTeammatePositions()[0]);
    EXPECT_THAT(mWM->GetTeammatePositions()[1], VectorNear(salt::Vector3f(0, 3, 0), 1e-5));
    EXPECT_THAT(mWM->GetOpponentPositions()[0], VectorNear(salt::Vector3f(-4, 0, 0), 1e-5));
    EXPECT_EQ(salt::Vector3f(0, 0, -1), mWM->GetOpponentPositions()[2]);

    // With the field set up and the robot localised at (-3, 1, 0.4) facing heading 0, the lists
    // switch to field coordinates: the opponent's local (-4, 0, 0) becomes (-7, 1, 0.4).
    SetupField();
    const salt::Matrix pose = PoseOf(salt::Vector3f(-3, 1, 0.4f), 0.0f);
    mWM->Update("(GS (unum 2) (team left))" + FullView(pose) + see);
    // Once the uniform number is known, the own entry is the torso's position, not the seen
    // reading.
    EXPECT_THAT(mWM->GetTeammatePositions()[1], VectorNear(mWM->GetRobotPartPos(RPI_BODY), 1e-6));
    EXPECT_THAT(mWM->GetOpponentPositions()[0], VectorNear(salt::Vector3f(-7, 1, 0.4f), 1e-3));
}

TEST_F(WorldModelTest, PlayersStayWhereTheLastVisionSawThemUntilTheNext)
{
    // the league's server sends vision in every third message
    SetupField();
    const std::string see = "(See (P (team Zarvon3D) (id 3) (pol 3 0 0)) (P (team Opp) (id 5) (pol 4 90 0)))";
    mWM->Update(FullView(PoseOf(salt::Vector3f(-3, 1, 0.4f), 0.0f)) + see);
    // The teammate with id 3 sits at index 2.
    const salt::Vector3f teammate = mWM->GetTeammatePositions()[2];
    const salt::Vector3f opponent = mWM->GetOpponentPositions()[0];
    // A height above zero shows both were placed in the field and not left at the unseen marker,
    // whose z is -1.
    ASSERT_GT(teammate.z(), 0.0f);
    ASSERT_GT(opponent.z(), 0.0f);

    // a message without vision: the others stay where they were seen, and the own
    // entry is the torso's, also for a uniform number that has just come
    mWM->Update("(GS (unum 2) (team left))");
    EXPECT_EQ(teammate, mWM->GetTeammatePositions()[2]);
    EXPECT_EQ(opponent, mWM->GetOpponentPositions()[0]);
    EXPECT_EQ(salt::Vector3f(0, 0, -1), mWM->GetTeammatePositions()[0]);
    EXPECT_EQ(mWM->GetRobotPartPos(RPI_BODY), mWM->GetTeammatePositions()[1]);

    // the next vision that does not show them: unseen
    mWM->Update("(See)");
    EXPECT_EQ(salt::Vector3f(0, 0, -1), mWM->GetTeammatePositions()[2]);
    EXPECT_EQ(salt::Vector3f(0, 0, -1), mWM->GetOpponentPositions()[0]);
}

TEST_F(WorldModelTest, GyroRatesAreTurnedIntoTheFieldOnlyWhenNew)
{
    SetupField();
    // Heading 90 turns the torso's x axis into the field's y axis, so rates (1, 0, 5) become (0,
    // 1, 5).
    const std::string view = FullView(PoseOf(salt::Vector3f(0, 0, 0.4f), 90.0f));
    mWM->Update(view + "(GYR (n torso) (rt 1 0 5))");
    EXPECT_THAT(mWM->GetGyroAngularVel(), VectorNear(salt::Vector3f(0, 1, 5), 1e-4));
    // without a new reading the rates stay as they are, already in the field frame
    mWM->Update(view);
    EXPECT_THAT(mWM->GetGyroAngularVel(), VectorNear(salt::Vector3f(0, 1, 5), 1e-4));
    // an unreadable sensor name brings no rates
    mWM->Update(view + "(GYR (rt 9 9 9))");
    EXPECT_THAT(mWM->GetGyroAngularVel(), VectorNear(salt::Vector3f(0, 1, 5), 1e-4));
    // rates that overflow when turned into the field are dropped as unreadable ones are
    const std::string turned = FullView(PoseOf(salt::Vector3f(0, 0, 0.4f), 45.0f));
    mWM->Update(turned + "(GYR (n torso) (rt 3.4e38 3.4e38 0))");
    EXPECT_THAT(mWM->GetGyroAngularVel(), VectorNear(salt::Vector3f(0, 1, 5), 1e-4));
    // A rate about z alone is unchanged by a turn about z; this also shows that new readings are
    // taken again after a dropped one.
    mWM->Update(turned + "(GYR (n torso) (rt 0 0 7))");
    EXPECT_THAT(mWM->GetGyroAngularVel(), VectorNear(salt::Vector3f(0, 0, 7), 1e-4));
}

class WorldModelPoseChainTest : public WorldModelTest
{
protected:
    /** Distinct offsets for every joint: a = (j, 0, -2j) mm, b = (0, j, -j) mm. */
    static salt::Vector3f ParentOffset(int j) { return salt::Vector3f(0.001f * j, 0.0f, -0.002f * j); }
    static salt::Vector3f ChildOffset(int j) { return salt::Vector3f(0.0f, 0.001f * j, -0.001f * j); }

    void SetUp() override
    {
        // Each joint from JID_HJ2 through JID_RLJ6 gets its own anchors, so that a wrong record in
        // the chain shows up as a wrong sum.
        for (int j = JID_HJ2; j <= JID_RLJ6; ++j)
        {
            // With these anchors, a straight joint puts its child at ParentOffset plus ChildOffset
            // from the parent, which is what ChainSum adds up.
            const salt::Vector3f anchor = -ChildOffset(j);
            mWM->SetupAnchorOffsets(j, anchor, anchor - ParentOffset(j), salt::Vector3f());
        }
        SetupField();
        // mTorso is set when the object is built, so it is ready here; the field must be set up
        // first for the view to localise.
        mView = FullView(mTorso);
    }

    // Sums both offsets of each joint number given; a repeated number adds its pair again.
    // ChainSum({3}) is (0.003, 0, -0.006) + (0, 0.003, -0.003) = (0.003, 0.003, -0.009).
    salt::Vector3f ChainSum(std::initializer_list<int> records) const
    {
        salt::Vector3f sum;
        for (int j : records)
        {
            sum += ParentOffset(j) + ChildOffset(j);
        }
        return sum;
    }

    // Torso at (1, 2, 0.4) turned 60 degrees, so a chain that ignores the torso's turn would miss
    // the expected positions.
    const salt::Matrix mTorso = PoseOf(salt::Vector3f(1, 2, 0.4f), 60.0f);
    std::string mView;
};

TEST_F(WorldModelPoseChainTest, StraightRobotAddsTheOffsetsAlongEachChain)
{
    mWM->Update(mView);
    const salt::Matrix torso = mWM->GetRobotPartMatrix(RPI_BODY);
    const std::pair<int, salt::Vector3f> parts[] = {
        {RPI_LSHOULDER, ChainSum({3})},
        {RPI_LELBOW, ChainSum({3, 5, 9})},
        {RPI_LLOWERARM, ChainSum({3, 5, 9, 9})},
        {RPI_RLOWERARM, ChainSum({4, 6, 10, 10})},
        {RPI_LFOOT, ChainSum({11, 13, 15, 17, 19, 21})},
        {RPI_RFOOT, ChainSum({12, 14, 16, 18, 20, 22})}};
    for (const auto& part : parts)
    {
        const salt::Matrix pose = mWM->GetRobotPartMatrix(part.first);
        // The sums are in the torso's frame; Transform turns them and adds the torso's position.
        EXPECT_THAT(pose.Pos(), VectorNear(torso.Transform(part.second), 1e-5)) << part.first;
        for (int c = 0; c < 3; ++c)
        {
            // With every joint angle at zero, every part keeps the torso's axes.
            EXPECT_THAT(pose.Column(c), VectorNear(torso.Column(c), 1e-6)) << part.first;
        }
    }
    // head and neck are not part of the chain
    EXPECT_EQ(salt::Vector3f(), mWM->GetRobotPartPos(RPI_HEAD));
    EXPECT_EQ(salt::Vector3f(), mWM->GetRobotPartPos(RPI_NECK));
}

TEST_F(WorldModelPoseChainTest, KneeTurnsEverythingBelowIt)
{
    mWM->Update(mView);
    const salt::Matrix thigh = mWM->GetRobotPartMatrix(RPI_LTHIGH);
    // llj4 at 90 degrees must leave the thigh in place and turn only the parts below it.
    mWM->Update(mView + "(HJ (n llj4) (ax 90))");
    EXPECT_THAT(mWM->GetRobotPartPos(RPI_LTHIGH), VectorNear(thigh.Pos(), 1e-5));

    const salt::Matrix turned = thigh * salt::Matrix::RotationX(90 * kDegToRad);
    for (int part : {RPI_LSHANK, RPI_LANKLE, RPI_LFOOT})
    {
        const salt::Matrix pose = mWM->GetRobotPartMatrix(part);
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_THAT(pose.Column(c), VectorNear(turned.Column(c), 1e-4)) << part;
        }
    }
    // Joint 17's parent offset is still in the thigh's frame; only its child offset is turned with
    // the knee.
    const salt::Vector3f shank = thigh.Pos() + thigh.Rotate(ParentOffset(17)) + turned.Rotate(ChildOffset(17));
    EXPECT_THAT(mWM->GetRobotPartPos(RPI_LSHANK), VectorNear(shank, 1e-5));
}

TEST_F(WorldModelPoseChainTest, ElbowUsesTheLowerArmsAnchor)
{
    mWM->Update(mView + "(HJ (n laj3) (ax 40))");
    const salt::Matrix upper = mWM->GetRobotPartMatrix(RPI_LUPPERARM);
    // The elbow's expected position is built from joint 9's offsets, its child side turned by the
    // 40 degrees about y.
    const salt::Matrix turned = upper * salt::Matrix::RotationY(40 * kDegToRad);
    const salt::Vector3f elbow = upper.Pos() + upper.Rotate(ParentOffset(9)) + turned.Rotate(ChildOffset(9));
    EXPECT_THAT(mWM->GetRobotPartPos(RPI_LELBOW), VectorNear(elbow, 1e-5));
    EXPECT_THAT(mWM->GetRobotPartMatrix(RPI_LLOWERARM).Column(2), VectorNear(turned.Column(2), 1e-5));
}

TEST_F(WorldModelPoseChainTest, HipsTurnAboutTheirSharedSlantedAxis)
{
    // Both hips get the same angle, so both are checked against one axis.
    mWM->Update(mView + "(HJ (n llj1) (ax 30))(HJ (n rlj1) (ax 30))");
    const salt::Matrix torso = mWM->GetRobotPartMatrix(RPI_BODY);
    // the axis stays where it is
    const salt::Vector3f axis = torso.Rotate(salt::Vector3f(-0.7071f, 0, -0.7071f));
    for (int part : {RPI_LHIP1, RPI_RHIP1})
    {
        const salt::Matrix hip = mWM->GetRobotPartMatrix(part);
        // A hip that maps the axis to the same field direction as the torso turned about that
        // axis.
        EXPECT_THAT(hip.Rotate(salt::Vector3f(-0.7071f, 0, -0.7071f)), VectorNear(axis, 1e-4));
        // The y axis is square to the slanted axis, so it turns by the full 30 degrees and its dot
        // with the torso's y axis is cos 30, about 0.866.
        EXPECT_NEAR(std::cos(30 * kDegToRad), torso.Column(1).Dot(hip.Column(1)), 1e-4);
    }
}

TEST_F(WorldModelPoseChainTest, SecondHipJointsTurnAboutXAndHipPitchAboutY)
{
    // the chain's own axes, which the leg kinematics has the other way round
    struct Joint
    {
        const char* name;
        int parent;
        int child;
        salt::Matrix (*rotation)(float);
    };
    const Joint joints[] = {{"llj2", RPI_LHIP1, RPI_LHIP2, &salt::Matrix::RotationX},
                            {"rlj2", RPI_RHIP1, RPI_RHIP2, &salt::Matrix::RotationX},
                            {"llj3", RPI_LHIP2, RPI_LTHIGH, &salt::Matrix::RotationY},
                            {"rlj3", RPI_RHIP2, RPI_RTHIGH, &salt::Matrix::RotationY}};
    for (const Joint& joint : joints)
    {
        SCOPED_TRACE(joint.name);
        std::string angles;
        // Every update sets all four joints, the one under test to 35 and the others to 0, so an
        // angle from an earlier pass does not carry over.
        for (const Joint& other : joints)
        {
            angles += "(HJ (n " + std::string(other.name) + ") (ax " + (&other == &joint ? "35" : "0") + "))";
        }
        mWM->Update(mView + angles);
        // The child must equal its parent turned 35 degrees about the axis listed for that joint.
        const salt::Matrix turned = mWM->GetRobotPartMatrix(joint.parent) * joint.rotation(35 * kDegToRad);
        EXPECT_THAT(mWM->GetRobotPartMatrix(joint.child), RotationNear(turned, 1e-5));
    }
}
