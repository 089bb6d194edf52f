/*
 * Checks how the training server maps numbered robot parts of the active agent to scene nodes,
 * bodies and joints, and how it moves, saves and restores the whole robot and places or pushes the
 * ball. Most tests run on a robot scene fixture that provides the core, the server, the robot's
 * bodies and the ball, and collects error-log text through TakeErrors. Each lookup that fails
 * writes its own line, and an outer call that uses an inner lookup stacks the inner lines before
 * its own, so many tests compare the exact error text. The active id chooses the agent at each
 * call.
 */
#include "support/TrainServerFixture.h"

#include "oxygen/Joint.h"
#include "oxygen/Transform.h"
#include "salt/Matrix.h"
#include "support/SaltMatchers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace
{

// Tolerance for values that pass through matrix products and inversions, where exact equality
// would fail on rounding.
constexpr float kTol = 1e-5f;

// Combines the body's rotation with its position into one rigid matrix, so that poses can be
// inverted and composed.
salt::Matrix Pose(const oxygen::Body& body)
{
    salt::Matrix pose = body.GetRotation();
    pose.SetPos(body.GetPosition());
    return pose;
}

/** Each body's pose in the torso's frame. */
std::map<oxygen::Body*, salt::Matrix> PosesRelativeTo(const oxygen::Body& torso,
                                                     const std::vector<std::shared_ptr<oxygen::Body>>& bodies)
{
    std::map<oxygen::Body*, salt::Matrix> poses;
    // Multiplying the torso's inverse pose by each body's pose gives that body's pose in the
    // torso's frame; these stay equal under any rigid motion of the whole robot, which is what the
    // move test compares before and after.
    const salt::Matrix inverse = Pose(torso).RigidInverse();
    for (const auto& body : bodies)
    {
        // Keyed by raw pointer: the map does not own the bodies, and the shared pointers in bodies
        // keep them alive while the map is used.
        poses[body.get()] = inverse * Pose(*body);
    }
    return poses;
}

int CountLines(const std::string& text, const std::string& line)
{
    int count = 0;
    // The search resumes past the whole match, so matches never overlap: in "aaaa" the text "aa"
    // counts twice, not three times.
    for (auto pos = text.find(line); pos != std::string::npos; pos = text.find(line, pos + line.size()))
    {
        ++count;
    }
    return count;
}

class TrainServerRobotTest : public RobotSceneFixture
{
protected:
    std::shared_ptr<oxygen::Body> Torso() const
    {
        // The torso's body node of agent 1; the cast yields null if the node at that path is not a
        // Body.
        return std::dynamic_pointer_cast<oxygen::Body>(core->Get("/usr/scene/AgentAspect1/spacenao/body/boxBody"));
    }

    /** Tips the whole robot rigidly about the torso and sets it in motion, so
     *  that a move has to undo both. */
    void TiltAndPush()
    {
        const salt::Matrix tilt = salt::Matrix::RotationX(0.4f) * salt::Matrix::RotationY(-0.3f);
        const salt::Vector3f torsoPos = Torso()->GetPosition();
        // The tilt turns every offset from the torso and leaves a zero offset at zero, so the
        // torso itself lands exactly at centre, 1 m, -2 m and 0.5 m away from where it stood.
        const salt::Vector3f centre = torsoPos + salt::Vector3f(1.0f, -2.0f, 0.5f);
        for (const auto& body : RobotBodies())
        {
            // Turning each body's offset from the torso and its rotation by the same tilt is one
            // rigid motion, so the robot's shape is unchanged while its pose is not.
            body->SetPosition(tilt.Rotate(body->GetPosition() - torsoPos) + centre);
            body->SetRotation(tilt * body->GetRotation());
            // Every body gets the same nonzero linear and angular velocity, so that a move or
            // restore that leaves any velocity in place fails the exact zero checks.
            body->SetVelocity(salt::Vector3f(1.0f, 2.0f, 3.0f));
            body->SetAngularVelocity(salt::Vector3f(-1.0f, 0.5f, 2.0f));
        }
    }
};

TEST_F(TrainServerRobotTest, LinkingTakesTheSimulationServerAndAgentOne)
{
    // With nothing set, the active id is "1"; part 3 resolves to the torso's node and part 23 to
    // the right foot under AgentAspect1.
    EXPECT_EQ("1", server->GetActiveId());
    EXPECT_EQ(core->Get("/usr/scene/AgentAspect1/spacenao/body"), server->GetRobotPartTransform(3));
    EXPECT_EQ(core->Get("/usr/scene/AgentAspect1/spacenao/rfoot"), server->GetRobotPartTransform(23));
}

TEST_F(TrainServerRobotTest, UpperArmIdsShareTheirScenePart)
{
    // Ids 6 and 8 resolve to one transform node, and 7 and 9 to another, so each pair reports the
    // same position exactly.
    EXPECT_EQ(server->GetRobotPartTransform(6), server->GetRobotPartTransform(8));
    EXPECT_EQ(server->GetRobotPartTransform(7), server->GetRobotPartTransform(9));
    EXPECT_THAT(server->GetRobotPartPos(8), VectorNear(server->GetRobotPartPos(6), 0.0f));
    EXPECT_THAT(server->GetRobotPartPos(9), VectorNear(server->GetRobotPartPos(7), 0.0f));
    EXPECT_NE(server->GetRobotPartTransform(6), server->GetRobotPartTransform(7));
    EXPECT_EQ("", TakeErrors());
}

TEST_F(TrainServerRobotTest, PartPosAndMatrixComeFromTheBody)
{
    auto torso = Torso();
    // The part's body is the same object as the torso found by path, so changing it must show in
    // the position and matrix read through the server.
    EXPECT_EQ(torso, server->GetRobotPartBody(3));
    torso->SetPosition(salt::Vector3f(0.5f, -1.0f, 0.3f));
    torso->SetRotation(salt::Matrix::RotationZ(0.7f));
    EXPECT_THAT(server->GetRobotPartPos(3), VectorNear(salt::Vector3f(0.5f, -1.0f, 0.3f), kTol));
    const salt::Matrix matrix = server->GetRobotPartMatrix(3);
    // The matrix carries both the body's rotation and its position.
    EXPECT_THAT(matrix, RotationNear(salt::Matrix::RotationZ(0.7f), kTol));
    EXPECT_THAT(matrix.Pos(), VectorNear(salt::Vector3f(0.5f, -1.0f, 0.3f), kTol));
}

TEST_F(TrainServerRobotTest, JointIsTheFirstJointChildOfThePart)
{
    auto neckJoint = server->GetRobotPartJoint(2);
    ASSERT_TRUE(neckJoint);
    // The joint found is a child of the part's transform node.
    EXPECT_EQ(server->GetRobotPartTransform(2), neckJoint->GetParent());
    EXPECT_EQ("", TakeErrors());

    // the torso is the robot's root part and has no joint
    EXPECT_FALSE(server->GetRobotPartJoint(3));
    // A part without a joint answers null and logs one failure line.
    EXPECT_EQ("(TrainServer) RobotPart Joint get failed!\n", TakeErrors());
}

TEST_F(TrainServerRobotTest, UnknownPartIdsStackTheirMessages)
{
    // 0 and 24 lie just outside the ids used in these tests (1 to 23), and -1 is negative.
    for (int id : {0, 24, -1})
    {
        SCOPED_TRACE(id);
        EXPECT_FALSE(server->GetRobotPartTransform(id));
        EXPECT_EQ("(TrainServer) unknown robot part!\n", TakeErrors());

        EXPECT_THAT(server->GetRobotPartPos(id), VectorNear(salt::Vector3f(), 0.0f));
        // The position lookup stacks three lines: the unknown-id line, the transform failure,
        // which alone names the id, and the body failure; it then answers the zero vector.
        EXPECT_EQ("(TrainServer) unknown robot part!\n(TrainServer) RobotPart " + std::to_string(id) +
                      " Transform get failed!\n(TrainServer) Body get failed!\n",
                  TakeErrors());

        EXPECT_FALSE(server->GetRobotPartJoint(id));
        // The joint lookup stacks the unknown-id line and a transform failure that does not name
        // the id.
        EXPECT_EQ("(TrainServer) unknown robot part!\n(TrainServer) RobotPart Transform get failed!\n", TakeErrors());
    }
}

TEST_F(TrainServerRobotTest, MatrixOfAPartWithoutBodyIsTheIdentity)
{
    // Id 0 has no body, so the matrix is the identity; only the last error line is checked because
    // the earlier ones come from the inner lookups.
    const salt::Matrix matrix = server->GetRobotPartMatrix(0);
    for (int i = 0; i < 16; ++i)
    {
        // Compares all 16 entries exactly.
        EXPECT_EQ(salt::Matrix::Identity()[i], matrix[i]) << i;
    }
    EXPECT_THAT(TakeErrors(), ::testing::EndsWith("(TrainServer) Body get failed!\n"));
}

TEST_F(TrainServerRobotTest, ActiveIdChoosesTheRobot)
{
    // An empty id falls back to "1".
    server->SetActiveId("");
    EXPECT_EQ("1", server->GetActiveId());
    EXPECT_TRUE(server->GetRobotPartTransform(3));

    server->SetActiveId("2");
    EXPECT_EQ("2", server->GetActiveId());
    // No AgentAspect2 exists yet: the transform lookup for a known id answers null without
    // logging, while the body lookup logs the one transform-failure line.
    EXPECT_FALSE(server->GetRobotPartTransform(3));
    EXPECT_FALSE(server->GetRobotPartBody(3));
    EXPECT_EQ("(TrainServer) RobotPart 3 Transform get failed!\n", TakeErrors());

    // Once agent 2 is connected, the same part id resolves under AgentAspect2, so the id is
    // applied at each lookup.
    ConnectRobot(2);
    EXPECT_EQ(core->Get("/usr/scene/AgentAspect2/spacenao/body"), server->GetRobotPartTransform(3));
}

TEST_F(TrainServerRobotTest, MoveSetsTheTorsoUprightAtTheTargetAndKeepsTheShape)
{
    TiltAndPush();
    const auto bodies = RobotBodies();
    // More than 20 bodies shows the whole robot is compared, not only the torso.
    ASSERT_GT(bodies.size(), 20u);
    const auto before = PosesRelativeTo(*Torso(), bodies);

    ASSERT_TRUE(server->MoveAndRotateAgent(salt::Vector3f(0.0f, 0.0f, 0.4f), 90.0f));

    EXPECT_THAT(Torso()->GetPosition(), VectorNear(salt::Vector3f(0.0f, 0.0f, 0.4f), 1e-6f));
    // The torso's rotation after a heading of 90 degrees with all tilt removed.
    const salt::Matrix upright(0, -1, 0, 0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    EXPECT_THAT(Torso()->GetRotation(), RotationNear(upright, 1e-6f));
    const auto after = PosesRelativeTo(*Torso(), bodies);
    for (const auto& body : bodies)
    {
        SCOPED_TRACE(body->GetParent()->GetName());
        // Unchanged poses relative to the torso mean the move applied one rigid transform to every
        // body.
        EXPECT_THAT(after.at(body.get()).Pos(), VectorNear(before.at(body.get()).Pos(), kTol));
        EXPECT_THAT(after.at(body.get()), RotationNear(before.at(body.get()), kTol));
        // Both velocities must be exactly zero after the move.
        EXPECT_THAT(body->GetVelocity(), VectorNear(salt::Vector3f(), 0.0f));
        EXPECT_THAT(body->GetAngularVelocity(), VectorNear(salt::Vector3f(), 0.0f));
    }
    EXPECT_EQ("", TakeErrors());
}

TEST_F(TrainServerRobotTest, MoveWithHeadingZeroLeavesTheTorsoUnrotated)
{
    TiltAndPush();
    ASSERT_TRUE(server->MoveAndRotateAgent(salt::Vector3f(-3.0f, 2.0f, 0.385f), 0.0f));
    // Heading 0 yields the identity, so the move replaces the tilt rather than adding to it.
    EXPECT_THAT(Torso()->GetRotation(), RotationNear(salt::Matrix::Identity(), 1e-6f));
    EXPECT_THAT(Torso()->GetPosition(), VectorNear(salt::Vector3f(-3.0f, 2.0f, 0.385f), 1e-6f));
}

TEST_F(TrainServerRobotTest, RestoreAfterSaveAndMoveBringsEveryBodyBack)
{
    TiltAndPush();
    // The save is taken while the robot is tilted, so restored poses must include the tilt.
    ASSERT_TRUE(server->SaveRobotScene());
    std::map<oxygen::Body*, salt::Matrix> saved;
    for (const auto& body : RobotBodies())
    {
        saved[body.get()] = Pose(*body);
    }

    ASSERT_TRUE(server->MoveAndRotateAgent(salt::Vector3f(4.0f, 1.0f, 0.4f), -45.0f));
    for (const auto& body : RobotBodies())
    {
        // Velocities are set after the move so that the restore has to clear them itself.
        body->SetVelocity(salt::Vector3f(0.0f, 0.0f, -1.0f));
        body->SetAngularVelocity(salt::Vector3f(3.0f, 0.0f, 0.0f));
    }

    // twice: a restore leaves the saved scene as it was
    for (int round = 0; round < 2; ++round)
    {
        SCOPED_TRACE(round);
        ASSERT_TRUE(server->RestoreRobotScene());
        for (const auto& body : RobotBodies())
        {
            EXPECT_THAT(body->GetPosition(), VectorNear(saved.at(body.get()).Pos(), kTol));
            EXPECT_THAT(body->GetRotation(), RotationNear(saved.at(body.get()), kTol));
            EXPECT_THAT(body->GetVelocity(), VectorNear(salt::Vector3f(), 0.0f));
            EXPECT_THAT(body->GetAngularVelocity(), VectorNear(salt::Vector3f(), 0.0f));
        }
        // The result is not checked; this only disturbs the robot before the next round's restore.
        server->MoveAndRotateAgent(salt::Vector3f(), 10.0f);
    }
    EXPECT_EQ("", TakeErrors());
}

TEST_F(TrainServerRobotTest, RestoreBeforeAnySaveMovesNothing)
{
    const auto bodies = RobotBodies();
    const salt::Vector3f torsoPos = Torso()->GetPosition();

    // Restoring with nothing saved still answers true, logs one line per body and moves nothing.
    EXPECT_TRUE(server->RestoreRobotScene());

    EXPECT_EQ(static_cast<int>(bodies.size()),
              CountLines(TakeErrors(), "(TrainServer) RestoreRobotScene: unknown robot part!\n"));
    EXPECT_THAT(Torso()->GetPosition(), VectorNear(torsoPos, 0.0f));
}

TEST_F(TrainServerRobotTest, FailedSaveKeepsTheLastGoodScene)
{
    ASSERT_TRUE(server->SaveRobotScene());
    const salt::Vector3f savedTorso = Torso()->GetPosition();

    server->SetActiveId("2");
    // A save with no agent behind the active id fails and keeps the earlier saved scene, which the
    // restore below brings back.
    EXPECT_FALSE(server->SaveRobotScene());
    EXPECT_EQ("(TrainServer) SaveRobotScene ERROR: can't get parent node.\n", TakeErrors());

    server->SetActiveId("1");
    ASSERT_TRUE(server->MoveAndRotateAgent(salt::Vector3f(5.0f, 5.0f, 1.0f), 30.0f));
    ASSERT_TRUE(server->RestoreRobotScene());
    EXPECT_THAT(Torso()->GetPosition(), VectorNear(savedTorso, kTol));
    EXPECT_EQ("", TakeErrors());
}

TEST_F(TrainServerRobotTest, SaveWithoutAnyRobotLeavesNothingToRestore)
{
    server->SetActiveId("2");
    // This save fails because agent 2 does not exist yet, so nothing is saved for its bodies.
    EXPECT_FALSE(server->SaveRobotScene());
    ConnectRobot(2);
    const salt::Vector3f torsoPos = server->GetRobotPartPos(3);
    TakeErrors();

    // The restore still answers true, but finds no saved state for any body of the robot.
    EXPECT_TRUE(server->RestoreRobotScene());
    EXPECT_THAT(TakeErrors(), ::testing::HasSubstr("(TrainServer) RestoreRobotScene: unknown robot part!\n"));
    EXPECT_THAT(server->GetRobotPartPos(3), VectorNear(torsoPos, 0.0f));
}

TEST_F(TrainServerRobotTest, BodiesOfAnotherRobotAreNotRestored)
{
    ConnectRobot(2);
    // The saved scene holds agent 1's bodies; restoring with id 2 matches none of agent 2's
    // bodies, one line each, and moves its torso nowhere.
    ASSERT_TRUE(server->SaveRobotScene());
    server->SetActiveId("2");
    const salt::Vector3f torsoPos = server->GetRobotPartPos(3);
    EXPECT_TRUE(server->RestoreRobotScene());
    EXPECT_THAT(server->GetRobotPartPos(3), VectorNear(torsoPos, 0.0f));
    EXPECT_EQ(static_cast<int>(RobotBodies(2).size()),
              CountLines(TakeErrors(), "(TrainServer) RestoreRobotScene: unknown robot part!\n"));
}

TEST_F(TrainServerRobotTest, MoveWithoutRobotFails)
{
    server->SetActiveId("2");
    EXPECT_FALSE(server->MoveAndRotateAgent(salt::Vector3f(0.0f, 0.0f, 0.4f), 0.0f));
    // The move first looks up the torso's body, which stacks the transform and body failures, then
    // reports its own failure.
    EXPECT_EQ("(TrainServer) RobotPart 3 Transform get failed!\n"
              "(TrainServer) Body get failed!\n"
              "(TrainServer) MoveAndRotateAgent ERROR: can't get parent node.\n",
              TakeErrors());
}

/** A robot whose parts have lost their bodies: the aspect has no body left. */
class TrainServerBodilessRobotTest : public TrainServerRobotTest
{
protected:
    void SetUp() override
    {
        // Unlinks every body of the robot, then drops the messages that setup produced so each
        // test sees only its own.
        TrainServerRobotTest::SetUp();
        for (const auto& body : RobotBodies())
        {
            body->Unlink();
        }
        TakeErrors();
    }
};

TEST_F(TrainServerBodilessRobotTest, EveryRobotOperationFailsWithItsMessage)
{
    const std::string tail = " ERROR: agent aspect doesn't have children of type Body\n";
    EXPECT_FALSE(server->SaveRobotScene());
    EXPECT_EQ("(TrainServer) SaveRobotScene" + tail, TakeErrors());
    EXPECT_FALSE(server->RestoreRobotScene());
    EXPECT_EQ("(TrainServer) RestoreRobotScene" + tail, TakeErrors());
    EXPECT_FALSE(server->MoveAndRotateAgent(salt::Vector3f(), 0.0f));
    // The move fails on the torso's body first, then on the aspect having no bodies.
    EXPECT_EQ("(TrainServer) RobotPart 3 Body get failed!\n(TrainServer) Body get failed!\n"
              "(TrainServer) MoveAndRotateAgent" + tail,
              TakeErrors());
}

TEST_F(TrainServerRobotTest, MoveFailsWhenOnlyTheTorsoLacksItsBody)
{
    // Only the torso loses its body; the other bodies remain.
    Torso()->Unlink();
    const auto bodies = RobotBodies();
    const salt::Vector3f headPos = server->GetRobotPartPos(1);
    TakeErrors();

    EXPECT_FALSE(server->MoveAndRotateAgent(salt::Vector3f(3.0f, 3.0f, 3.0f), 0.0f));

    EXPECT_EQ("(TrainServer) RobotPart 3 Body get failed!\n(TrainServer) Body get failed!\n"
              "(TrainServer) RobotPart 3 Body get failed!\n",
              TakeErrors());
    // The head does not move, so the move checks the torso before touching any other body.
    EXPECT_THAT(server->GetRobotPartPos(1), VectorNear(headPos, 0.0f));
}

TEST_F(TrainServerRobotTest, BallIsReadFromTheFieldScene)
{
    // In the fixture's scene the ball rests at the centre spot, 0.042 m up.
    EXPECT_THAT(server->GetBallPos(), VectorNear(salt::Vector3f(0.0f, 0.0f, 0.042f), kTol));
    EXPECT_EQ(Ball(), server->GetBallBody());
    EXPECT_EQ("", TakeErrors());
}

TEST_F(TrainServerRobotTest, DropBallPlacesTheBallAtRestWithoutWakingIt)
{
    auto ball = Ball();
    ball->SetVelocity(salt::Vector3f(1.0f, 1.0f, 0.0f));
    ball->SetAngularVelocity(salt::Vector3f(0.0f, 5.0f, 0.0f));
    // A disabled, spinning ball shows that dropping it zeroes both velocities without enabling it.
    ball->Disable();

    server->DropBall(salt::Vector3f(2.0f, -3.0f, 0.5f));

    EXPECT_THAT(server->GetBallPos(), VectorNear(salt::Vector3f(2.0f, -3.0f, 0.5f), 0.0f));
    EXPECT_THAT(ball->GetVelocity(), VectorNear(salt::Vector3f(), 0.0f));
    EXPECT_THAT(ball->GetAngularVelocity(), VectorNear(salt::Vector3f(), 0.0f));
    EXPECT_FALSE(ball->IsEnabled());
}

TEST_F(TrainServerRobotTest, SetBallVelWakesTheBallAndKeepsItsSpin)
{
    auto ball = Ball();
    ball->SetAngularVelocity(salt::Vector3f(0.0f, 5.0f, 0.0f));
    ball->Disable();

    // Setting the velocity enables the ball and replaces only the linear velocity; spin and
    // position stay.
    server->SetBallVel(salt::Vector3f(3.0f, 0.0f, 1.0f));

    EXPECT_TRUE(ball->IsEnabled());
    EXPECT_THAT(ball->GetVelocity(), VectorNear(salt::Vector3f(3.0f, 0.0f, 1.0f), 0.0f));
    EXPECT_THAT(ball->GetAngularVelocity(), VectorNear(salt::Vector3f(0.0f, 5.0f, 0.0f), 0.0f));
    EXPECT_THAT(ball->GetPosition(), VectorNear(salt::Vector3f(0.0f, 0.0f, 0.042f), 0.0f));
}

TEST_F(TrainServerRobotTest, BallWithoutBodyHasNoPosition)
{
    Ball()->Unlink();
    const auto transform = server->GetBallTransform();
    ASSERT_TRUE(transform) << "the ball's node stays, only its body is gone";
    const salt::Vector3f position = transform->GetWorldTransform().Pos();
    // -1000 in every coordinate is the answer when the ball has no body.
    EXPECT_THAT(server->GetBallPos(), VectorNear(salt::Vector3f(-1000.0f, -1000.0f, -1000.0f), 0.0f));
    EXPECT_EQ("(TrainServer) Ball Body get failed!\n", TakeErrors());

    // placing and pushing a missing ball change nothing and do not fail
    server->DropBall(salt::Vector3f(1.0f, 1.0f, 1.0f));
    // Both calls log nothing even though the ball has no body.
    server->SetBallVel(salt::Vector3f(1.0f, 1.0f, 1.0f));
    EXPECT_EQ("", TakeErrors());
    EXPECT_THAT(transform->GetWorldTransform().Pos(), VectorNear(position, 0.0f)) << "the ball's node stays put";
    EXPECT_THAT(server->GetBallPos(), VectorNear(salt::Vector3f(-1000.0f, -1000.0f, -1000.0f), 0.0f));
}

TEST_F(TrainServerFixture, WithoutSceneThereIsNoBallAndNoRobot)
{
    // A server created without a robot scene logs nothing on creation.
    CreateTrainServer();
    EXPECT_EQ("", TakeErrors());

    EXPECT_THAT(server->GetBallPos(), VectorNear(salt::Vector3f(-1000.0f, -1000.0f, -1000.0f), 0.0f));
    // Each ball query logs a transform failure, while the robot part lookup below logs nothing.
    EXPECT_EQ("(TrainServer) Ball Transform get failed!\n", TakeErrors());
    EXPECT_FALSE(server->GetBallBody());
    EXPECT_EQ("(TrainServer) Ball Transform get failed!\n", TakeErrors());
    EXPECT_FALSE(server->GetRobotPartTransform(3));
    EXPECT_EQ("", TakeErrors());
}

TEST(TrainServerLinkTest, LinkingWithoutSimulationServerIsReported)
{
    std::ostringstream errors;
    // A bare Zeitgeist has no simulation server, so installing the training server logs that
    // error; the active id is still "1".
    zeitgeist::Zeitgeist zeitgeist;
    zeitgeist.GetCore()->GetLogServer()->AddStream(&errors, zeitgeist::LogServer::eError);
    auto server = std::make_shared<TrainServer>();
    ASSERT_TRUE(zeitgeist.GetCore()->Install(server, "/sys/server/trainserver"));
    EXPECT_EQ("(TrainServer) ERROR: SimulationServer not found\n", errors.str());
    EXPECT_EQ("1", server->GetActiveId());
}

} // namespace
