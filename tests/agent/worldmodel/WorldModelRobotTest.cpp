// The world model against the robot of the in-process simulation: the anchors
// it reads from the robot scene, and the body-part poses it computes from the
// perception text that the simulated robot's perceptors write.

#include "WorldModelHarness.h"
#include "support/SaltMatchers.h"
#include "support/WorldModelSetup.h"
#include "support/TrainServerFixture.h"

#include "oxygen/Body.h"
#include "oxygen/Transform.h"
#include "soccer/VisionPerceptor.h"
#include "utils/MathUtils.h"
#include "utils/Names.h"
#include "zeitgeist/ScriptServer.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace
{
constexpr double kDegToRad = 0.017453292519943295;

// The robot model's figures (torso-centred, x right, y forward, z up), right
// side; the left side mirrors them in x.
const salt::Vector3f kTorso(0.0f, 0.0f, 0.0f);
const salt::Vector3f kShoulder(0.098f, 0.0f, 0.075f);
const salt::Vector3f kUpperArm(0.108f, 0.020f, 0.075f);
const salt::Vector3f kElbow(0.098f, 0.090f, 0.084f);
const salt::Vector3f kLowerArm(0.098f, 0.140f, 0.084f);
const salt::Vector3f kHip(0.055f, -0.010f, -0.115f);
const salt::Vector3f kThigh(0.055f, 0.0f, -0.155f);
const salt::Vector3f kKnee(0.055f, -0.005f, -0.235f);
const salt::Vector3f kShank(0.055f, 0.005f, -0.280f);
const salt::Vector3f kAnkle(0.055f, -0.005f, -0.335f);
const salt::Vector3f kFootJoint(0.055f, -0.005f, -0.340f);
const salt::Vector3f kFoot(0.055f, 0.025f, -0.375f);

salt::Vector3f Left(const salt::Vector3f& right)
{
    return salt::Vector3f(-right.x(), right.y(), right.z());
}

/** The largest difference between two poses' rotation elements. */
double RotationDifference(const salt::Matrix& a, const salt::Matrix& b)
{
    double largest = 0.0;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            largest = std::max(largest, std::fabs(double(a(row, column)) - b(row, column)));
        }
    }
    return largest;
}

/** reference^-1 x pose. The world model's torso comes from localisation and
 *  need not be orthonormal, so its rotation is inverted in full. */
salt::Matrix Relative(const salt::Matrix& reference, const salt::Matrix& pose)
{
    double r[3][3];
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            r[row][column] = reference(row, column);
        }
    }
    const double det = r[0][0] * (r[1][1] * r[2][2] - r[1][2] * r[2][1]) -
                       r[0][1] * (r[1][0] * r[2][2] - r[1][2] * r[2][0]) +
                       r[0][2] * (r[1][0] * r[2][1] - r[1][1] * r[2][0]);
    salt::Matrix inverse;
    for (int row = 0; row < 3; ++row)
    {
        for (int column = 0; column < 3; ++column)
        {
            // cofactor of (column, row) over the determinant
            const int r1 = (column + 1) % 3;
            const int r2 = (column + 2) % 3;
            const int c1 = (row + 1) % 3;
            const int c2 = (row + 2) % 3;
            inverse(row, column) = static_cast<float>((r[r1][c1] * r[r2][c2] - r[r1][c2] * r[r2][c1]) / det);
        }
    }
    inverse.SetPos(-inverse.Rotate(reference.Pos()));
    return inverse * pose;
}

/** The world model of agent 1 beside the in-process robot, on the field of the scene. */
class WorldModelRobotTest : public RobotSceneFixture
{
protected:
    WorldModelRobotTest()
    {
        wm = InstallWorldModel(*core);
        SetupField(*core, *wm);
    }

    salt::Matrix ScenePose(const std::string& partName) const
    {
        const auto transform =
            std::dynamic_pointer_cast<oxygen::Transform>(core->Get(ScenePath + "AgentAspect1/spacenao/" + partName));
        const auto body = transform ? transform->GetBody() : nullptr;
        EXPECT_TRUE(body) << partName;
        salt::Matrix pose = body ? body->GetRotation() : salt::Matrix();
        if (body)
        {
            pose.SetPos(body->GetPosition());
        }
        return pose;
    }

    /** The "See" of every landmark, exactly, from the camera of a torso at pose with the
     *  head straight; with farEndOnly those of the end at positive x alone, as a robot
     *  at the centre spot sees them, facing the opponents' goal. */
    static std::string SeeLandmarksFrom(const salt::Matrix& torso, bool farEndOnly = false)
    {
        const SyntheticView view{torso * CameraInTorso(0.0f, 0.0f), 6};
        std::string see = "(See";
        for (const ServerLandmark& landmark : ServerLandmarks())
        {
            if (!farEndOnly || landmark.position.x() > 0.0f)
            {
                see += " " + view.Entry(landmark.name, landmark.position);
            }
        }
        return see + ")";
    }

    std::shared_ptr<WorldModel> wm;
};

TEST_F(WorldModelRobotTest, AnchorOffsetsAreTheRobotModelsJointPositions)
{
    wm->SetupJointAnchorMap();
    EXPECT_EQ("", TakeErrors());

    // Every joint turned, each by its own angle, so that both offsets of every
    // record show: the child lies at the parent's pose applied to (anchor - A)
    // plus the child's rotation applied to (B - anchor).
    const char* const joints[] = {"laj1", "raj1", "laj2", "raj2", "laj3", "raj3", "laj4", "raj4", "llj1", "rlj1",
                                  "llj2", "rlj2", "llj3", "rlj3", "llj4", "rlj4", "llj5", "rlj5", "llj6", "rlj6"};
    std::string message = "(time (now 0.02))";
    int angle = 10;
    for (const char* name : joints)
    {
        message += "(HJ (n " + std::string(name) + ") (ax " + std::to_string(angle) + "))";
        angle = angle > 0 ? -angle - 3 : -angle + 3;
    }
    wm->Update(message);

    struct Link
    {
        int parent;
        int child;
        salt::Vector3f anchor;
        /** the positions of the record's parts A and B */
        salt::Vector3f partA;
        salt::Vector3f partB;
    };
    // Parts 8 and 9 are the upper arms in the scene, so the elbow record, which
    // both elbow joints use, runs from the upper arm to the lower arm.
    const Link right[] = {{RPI_BODY, RPI_RSHOULDER, kShoulder, kTorso, kShoulder},
                          {RPI_RSHOULDER, RPI_RUPPERARM, kShoulder, kShoulder, kUpperArm},
                          {RPI_RUPPERARM, RPI_RELBOW, kElbow, kUpperArm, kLowerArm},
                          {RPI_RELBOW, RPI_RLOWERARM, kElbow, kUpperArm, kLowerArm},
                          {RPI_BODY, RPI_RHIP1, kHip, kTorso, kHip},
                          {RPI_RHIP1, RPI_RHIP2, kHip, kHip, kHip},
                          {RPI_RHIP2, RPI_RTHIGH, kHip, kHip, kThigh},
                          {RPI_RTHIGH, RPI_RSHANK, kKnee, kThigh, kShank},
                          {RPI_RSHANK, RPI_RANKLE, kAnkle, kShank, kAnkle},
                          {RPI_RANKLE, RPI_RFOOT, kFootJoint, kAnkle, kFoot}};
    for (const Link& link : right)
    {
        for (const bool left : {false, true})
        {
            // left ids are one below (torso kept) the right ones
            const int parent = left && link.parent != RPI_BODY ? link.parent - 1 : link.parent;
            const int child = left ? link.child - 1 : link.child;
            const auto mirror = [left](const salt::Vector3f& v) { return left ? Left(v) : v; };
            const salt::Matrix parentPose = wm->GetRobotPartMatrix(parent);
            const salt::Matrix childPose = wm->GetRobotPartMatrix(child);
            const salt::Vector3f expected = parentPose.Pos() +
                                            parentPose.Rotate(mirror(link.anchor) - mirror(link.partA)) +
                                            childPose.Rotate(mirror(link.partB) - mirror(link.anchor));
            EXPECT_THAT(childPose.Pos(), VectorNear(expected, 1e-5)) << "part " << child;
        }
    }
}

TEST_F(WorldModelRobotTest, BodyPartPosesFollowTheSimulatedRobot)
{
    wm->SetupJointAnchorMap();
    // in the air, so that no contact strains the joints while they turn; turned
    // and off the centre line, so that the relative poses do not come for free
    ASSERT_TRUE(server->MoveAndRotateAgent(salt::Vector3f(0.0f, -14.0f, 3.0f), 10.0f));

    // The joints whose axes the pose chain shares with the robot: it turns the
    // right hip's first joint about the left one's axis, and the second and
    // third hip joints of both legs about each other's axes, so those stay at 0.
    // Driven for 0.2 s, then held for 0.4 s while the physics engine takes up
    // the slack that moving leaves in the joints; the robot has fallen 1.8 m by then.
    const std::string drive = "(he1 1.0)(lae1 -1.5)(lae2 1.0)(lae3 2.0)(lae4 -1.5)(rae1 1.0)(rae2 -1.5)(rae3 -2.0)"
                              "(rae4 1.5)(lle1 -1.0)(lle4 -2.0)(lle5 1.5)(lle6 -1.0)(rle4 -1.5)(rle5 1.0)(rle6 1.5)";
    const std::string hold = "(he1 0)(lae1 0)(lae2 0)(lae3 0)(lae4 0)(rae1 0)(rae2 0)(rae3 0)"
                             "(rae4 0)(lle1 0)(lle4 0)(lle5 0)(lle6 0)(rle4 0)(rle5 0)(rle6 0)";
    constexpr int kDriveCycles = 10;
    constexpr int kCycles = 30;
    for (int cycle = 0; cycle < kCycles; ++cycle)
    {
        wm->Update(Cycle(cycle == 0 ? drive : cycle == kDriveCycles ? hold : ""));
    }
    EXPECT_EQ("", TakeErrors());
    for (const int joint : {JID_LAJ1, JID_LAJ2, JID_LAJ3, JID_LAJ4, JID_RAJ1, JID_RAJ2, JID_RAJ3, JID_RAJ4, JID_LLJ1,
                            JID_LLJ4, JID_LLJ5, JID_LLJ6, JID_RLJ4, JID_RLJ5, JID_RLJ6})
    {
        EXPECT_GT(std::fabs(wm->GetHJoint(joint).angle), 10.0f) << "joint " << joint << " did not turn";
    }

    // Perception rounds every angle to 0.005 degrees. A rounded angle turns all
    // below it by that much, at most six joints lie between the torso and a
    // part, and no part lies more than 0.3 m from a joint above it.
    constexpr double kRotationTolerance = 6 * 0.005 * kDegToRad;
    constexpr double kPositionTolerance = kRotationTolerance * 0.3;

    const salt::Matrix wmTorso = wm->GetRobotPartMatrix(RPI_BODY);
    const salt::Matrix sceneTorso = ScenePose("body");
    const std::pair<int, const char*> parts[] = {
        {RPI_LSHOULDER, "lshoulder"}, {RPI_RSHOULDER, "rshoulder"}, {RPI_LUPPERARM, "lupperarm"},
        {RPI_RUPPERARM, "rupperarm"}, {RPI_LELBOW, "lelbow"},       {RPI_RELBOW, "relbow"},
        {RPI_LLOWERARM, "llowerarm"}, {RPI_RLOWERARM, "rlowerarm"}, {RPI_LHIP1, "lhip1"},
        {RPI_RHIP1, "rhip1"},         {RPI_LHIP2, "lhip2"},         {RPI_RHIP2, "rhip2"},
        {RPI_LTHIGH, "lthigh"},       {RPI_RTHIGH, "rthigh"},       {RPI_LSHANK, "lshank"},
        {RPI_RSHANK, "rshank"},       {RPI_LANKLE, "lankle"},       {RPI_RANKLE, "rankle"},
        {RPI_LFOOT, "lfoot"},         {RPI_RFOOT, "rfoot"}};
    for (const auto& [id, name] : parts)
    {
        const salt::Matrix expected = Relative(sceneTorso, ScenePose(name));
        const salt::Matrix actual = Relative(wmTorso, wm->GetRobotPartMatrix(id));
        EXPECT_LE(RotationDifference(expected, actual), kRotationTolerance) << name;
        // The elbow record, which both elbow joints use, holds the step from the
        // upper arm to the lower arm: the elbow part lands where the lower arm
        // would be, and the lower arm as far again beyond it.
        if (id < RPI_LELBOW || id > RPI_RLOWERARM)
        {
            EXPECT_THAT(actual.Pos(), VectorNear(expected.Pos(), kPositionTolerance)) << name;
        }
    }
}

TEST_F(WorldModelRobotTest, TorsoAndBallAreWhereTheSimulationHasThemWithTheHeadTurned)
{
    // the camera sits in the head: seen from there, the landmarks give the head's pose,
    // and the torso lies below the neck joints, which the robot turns and tilts
    wm->SetupJointAnchorMap();
    auto vision = std::dynamic_pointer_cast<oxygen::VisionPerceptor>(
        core->Get(ScenePath + "AgentAspect1/spacenao/head/vision"));
    ASSERT_TRUE(vision);
    vision->SetViewCones(360.0f, 360.0f);
    ASSERT_TRUE(server->MoveAndRotateAgent(salt::Vector3f(-5.0f, 2.0f, 0.39f), -70.0f));
    Ball()->SetPosition(salt::Vector3f(-3.5f, 2.5f, 0.042f));

    constexpr int kTurnCycles = 12;
    for (int cycle = 0; cycle < 3 * kTurnCycles; ++cycle)
    {
        const std::string perception =
            Cycle(cycle == 0 ? "(he1 1.5)(he2 0.6)" : cycle == kTurnCycles ? "(he1 0)(he2 0)" : "");
        wm->Update(perception);
        if (cycle < 2 * kTurnCycles || perception.find("(See ") == std::string::npos)
        {
            continue;
        }
        SCOPED_TRACE(cycle);
        ASSERT_GT(wm->GetHJoint(JID_HJ1).angle, 15.0f);
        ASSERT_GT(wm->GetHJoint(JID_HJ2).angle, 5.0f);
        const salt::Matrix torso = ScenePose("body");
        EXPECT_LE(RotationDifference(torso, wm->GetRobotPartMatrix(RPI_BODY)), 0.01);
        EXPECT_THAT(wm->GetRobotPartPos(RPI_BODY), VectorNear(torso.Pos(), 0.01));
        EXPECT_THAT(wm->GetBallPos(0), VectorNear(Ball()->GetPosition(), 0.01));
    }
    EXPECT_EQ("", TakeErrors());
}

// Landmarks far away tell the torso's height only to a tenth of a metre; a foot
// that stands on its sole tells it to millimetres, and after a hop off both feet
// the legs' height holds for a moment. Only the height changes: the position in
// the plane and the rotation stay as the landmarks give them.
TEST_F(WorldModelRobotTest, TorsoHeightComesFromTheFootThatStandsOnItsSole)
{
    wm->SetupJointAnchorMap();
    // the landmarks place the upright torso 0.5 m up; on straight legs its centre
    // stands 0.385 m above the soles
    constexpr float kLandmarkHeight = 0.5f;
    constexpr float kStraightLegHeight = 0.385f;
    const salt::Matrix torso = PoseOf(salt::Vector3f(3.0f, -2.0f, kLandmarkHeight), 30.0f);
    const std::string see = SeeLandmarksFrom(torso);
    const std::string straightLegs = "(HJ (n llj3) (ax 0))(HJ (n llj4) (ax 0))";
    // the left foot drawn up, centimetres above where the straight leg puts it
    const std::string leftFootUp = "(HJ (n llj3) (ax 60))(HJ (n llj4) (ax -100))";
    const std::string sole = "(c 0.01 -0.02 -0.01)";
    const std::string standing = "(FRP (n lf) " + sole + " (f 0 0 22.6))(FRP (n rf) " + sole + " (f 0 0 22.6))";

    struct Step
    {
        const char* name;
        std::string body;
        float height;
        /** cycles with this body */
        int cycles;
    };
    // in this order: a foot that stood keeps the legs' height for five cycles
    const Step steps[] = {
        {"no foot touches", straightLegs, kLandmarkHeight, 1},
        {"a light touch", straightLegs + "(FRP (n lf) " + sole + " (f 0 0 5))", kLandmarkHeight, 1},
        {"the ball against the swinging foot", straightLegs + "(FRP (n rf) (c 0 0.08 -0.02) (f 0 -10 30))",
         kLandmarkHeight, 1},
        {"standing on both feet", straightLegs + standing, kStraightLegHeight, 1},
        {"a hop off both feet", leftFootUp, kStraightLegHeight, 5},
        {"off its feet for longer", leftFootUp, kLandmarkHeight, 1},
        {"the foot pressed harder, on the straight leg",
         leftFootUp + "(FRP (n lf) " + sole + " (f 0 0 12))(FRP (n rf) " + sole + " (f 0 0 30))",
         kStraightLegHeight, 1},
    };
    double time = 0.0;
    for (const Step& step : steps)
    {
        SCOPED_TRACE(step.name);
        for (int cycle = 0; cycle < step.cycles; ++cycle)
        {
            time += 0.02;
            wm->Update("(time (now " + std::to_string(time) + "))" + step.body + see);
        }
        const salt::Matrix pose = wm->GetRobotPartMatrix(RPI_BODY);
        EXPECT_NEAR(step.height, pose.Pos().z(), 1e-3);
        EXPECT_NEAR(torso.Pos().x(), pose.Pos().x(), 1e-3);
        EXPECT_NEAR(torso.Pos().y(), pose.Pos().y(), 1e-3);
        EXPECT_LE(RotationDifference(torso, pose), 1e-3);
    }
    EXPECT_EQ("", TakeErrors());
}
// A robot walking with no landmark in view is pushed over and gets up again. Its
// legs tell where it goes while a planted foot carries it, and the pace of its
// last step carries on between steps, for a few cycles after it only: a foot that
// touches the ground now and then while the robot gets up is no step, so the
// believed position stays where the fall left it.
TEST_F(WorldModelRobotTest, ThePaceCarriesOnBetweenStepsButNotIntoAGetUp)
{
    wm->SetupJointAnchorMap();
    const std::string see = SeeLandmarksFrom(PoseOf(salt::Vector3f(3.0f, -2.0f, 0.385f), 30.0f));
    const std::string sole = "(c 0.01 -0.02 -0.01)";
    const std::string leftStands = "(FRP (n lf) " + sole + " (f 0 0 22.6))";
    const std::string bothStand = leftStands + "(FRP (n rf) " + sole + " (f 0 0 22.6))";
    const auto legs = [](float hipPitch) {
        return "(HJ (n llj3) (ax " + std::to_string(hipPitch) + "))(HJ (n llj4) (ax 0))";
    };
    const auto gyro = [](float pitchRate) { return "(GYR (n torso) (rt " + std::to_string(pitchRate) + " 0 0))"; };
    double time = 0.0;
    const auto cycle = [&](const std::string& body) {
        time += 0.02;
        wm->Update("(time (now " + std::to_string(time) + "))" + body);
    };
    cycle(legs(0.0f) + bothStand + gyro(0.0f) + see);
    cycle(legs(0.0f) + bothStand);

    // blind steps on the planted left foot: the leg swinging back moves the torso on
    salt::Vector2f lastStep;
    for (int step = 1; step <= 10; ++step)
    {
        lastStep = wm->GetMyPos();
        cycle(legs(3.0f * static_cast<float>(step)) + leftStands);
    }
    ASSERT_EQ(WorldModel::PoseSource::Legs, wm->GetPoseSource());
    const salt::Vector2f pace = wm->GetMyPos() - lastStep;
    ASSERT_GT(pace.Length(), 0.01f) << "the steps did not move the belief";
    // between two steps, two cycles off its feet: the pace carries on
    const salt::Vector2f stepped = wm->GetMyPos();
    cycle(legs(30.0f));
    cycle(legs(30.0f));
    EXPECT_THAT(wm->GetMyPos(), VectorNear(stepped + pace * 2.0f, 1e-4)) << "between steps";

    // pushed over: half a second falling forward off its feet, a second lying
    for (int i = 0; i < 25; ++i)
    {
        cycle(legs(30.0f) + gyro(180.0f));
    }
    for (int i = 0; i < 50; ++i)
    {
        cycle(legs(30.0f) + gyro(0.0f));
    }
    const salt::Vector2f fallen = wm->GetMyPos();
    // getting up, half a second: a foot touches the ground every fourth cycle
    for (int i = 0; i < 25; ++i)
    {
        cycle(legs(30.0f) + gyro(-180.0f) + (i % 4 == 0 ? leftStands : ""));
    }
    // and stands again, on both feet
    for (int i = 0; i < 5; ++i)
    {
        cycle(legs(30.0f) + gyro(0.0f) + bothStand);
    }
    const salt::Vector2f drift = wm->GetMyPos() - fallen;
    EXPECT_LT(drift.Length(), 0.1f * pace.Length())
        << "drifted " << drift.x() << ", " << drift.y() << " at a pace of " << pace.Length() << " m a cycle";
    EXPECT_EQ("", TakeErrors());
}

/** Upright on straight legs at the own goal line, the centre 0.385 m above the
 *  soles, facing the opponents' goal (+x). */
const salt::Matrix kStandingTorso = PoseOf(salt::Vector3f(-14.7f, 0.05f, 0.385f), -90.0f);
/** 0.15 m ahead of that torso and 0.06 m to its right, in front of the right foot,
 *  below the camera's view. */
const salt::Vector3f kBallAtFoot(-14.55f, -0.01f, 0.042f);

/** A robot whose feet stand on their soles or not, cycle by cycle; the visions show
 *  the landmarks as if from a pose that the test gives, and the ball, when seen, at
 *  kBallAtFoot from kStandingTorso, where the robot stands. */
class StandingRobotTest : public WorldModelRobotTest
{
protected:
    void SetUp() override
    {
        WorldModelRobotTest::SetUp();
        wm->SetupJointAnchorMap();
    }

    /** One cycle with the feet standing or not, and, when seenFrom is given, a
     *  vision of the landmarks as if from there, with the ball if ballSeen. */
    void Step(bool standing, const salt::Matrix* seenFrom = nullptr, bool ballSeen = false)
    {
        mTime += 0.02;
        std::string message = "(time (now " + std::to_string(mTime) + "))";
        if (standing)
        {
            const std::string sole = "(c 0.01 -0.02 -0.01)";
            message += "(FRP (n lf) " + sole + " (f 0 0 22.6))(FRP (n rf) " + sole + " (f 0 0 22.6))";
        }
        if (seenFrom != nullptr)
        {
            std::string see = SeeLandmarksFrom(*seenFrom, mFarEndOnly);
            if (ballSeen)
            {
                // the ball as the camera sees it from where the robot really stands
                const SyntheticView view{kStandingTorso * CameraInTorso(0.0f, 0.0f), 6};
                see.insert(see.size() - 1, " " + view.Entry("B", kBallAtFoot));
            }
            message += see;
        }
        wm->Update(message);
    }

    double mTime = 0.0;
    /** The visions show only the landmarks of the far end, which a landmark fit places. */
    bool mFarEndOnly = false;
};

/** The robot standing at kStandingTorso with the ball at kBallAtFoot: it sees the
 *  ball once, then only landmarks. */
class UnseenBallTest : public StandingRobotTest
{
protected:
    /** The ball in the frame of the torso that the world model believes in. */
    salt::Vector3f BallFromTorso()
    {
        const salt::Matrix torso = wm->GetRobotPartMatrix(RPI_BODY);
        return torso.InverseRotate(wm->GetBallPos(0) - torso.Pos());
    }
};

/** Where the landmarks put the robot that stands at torso: moved in the plane and
 *  turned (degrees). */
salt::Matrix Misplaced(const salt::Matrix& torso, float dx, float dy, float turnDeg)
{
    salt::Matrix pose = salt::Matrix::RotationZ(static_cast<float>(turnDeg * kDegToRad)) * torso;
    pose.SetPos(torso.Pos() + salt::Vector3f(dx, dy, 0.0f));
    return pose;
}

// Each vision places the robot anew, a few centimetres off: the ball it no longer
// sees keeps its place relative to the robot, which has not moved, also after a
// stumble in which no foot stood on its sole.
TEST_F(UnseenBallTest, LandmarksThatMisplaceTheRobotDoNotMoveTheBallAgainstIt)
{
    Step(true, &kStandingTorso, true);
    const salt::Vector3f seen = BallFromTorso();
    ASSERT_NEAR(0.06f, seen.x(), 0.002f);
    ASSERT_NEAR(0.15f, seen.y(), 0.002f);
    struct Sighting
    {
        salt::Matrix placed;
        bool onFeet;
    };
    const Sighting sightings[] = {{Misplaced(kStandingTorso, 0.0f, 0.07f, 0.0f), true},
                                  {Misplaced(kStandingTorso, 0.03f, -0.06f, 1.5f), true},
                                  {Misplaced(kStandingTorso, -0.02f, 0.09f, -1.0f), true},
                                  {Misplaced(kStandingTorso, 0.01f, -0.1f, 0.5f), false}};
    for (const Sighting& sighting : sightings)
    {
        // longer off its feet than the pace between steps lasts
        for (int cycle = 0; cycle < 6; ++cycle)
        {
            Step(sighting.onFeet);
        }
        Step(sighting.onFeet, &sighting.placed);
        SCOPED_TRACE("placed at y " + std::to_string(sighting.placed.Pos().y()) +
                     (sighting.onFeet ? ", on its feet" : ", off its feet"));
        ASSERT_NEAR(sighting.placed.Pos().y(), wm->GetRobotPartPos(RPI_BODY).y(), 0.002f)
            << "the landmarks place the robot";
        EXPECT_THAT(BallFromTorso(), VectorNear(seen, 0.003));
    }
    EXPECT_EQ("", TakeErrors());
}

// A pose that moves or turns further than the landmarks' noise, or one of a robot that
// falls, lies or gets up, is the robot moved by other means (a beam, the referee, a
// fall): the ball it does not see stays where it lay.
TEST_F(UnseenBallTest, RobotMovedByOtherMeansLeavesTheBallWhereItLay)
{
    struct Case
    {
        const char* name;
        salt::Matrix placed;
        bool onFeet;
    };
    const Case cases[] = {
        {"moved 2 m on its feet", Misplaced(kStandingTorso, 2.0f, 0.0f, 0.0f), true},
        {"beamed onto its place, turned 8 degrees", Misplaced(kStandingTorso, 0.02f, 0.0f, 8.0f), true},
        {"falling forward, 45 degrees, 0.07 m aside", PoseOf(salt::Vector3f(-14.7f, 0.12f, 0.33f), -90.0f, 45.0f),
         false},
        {"lying face down, 0.07 m aside", PoseOf(salt::Vector3f(-14.7f, 0.12f, 0.1f), -90.0f, 80.0f), false},
        {"getting up, upright but 0.2 m high, 0.07 m aside", PoseOf(salt::Vector3f(-14.7f, 0.12f, 0.2f), -90.0f),
         false}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        Step(true, &kStandingTorso, true);
        const salt::Vector3f lay = wm->GetBallPos(0);
        for (int cycle = 0; cycle < 6; ++cycle)
        {
            Step(c.onFeet);
        }
        Step(c.onFeet, &c.placed);
        ASSERT_NEAR(c.placed.Pos().x(), wm->GetRobotPartPos(RPI_BODY).x(), 0.002f);
        ASSERT_NEAR(c.placed.Pos().y(), wm->GetRobotPartPos(RPI_BODY).y(), 0.002f);
        EXPECT_THAT(wm->GetBallPos(0), VectorNear(lay, 1e-4));
    }
    EXPECT_EQ("", TakeErrors());
}

/** Behind the ball on the centre spot, facing the opponents' goal: the landmarks of
 *  that end alone are in view, all some 15 m ahead. */
const salt::Matrix kBehindCentreSpot = PoseOf(salt::Vector3f(-0.18f, 0.0f, 0.385f), -90.0f);

/** The robot standing behind the centre spot, the landmarks of the far end in view. */
class SteadyPoseTest : public StandingRobotTest
{
protected:
    void SetUp() override
    {
        StandingRobotTest::SetUp();
        mFarEndOnly = true;
        Step(true, &kBehindCentreSpot);
        Step(true);
        Step(true);
    }

    /** Two cycles standing without vision, then a vision as if from seenFrom. */
    void NextVision(const salt::Matrix& seenFrom, bool standing = true)
    {
        Step(standing);
        Step(standing);
        Step(standing, &seenFrom);
    }

    /** The believed position's distance from where the robot stands. */
    float Off(const salt::Matrix& truth) const
    {
        return (XYOf(wm->GetRobotPartPos(RPI_BODY)) - XYOf(truth.Pos())).Length();
    }
};

// The robot stands still; each vision places it anew, up to 0.07 m off to either
// side, as the league's noise does with every landmark 15 m ahead. The believed
// position scatters far less: a ball between its feet stays on one side of it.
TEST_F(SteadyPoseTest, StandingStillTheLandmarksNoiseAveragesOut)
{
    ASSERT_LT(Off(kBehindCentreSpot), 0.002f) << "the first vision places the robot";
    const float scatter[][2] = {{0.03f, 0.07f},  {-0.02f, -0.06f}, {0.01f, 0.05f},  {-0.03f, -0.07f},
                                {0.02f, 0.04f},  {-0.01f, -0.05f}, {0.03f, 0.06f},  {-0.02f, -0.04f},
                                {0.01f, 0.07f},  {-0.03f, -0.06f}, {0.02f, 0.05f},  {-0.01f, -0.07f}};
    for (const auto& off : scatter)
    {
        NextVision(Misplaced(kBehindCentreSpot, off[0], off[1], 0.0f));
        ASSERT_EQ(WorldModel::PoseSource::LandmarkFit, wm->GetPoseSource());
        EXPECT_LT(Off(kBehindCentreSpot), 0.035f) << "seen " << off[0] << ", " << off[1] << " off";
    }
    EXPECT_EQ("", TakeErrors());
}

struct MovedCase
{
    const char* name;
    /** Where the robot stands after the move, which the next vision shows. */
    salt::Matrix moved;
    /** Cycles without a foot on the ground before the vision: longer than the pace between steps lasts. */
    int offFeet;
    /** How far (m) from there the first vision may leave the belief. */
    float atOnce;
};

std::ostream& operator<<(std::ostream& out, const MovedCase& c)
{
    return out << c.name;
}

class MovedRobotTest : public SteadyPoseTest, public ::testing::WithParamInterface<MovedCase>
{
};

// A vision that puts the robot further away than the landmarks' noise reaches is the
// robot moved by other means: the referee moved it out of the centre circle, or a
// beam; one whose feet have not stood for a while moved further than its legs tell.
// The believed position follows at once, all but a share of the noise's reach.
TEST_P(MovedRobotTest, IsPlacedThereAtOnce)
{
    const MovedCase& c = GetParam();
    for (int cycle = 0; cycle < c.offFeet; ++cycle)
    {
        Step(false);
    }
    NextVision(c.moved, c.offFeet == 0);
    EXPECT_LT(Off(c.moved), c.atOnce);
    for (int vision = 0; vision < 10; ++vision)
    {
        NextVision(c.moved);
    }
    EXPECT_LT(Off(c.moved), 0.01f) << "and then the rest of the way";
    EXPECT_EQ("", TakeErrors());
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MovedRobotTest,
    ::testing::Values(MovedCase{"MovedBackByTheReferee", Misplaced(kBehindCentreSpot, -0.45f, 0.0f, 0.0f), 0, 0.12f},
                      MovedCase{"BeamedBack", Misplaced(kBehindCentreSpot, -2.0f, 0.0f, 0.0f), 0, 0.002f},
                      MovedCase{"OffItsFeetAside", Misplaced(kBehindCentreSpot, 0.0f, 0.07f, 0.0f), 6, 0.002f}),
    [](const auto& info) { return std::string(info.param.name); });
} // namespace
