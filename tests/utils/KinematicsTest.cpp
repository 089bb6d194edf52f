/*
 * Tests the Kinematics node: its link table for two six-joint legs hanging from a torso, forward
 * kinematics from joint angles, routes and Jacobians along a leg, the pose error, and both the
 * closed-form and the full leg inverse kinematics with their failure cases. Each fixture test gets
 * a fresh node from LoggedNodeTest, whose core writes logged errors into mErrors, so tests check
 * both results and the exact messages. FootPoseFor builds target foot poses by running forward
 * kinematics on a separate Kinematics object, so inverse kinematics can be checked by a round trip
 * back to the angles that made the pose.
 */
#include "utils/Kinematics.h"

#include "LoggedNodeTest.h"
#include "support/SaltMatchers.h"
#include "utils/MathUtils.h"
#include "zeitgeist/Core.h"
#include "zeitgeist/LogServer.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

using salt::Matrix;
using salt::Vector3f;

namespace
{

// The leg's six joints follow this index in order: 2 to 7 for the left leg, 8 to 13 for the right,
// as the link table shows.
int FirstLink(bool left)
{
    return left ? Kinematics::LHIP_1 : Kinematics::RHIP_1;
}

int FootLink(bool left)
{
    return left ? Kinematics::LFOOT : Kinematics::RFOOT;
}

// The pose of the centre of the foot body when the leg has the given angles and the torso
// the given pose: the pose that the inverse kinematics is asked to reach.
Matrix FootPoseFor(const Matrix& torso, const float angles[6], bool left)
{
    // A separate model keeps the fixture node's angles untouched; it starts from the set-up pose,
    // with its torso at (0, 0, 0.385).
    Kinematics model;
    for (int i = 0; i < 6; ++i)
    {
        model.SetJointAngle(FirstLink(left) + i, angles[i]);
    }
    model.ForwardKinematics(Kinematics::TORSO);
    const Kinematics::Link& foot = model.GetLink(FootLink(left));
    Matrix pose = foot.worldRot;
    // World rotations built with Rodrigues hold a zero in this corner, as the set-up test shows,
    // so it is set to 1 to make the pose a proper homogeneous transform before it enters products.
    pose(3, 3) = 1.0f;
    // The foot link's position is its joint point; taking away the rotated foot anchor gives the
    // foot centre. At set-up the left foot link is at (-0.055, -0.005, 0.05) and the anchor is (0,
    // -0.03, 0.035), giving (-0.055, 0.025, 0.015), the standing foot used by later tests.
    pose.SetPos(foot.worldPos - foot.worldRot.Rotate(model.GetFootAnchor()));
    // the model's torso stands at its set-up pose; carry the foot along to the wanted one
    return torso * Matrix::Translation(-model.GetLink(Kinematics::TORSO).worldPos) * pose;
}

// A kinematics node inside a core whose log keeps the error messages.
class KinematicsTest : public LoggedNodeTest<Kinematics>
{
protected:
    // mNode is created anew by the fixture's SetUp for every test, so angle changes never leak
    // between tests.
    Kinematics& K() { return *mNode; }
};

// Matches the node's torso after set-up, so targets built from it agree with the set-up legs.
const Matrix kStandingTorso = Matrix::Translation(Vector3f(0, 0, 0.385f));

} // namespace

// --- the link table ---

TEST_F(KinematicsTest, LinkTableAfterSetUp)
{
    struct Row
    {
        int index;
        const char* name;
        int mother;
        int child;
        int sister;
        Vector3f axis;
        Vector3f anchor;
        Vector3f relPos;
    };
    // Indices run 1 to 13 with 0 meaning no link: mother is the parent, child the first child and
    // sister the next link with the same mother, so LHIP_1 names RHIP_1 as its sister. The first
    // hip joints turn about 45-degree axes, the thigh, shank and ankle joints about x, and the
    // second hip and foot joints about y.
    const Row rows[] = {
        {1, "TORSO", 0, 2, 0, Vector3f(0, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
        {2, "LHIP_1", 1, 3, 8, Vector3f(-0.7071f, 0, -0.7071f), Vector3f(0, 0, 0), Vector3f(-0.055f, -0.01f, -0.115f)},
        {3, "LHIP_2", 2, 4, 0, Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
        {4, "LTHIGH", 3, 5, 0, Vector3f(1, 0, 0), Vector3f(0, -0.01f, 0.04f), Vector3f(0, 0, 0)},
        {5, "LSHANK", 4, 6, 0, Vector3f(1, 0, 0), Vector3f(0, -0.01f, 0.045f), Vector3f(0, 0.005f, -0.12f)},
        {6, "LANKLE", 5, 7, 0, Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, -0.1f)},
        {7, "LFOOT", 6, 0, 0, Vector3f(0, 1, 0), Vector3f(0, -0.03f, 0.035f), Vector3f(0, 0, 0)},
        {8, "RHIP_1", 1, 9, 0, Vector3f(-0.7071f, 0, 0.7071f), Vector3f(0, 0, 0), Vector3f(0.055f, -0.01f, -0.115f)},
        {9, "RHIP_2", 8, 10, 0, Vector3f(0, 1, 0), Vector3f(0, 0, 0), Vector3f(0, 0, 0)},
        {10, "RTHIGH", 9, 11, 0, Vector3f(1, 0, 0), Vector3f(0, -0.01f, 0.04f), Vector3f(0, 0, 0)},
        {11, "RSHANK", 10, 12, 0, Vector3f(1, 0, 0), Vector3f(0, -0.01f, 0.045f), Vector3f(0, 0.005f, -0.12f)},
        {12, "RANKLE", 11, 13, 0, Vector3f(1, 0, 0), Vector3f(0, 0, 0), Vector3f(0, 0, -0.1f)},
        {13, "RFOOT", 12, 0, 0, Vector3f(0, 1, 0), Vector3f(0, -0.03f, 0.035f), Vector3f(0, 0, 0)},
    };
    for (const Row& row : rows)
    {
        SCOPED_TRACE(row.name);
        const Kinematics::Link& link = K().GetLink(row.index);
        EXPECT_EQ(link.name, row.name);
        EXPECT_EQ(link.mother, row.mother);
        EXPECT_EQ(link.child, row.child);
        EXPECT_EQ(link.sister, row.sister);
        EXPECT_THAT(link.jointAxis, VectorNear(row.axis, 1e-7f));
        EXPECT_THAT(link.anchor, VectorNear(row.anchor, 1e-7f));
        EXPECT_THAT(link.relPos, VectorNear(row.relPos, 1e-7f));
        // Every joint starts at angle zero, which the posed-table test relies on.
        EXPECT_EQ(link.jointAngle, 0.0f);
    }
}

TEST_F(KinematicsTest, PosedTableAndDerivedValuesAfterSetUp)
{
    EXPECT_THAT(K().GetLink(Kinematics::TORSO).worldPos, VectorNear(Vector3f(0, 0, 0.385f), 1e-7f));
    // World positions sum the relPos values down the chain: the thigh joint sits at 0.385 - 0.115
    // = 0.27, and the ankle at 0.27 - 0.12 - 0.1 = 0.05, pushed 0.005 forward by the shank's
    // offset. LFOOT has zero relPos, so it shares the ankle's point.
    EXPECT_THAT(K().GetLink(Kinematics::LTHIGH).worldPos, VectorNear(Vector3f(-0.055f, -0.01f, 0.27f), 1e-6f));
    EXPECT_THAT(K().GetLink(Kinematics::LANKLE).worldPos, VectorNear(Vector3f(-0.055f, -0.005f, 0.05f), 1e-6f));
    EXPECT_THAT(K().GetLink(Kinematics::LFOOT).worldPos, VectorNear(Vector3f(-0.055f, -0.005f, 0.05f), 1e-6f));
    EXPECT_THAT(K().GetLink(Kinematics::RANKLE).worldPos, VectorNear(Vector3f(0.055f, -0.005f, 0.05f), 1e-6f));
    // The thigh length is the length of the shank's relPos, sqrt(0.12² + 0.005²) ≈ 0.120104, and
    // the shank length that of the ankle's relPos, 0.1.
    EXPECT_NEAR(K().GetThighLength(), 0.120104f, 1e-6f);
    EXPECT_NEAR(K().GetShankLength(), 0.1f, 1e-6f);
    EXPECT_THAT(K().GetLeftHipOffset(), VectorNear(Vector3f(-0.055f, -0.01f, -0.115f), 1e-6f));
    EXPECT_THAT(K().GetRightHipOffset(), VectorNear(Vector3f(0.055f, -0.01f, -0.115f), 1e-6f));
    EXPECT_THAT(K().GetFootAnchor(), VectorNear(Vector3f(0, -0.03f, 0.035f), 1e-7f));

    // Each leg rotation is the identity at zero angles but keeps a zero at (3, 3), so these
    // matrices cannot serve directly as homogeneous transforms.
    for (int j = Kinematics::LHIP_1; j <= Kinematics::RFOOT; ++j)
    {
        const Matrix& rot = K().GetLink(j).worldRot;
        EXPECT_TRUE(IsIdentityRotation(rot)) << K().GetLink(j).name;
        EXPECT_EQ(rot(3, 3), 0.0f) << "a product with Rodrigues has a zero fourth row";
    }
}

TEST_F(KinematicsTest, ForwardKinematicsFromNoLinkChangesNothing)
{
    K().SetJointAngle(Kinematics::LSHANK, -1.0f);
    // Starting from link 0 updates nothing: the ankle stays at its set-up place although the knee
    // angle changed, so new angles only show after posing from TORSO.
    K().ForwardKinematics(0);
    EXPECT_THAT(K().GetLink(Kinematics::LANKLE).worldPos, VectorNear(Vector3f(-0.055f, -0.005f, 0.05f), 1e-6f));
}

TEST_F(KinematicsTest, BentKneePutsTheAnkleBehindTheKnee)
{
    // A turn of -pi / 2 about x carries the ankle's relPos (0, 0, -0.1) to (0, -0.1, 0), so the
    // ankle ends 0.1 behind the knee at the knee's height.
    K().SetJointAngle(Kinematics::LSHANK, -kPi / 2);
    K().ForwardKinematics(Kinematics::TORSO);
    const Vector3f knee = K().GetLink(Kinematics::LSHANK).worldPos;
    EXPECT_THAT(K().GetLink(Kinematics::LANKLE).worldPos, VectorNear(knee + Vector3f(0, -0.1f, 0), 1e-6f));
    // the other leg is untouched
    EXPECT_THAT(K().GetLink(Kinematics::RANKLE).worldPos, VectorNear(Vector3f(0.055f, -0.005f, 0.05f), 1e-6f));
}

TEST_F(KinematicsTest, RoutesRunFromTheHipToTheFoot)
{
    // A route starts at the leg's first hip joint and ends with the asked link. The torso and link
    // 0 have no route and throw invalid_argument; an empty route makes CalcJacobian throw
    // out_of_range.
    EXPECT_EQ(K().FindRoute(Kinematics::RFOOT), (std::vector<int>{8, 9, 10, 11, 12, 13}));
    EXPECT_EQ(K().FindRoute(Kinematics::LFOOT), (std::vector<int>{2, 3, 4, 5, 6, 7}));
    EXPECT_EQ(K().FindRoute(Kinematics::LHIP_1), (std::vector<int>{2}));
    EXPECT_THROW(K().FindRoute(Kinematics::TORSO), std::invalid_argument);
    EXPECT_THROW(K().FindRoute(0), std::invalid_argument);

    std::vector<float> jacobian;
    EXPECT_THROW(K().CalcJacobian(jacobian, {}), std::out_of_range);
}

// --- Jacobian and pose error ---

TEST_F(KinematicsTest, JacobianMatchesFiniteDifferences)
{
    const float angles[] = {-0.2f, 0.1f, 0.5f, -0.9f, 0.3f, -0.1f};
    for (int i = 0; i < 6; ++i)
    {
        K().SetJointAngle(Kinematics::RHIP_1 + i, angles[i]);
    }
    K().ForwardKinematics(Kinematics::TORSO);
    const std::vector<int> route = K().FindRoute(Kinematics::RFOOT);
    std::vector<float> jacobian;
    K().CalcJacobian(jacobian, route);
    // The Jacobian is row-major with 6 rows and one column per route joint: rows 0 to 2 hold the
    // foot's linear velocity per unit joint speed, rows 3 to 5 the joint's world axis, so entry
    // (row, i) sits at row * 6 + i here.
    ASSERT_EQ(jacobian.size(), 36u);
    const Vector3f base = K().GetLink(Kinematics::RFOOT).worldPos;

    // Forward differences with step 1e-3 carry an error of order h, hence the 2e-3 tolerance; each
    // angle is put back before the next column so columns stay independent.
    const float h = 1e-3f;
    for (int i = 0; i < 6; ++i)
    {
        K().SetJointAngle(route[i], angles[i] + h);
        K().ForwardKinematics(Kinematics::TORSO);
        const Vector3f velocity = (K().GetLink(Kinematics::RFOOT).worldPos - base) / h;
        K().SetJointAngle(route[i], angles[i]);
        for (int row = 0; row < 3; ++row)
        {
            EXPECT_NEAR(jacobian[row * 6 + i], velocity[row], 2e-3f) << "column " << i << " row " << row;
        }
        // the angular rows are the world axis of the joint: unit length
        const Vector3f axis(jacobian[3 * 6 + i], jacobian[4 * 6 + i], jacobian[5 * 6 + i]);
        EXPECT_NEAR(axis.Length(), 1.0f, 1e-4f);
    }
}

TEST_F(KinematicsTest, PoseErrorOfEqualAndShiftedPoses)
{
    Matrix current = Matrix::RotationZ(0.7f) * Matrix::RotationX(0.2f);
    current.SetPos(Vector3f(0.1f, 0.2f, 0.3f));
    float err[6];
    // CalcVWerr(err, target, current) writes six numbers: the position difference target minus
    // current, as the shifted case shows with 0.01 in x, then the rotation between the two poses
    // in world coordinates.
    Kinematics::CalcVWerr(err, current, current);
    for (const float e : err)
    {
        EXPECT_NEAR(e, 0.0f, 1e-7f);
    }

    Matrix shifted = current;
    shifted.SetPos(current.Pos() + Vector3f(0.01f, 0, 0));
    Kinematics::CalcVWerr(err, shifted, current);
    const float expected[] = {0.01f, 0, 0, 0, 0, 0};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(err[i], expected[i], 1e-6f) << i;
    }
}

TEST_F(KinematicsTest, PoseErrorOfATurnIsInTheWorldFrame)
{
    Matrix current = Matrix::RotationY(0.9f);
    for (const float angle : {0.1f, -1.5f, 3.1f, kPi})
    {
        SCOPED_TRACE(angle);
        // The target turns about the current pose's own z axis, so the error must be that axis in
        // world coordinates times the angle. At pi the turn is a half turn whose axis has no sign,
        // so either sign of the expected vector is accepted.
        const Matrix target = current * Matrix::RotationZ(angle);
        float err[6];
        Kinematics::CalcVWerr(err, target, current);
        // turn about the local z axis, which the current pose carries to its third column
        const Vector3f expected = current.Column(2) * angle;
        const Vector3f rotationError(err[3], err[4], err[5]);
        const bool sameSign = rotationError.Dot(expected) > 0;
        EXPECT_THAT(rotationError, VectorNear(sameSign ? expected : -expected, 1e-3f));
    }
}

TEST_F(KinematicsTest, FootJacobianStepMovesTheFootAsAsked)
{
    const float angles[] = {0.0f, 0.05f, 0.4f, -0.8f, 0.4f, -0.05f};
    for (int i = 0; i < 6; ++i)
    {
        K().SetJointAngle(Kinematics::LHIP_1 + i, angles[i]);
    }
    K().ForwardKinematics(Kinematics::TORSO);
    const Vector3f start = K().GetLink(Kinematics::LFOOT).worldPos;

    const Vector3f footVel(0.02f, 0.1f, 0.05f);
    const Vector3f torsoVel(0, 0.1f, 0);
    float dq[6] = {};
    // FootJacobianStep writes into dq the joint speeds for the asked torso and foot velocities,
    // with the second and fourth arguments zero here; the last argument picks the left leg.
    K().FootJacobianStep(torsoVel, Vector3f(), footVel, Vector3f(), dq, true);

    // Moving every joint by dq * dt for a short dt and posing again gives the foot's velocity by
    // dividing its shift by dt, to first order.
    const float dt = 1e-3f;
    for (int i = 0; i < 6; ++i)
    {
        K().SetJointAngle(Kinematics::LHIP_1 + i, angles[i] + dq[i] * dt);
    }
    K().ForwardKinematics(Kinematics::TORSO);
    // relative to the (fixed) torso the foot moves with footVel - torsoVel
    EXPECT_THAT((K().GetLink(Kinematics::LFOOT).worldPos - start) / dt, VectorNear(footVel - torsoVel, 1e-3f));
}

// --- closed-form inverse kinematics ---

TEST_F(KinematicsTest, ClosedFormOfTheStandingPose)
{
    // LegIKAnalytic takes the hip joint pose (torso rotation at the hip offset) and the ankle pose
    // (foot rotation at the foot anchor), so both are built by hand from the standing foot centre.
    const Matrix foot = Matrix::Translation(Vector3f(-0.055f, 0.025f, 0.015f));
    Matrix hip = kStandingTorso;
    hip.SetPos(kStandingTorso.Transform(K().GetLeftHipOffset()));
    Matrix ankle = foot;
    ankle.SetPos(foot.Transform(K().GetFootAnchor()));
    float angles[6];
    ASSERT_TRUE(K().LegIKAnalytic(hip, K().GetThighLength(), K().GetShankLength(), ankle, angles, true));
    // 0.0416 is about atan(0.005 / 0.12), the slant of the shank's 0.005 forward offset over its
    // 0.12 drop; the closed form returns it as hip pitch and, with opposite sign, as knee angle
    // instead of zeros.
    const float expected[] = {0, 0, 0.0416f, -0.0416f, 0, 0};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(angles[i], expected[i], 1e-3f) << i;
    }
}

TEST_F(KinematicsTest, ClosedFormIsMirrorSymmetric)
{
    // s negates x; conjugating a pose by it mirrors the pose across the plane x = 0, turning left
    // hip and ankle poses into right ones.
    const Matrix s(-1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    Matrix ankle = Matrix::RotationZ(0.2f) * Matrix::RotationX(0.1f) * Matrix::RotationY(0.15f);
    ankle.SetPos(Vector3f(-0.07f, 0.03f, 0.09f));
    Matrix hip = Matrix::RotationY(0.05f);
    hip.SetPos(Vector3f(-0.055f, -0.01f, 0.27f));
    Matrix mirroredAnkle = s * ankle * s;
    Matrix mirroredHip = s * hip * s;

    float left[6];
    float right[6];
    ASSERT_TRUE(K().LegIKAnalytic(hip, K().GetThighLength(), K().GetShankLength(), ankle, left, true));
    ASSERT_TRUE(K().LegIKAnalytic(mirroredHip, K().GetThighLength(), K().GetShankLength(), mirroredAnkle, right,
                                  false));
    // Mirroring across x = 0 carries the left 45-degree hip axis onto the right one and keeps the
    // sense of turns about x, but reverses turns about y, so only the two joints about y change
    // sign.
    const float sign[] = {1, -1, 1, 1, 1, -1};
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_NEAR(right[i], sign[i] * left[i], 1e-5f) << i;
    }
}

// For feet placed by forward kinematics the closed form finds yaw-pitch, roll and the ankle
// exactly; hip pitch and knee are off by the knee's forward offset only.
TEST_F(KinematicsTest, ClosedFormReproducesAllButTheKneeOffset)
{
    const float poses[][6] = {
        {-0.3f, 0.1f, 0.4f, -0.7f, 0.3f, -0.1f},
        {0.2f, -0.2f, 0.8f, -1.2f, 0.5f, 0.15f},
        {0.0f, 0.3f, 0.1f, -0.3f, 0.2f, -0.3f},
    };
    for (const bool left : {true, false})
    {
        for (const auto& pose : poses)
        {
            SCOPED_TRACE(testing::Message() << (left ? "left " : "right ") << pose[0] << " " << pose[2]);
            const Matrix foot = FootPoseFor(kStandingTorso, pose, left);
            Matrix hip = kStandingTorso;
            hip.SetPos(kStandingTorso.Transform(left ? K().GetLeftHipOffset() : K().GetRightHipOffset()));
            Matrix ankle = foot;
            ankle.SetPos(foot.Transform(K().GetFootAnchor()));
            float angles[6];
            ASSERT_TRUE(K().LegIKAnalytic(hip, K().GetThighLength(), K().GetShankLength(), ankle, angles, left));
            EXPECT_NEAR(angles[0], pose[0], 1e-3f);
            EXPECT_NEAR(angles[1], pose[1], 1e-3f);
            // Hip pitch, knee and ankle pitch take up the shank's forward offset, so they get
            // 0.06; the other three must match to 1e-3.
            EXPECT_NEAR(angles[2], pose[2], 0.06f);
            EXPECT_NEAR(angles[3], pose[3], 0.06f);
            EXPECT_NEAR(angles[4], pose[4], 0.06f);
            EXPECT_NEAR(angles[5], pose[5], 1e-3f);
        }
    }
}

// --- LegIK ---

TEST_F(KinematicsTest, LegIKOfTheStandingPose)
{
    const Matrix foot = Matrix::Translation(Vector3f(-0.055f, 0.025f, 0.015f));
    float angles[6];
    // Unlike LegIKAnalytic, LegIK takes the torso pose and the foot-centre pose directly.
    ASSERT_TRUE(K().LegIK(kStandingTorso, foot, angles, true));
    EXPECT_NEAR(angles[0], 0, 1e-3f);
    EXPECT_NEAR(angles[1], 0, 1e-3f);
    EXPECT_NEAR(angles[5], 0, 1e-3f);
    // The 0.05 bound on hip pitch, knee and ankle pitch accepts any result up to the 0.0416 the
    // closed form gives.
    for (int i = 2; i < 5; ++i)
    {
        EXPECT_NEAR(angles[i], 0, 0.05f) << i;
    }
    // Success logs no error.
    EXPECT_EQ(mErrors.str(), "");
}

// Forward then inverse kinematics gives back the angles over a grid of reachable poses,
// for both legs and for a torso that is turned and moved.
TEST_F(KinematicsTest, RoundTripOverAGridOfLegPoses)
{
    Matrix turnedTorso = Matrix::RotationZ(0.6f) * Matrix::RotationX(-0.17f);
    turnedTorso.SetPos(Vector3f(1.5f, -2.0f, 0.36f));
    const Matrix torsos[] = {kStandingTorso, turnedTorso};

    const float yawPitches[] = {-0.4f, 0.0f, 0.2f};
    const float rolls[] = {-0.2f, 0.15f};
    const float hipPitches[] = {-0.2f, 0.3f, 0.8f};
    const float knees[] = {-0.3f, -0.9f, -1.5f};
    const float anklePitches[] = {-0.3f, 0.4f};
    const float ankleRolls[] = {-0.2f, 0.1f};

    int cases = 0;
    for (const Matrix& torso : torsos)
    {
        for (const bool left : {true, false})
        {
            for (const float q1 : yawPitches)
            for (const float q2 : rolls)
            for (const float q3 : hipPitches)
            for (const float q4 : knees)
            for (const float q5 : anklePitches)
            for (const float q6 : ankleRolls)
            {
                // The right leg takes the negated values for its two joints about y, so both legs
                // are checked in mirrored poses.
                const float expected[6] = {q1, left ? q2 : -q2, q3, q4, q5, left ? q6 : -q6};
                const Matrix foot = FootPoseFor(torso, expected, left);
                float angles[6] = {};
                SCOPED_TRACE(testing::Message() << (left ? "left" : "right") << " " << q1 << " " << q2 << " "
                                                << q3 << " " << q4 << " " << q5 << " " << q6);
                ASSERT_TRUE(K().LegIK(torso, foot, angles, left));
                for (int i = 0; i < 6; ++i)
                {
                    // Unlike the closed form, LegIK must give the angles back to 0.02, knee offset
                    // included.
                    EXPECT_NEAR(angles[i], expected[i], 0.02f) << "joint " << i;
                }
                // and the foot is where it was asked to be
                const Kinematics::Link& footLink = K().GetLink(FootLink(left));
                // LegIK also leaves the node posed: its foot link sits at the target's anchor
                // point in world coordinates, for the turned and moved torso too.
                EXPECT_THAT(footLink.worldPos, VectorNear(foot.Transform(K().GetFootAnchor()), 1e-3f));
                ++cases;
            }
        }
    }
    EXPECT_EQ(mErrors.str(), "");
    // 2 torsos × 2 legs × 3 × 2 × 3 × 3 × 2 × 2 angle values make 864 cases, which checks that
    // every combination ran.
    EXPECT_EQ(cases, 2 * 2 * 3 * 2 * 3 * 3 * 2 * 2);
}

TEST_F(KinematicsTest, StretchedLegFailsAndKeepsTheAngles)
{
    // the ankle just past thigh + shank below the hip joint
    const Vector3f hip = kStandingTorso.Transform(K().GetLeftHipOffset());
    // 1e-5 past full reach puts the knee cosine above 1: LegIK logs exactly that message, returns
    // false and keeps every angle as it was.
    const float reach = K().GetThighLength() + K().GetShankLength() + 1e-5f;
    const Matrix foot = Matrix::Translation(hip - Vector3f(0, 0, reach) - K().GetFootAnchor());
    float angles[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(K().LegIK(kStandingTorso, foot, angles, true));
    EXPECT_EQ(mErrors.str(), "cosKneePitch >= 1.0\n");
    for (int i = 0; i < 6; ++i)
    {
        EXPECT_EQ(angles[i], i + 1.0f);
    }
}

TEST_F(KinematicsTest, FootAtTheHipFailsAsTooClose)
{
    const Vector3f hip = kStandingTorso.Transform(K().GetRightHipOffset());
    // The foot anchor lands on the hip point, a zero hip-to-ankle distance, which trips the other
    // bound of the knee cosine.
    const Matrix foot = Matrix::Translation(hip - K().GetFootAnchor());
    float angles[6] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(K().LegIK(kStandingTorso, foot, angles, false));
    EXPECT_EQ(mErrors.str(), "cosKneePitch <= -1.0\n");
    EXPECT_EQ(angles[3], 4.0f);
}

// Poses that are no poses fail cleanly instead of returning NaN angles as a success.
TEST_F(KinematicsTest, NonFinitePosesFailWithoutNaN)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    for (const float bad : {nan, inf})
    {
        SCOPED_TRACE(bad);
        Matrix foot = Matrix::Translation(Vector3f(-0.055f, 0.025f, 0.015f));
        // NaN or infinity in the rotation part of an otherwise standing foot pose.
        foot(0, 1) = bad;
        float angles[6] = {1, 2, 3, 4, 5, 6};
        EXPECT_FALSE(K().LegIK(kStandingTorso, foot, angles, true));
        for (const float angle : angles)
        {
            EXPECT_TRUE(std::isfinite(angle));
        }
    }
}

TEST_F(KinematicsTest, InverseKinematicsTowardANonFiniteTargetFails)
{
    Matrix target = K().GetLink(Kinematics::RFOOT).worldRot;
    target.SetPos(Vector3f(std::numeric_limits<float>::quiet_NaN(), 0, 0));
    // A NaN target position makes InverseKinematics return false while the right leg's joint
    // angles stay finite.
    EXPECT_FALSE(K().InverseKinematics(Kinematics::RFOOT, target));
    for (int j = Kinematics::RHIP_1; j <= Kinematics::RFOOT; ++j)
    {
        EXPECT_TRUE(std::isfinite(K().GetLink(j).jointAngle));
    }
}

// With no yaw-pitch and a hip roll of 45 degrees (outward for either leg) the yaw-pitch axis
// lines up with the hip pitch axis: the closed form cannot tell the two apart and fails.
TEST_F(KinematicsTest, AlignedHipAxesFailCleanly)
{
    for (const bool left : {true, false})
    {
        SCOPED_TRACE(left ? "left" : "right");
        // 0.78539816 is pi / 4; the sign makes the roll outward for each leg, matching the
        // mirrored signs of the grid test.
        const float roll = left ? -0.78539816f : 0.78539816f;
        const float aligned[] = {0.0f, roll, 0.3f, -0.6f, 0.2f, 0.0f};
        const Matrix foot = FootPoseFor(kStandingTorso, aligned, left);
        float angles[6] = {1, 2, 3, 4, 5, 6};
        EXPECT_FALSE(K().LegIK(kStandingTorso, foot, angles, left));
        for (int i = 0; i < 6; ++i)
        {
            EXPECT_EQ(angles[i], i + 1.0f);
        }
    }
    // This failure logs no error, unlike the out-of-reach cases.
    EXPECT_EQ(mErrors.str(), "");
}

// --- class object ---

TEST(ClassKinematicsTest, CreatesKinematicsLeavesWithoutScriptFunctions)
{
    auto core = zeitgeist::Core::Create();
    auto cls = std::make_shared<Class_Kinematics>();
    // Registered under the prefix zarvon/, the class creates objects by the name
    // zarvon/Kinematics.
    ASSERT_TRUE(core->RegisterClassObject(cls, "zarvon/"));
    EXPECT_EQ(cls->GetBaseClasses(), std::vector<std::string>{"zeitgeist/Leaf"});
    EXPECT_TRUE(cls->GetFunctionNames().empty());
    auto kinematics = std::dynamic_pointer_cast<Kinematics>(core->New("zarvon/Kinematics"));
    ASSERT_NE(kinematics, nullptr);
    // The new object already has its link table, as its thigh length shows.
    EXPECT_NEAR(kinematics->GetThighLength(), 0.120104f, 1e-6f);
}
