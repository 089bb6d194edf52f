// Self-localisation from what a robot at a known pose would see, written as the
// server writes it (two decimals, goal-post markers at the top of the goal).

#include "WorldModelHarness.h"
#include "support/SaltMatchers.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace
{
/** Decimals of readings without noise. */
constexpr int kExact = 6;
constexpr float kRadToDeg = 57.29578f;

struct KnownPose
{
    salt::Vector3f position;
    float yaw;
    float pitch;
};

const KnownPose kPoses[] = {{{0, 0, 0.5f}, 0, 0},       {{-10, 5, 0.45f}, 90, 0}, {{12, -7, 0.4f}, -135, 0},
                            {{-14.5f, 9.5f, 0.3f}, 179, 0}, {{3, -2, 0.5f}, 30, 10},  {{6, 3, 0.2f}, -60, -70}};

class WorldModelLocalizeTest : public WorldModelTest
{
protected:
    void SetUp() override { SetupField(); }

    /** The "See" of a viewer at pose that sees the named landmarks (all when names is empty). */
    std::string ViewOf(const salt::Matrix& pose, const std::set<std::string>& names = {}, int decimals = 2) const
    {
        SyntheticView view{pose, decimals};
        std::string see = "(See";
        for (const ServerLandmark& landmark : mLandmarks)
        {
            if (names.empty() || names.count(landmark.name) > 0)
            {
                see += " " + view.Entry(landmark.name, landmark.position);
            }
        }
        return see + ")";
    }

    /** The landmarks in the camera's cone (120 degrees both ways) at pose. */
    std::set<std::string> InCone(const salt::Matrix& pose) const
    {
        std::set<std::string> names;
        for (const ServerLandmark& landmark : mLandmarks)
        {
            const salt::Vector3f local = pose.InverseRotate(landmark.position - pose.Pos());
            const float theta = std::atan2(-local.x(), local.y()) * kRadToDeg;
            const float phi = std::atan2(local.z(), std::hypot(local.x(), local.y())) * kRadToDeg;
            if (std::fabs(theta) <= 60.0f && std::fabs(phi) <= 60.0f)
            {
                names.insert(landmark.name);
            }
        }
        return names;
    }

    static bool OnOneEnd(const std::set<std::string>& names)
    {
        const char end = names.begin()->back();
        return std::all_of(names.begin(), names.end(), [end](const std::string& n) { return n.back() == end; });
    }

    /** The torso's rotation about z against yaw, in [-180, 180] degrees. */
    float HeadingError(float yaw)
    {
        float error = mWM->GetRobotPartRotation(RPI_BODY, 2) - yaw;
        while (error > 180.0f)
        {
            error -= 360.0f;
        }
        while (error < -180.0f)
        {
            error += 360.0f;
        }
        return error;
    }

    void ExpectProperRotation()
    {
        const salt::Matrix torso = mWM->GetRobotPartMatrix(RPI_BODY);
        for (int a = 0; a < 3; ++a)
        {
            for (int b = 0; b < 3; ++b)
            {
                EXPECT_NEAR(a == b ? 1.0f : 0.0f, torso.Column(a).Dot(torso.Column(b)), 1e-5) << a << b;
            }
        }
        EXPECT_NEAR(1.0f, torso.Column(0).Cross(torso.Column(1)).Dot(torso.Column(2)), 1e-5);
    }

    void ExpectTorsoAt(const salt::Matrix& expected, float positionTolerance, float rotationTolerance)
    {
        const salt::Matrix torso = mWM->GetRobotPartMatrix(RPI_BODY);
        EXPECT_THAT(torso.Pos(), VectorNear(expected.Pos(), positionTolerance));
        for (int c = 0; c < 3; ++c)
        {
            EXPECT_THAT(torso.Column(c), VectorNear(expected.Column(c), rotationTolerance));
        }
    }

    std::vector<ServerLandmark> mLandmarks = ServerLandmarks();
};
} // namespace

TEST_F(WorldModelLocalizeTest, AllLandmarksInViewGiveThePoseWithinACentimetre)
{
    for (const KnownPose& known : kPoses)
    {
        SCOPED_TRACE(testing::Message() << "pose at " << known.position.x() << ", " << known.position.y());
        const salt::Matrix pose = PoseOf(known.position, known.yaw, known.pitch);
        UpdateAtNextCycle(ViewOf(pose, {}, kExact));
        ExpectTorsoAt(pose, 0.01f, 0.001f);
        EXPECT_NEAR(known.yaw, mWM->GetRobotPartRotation(RPI_BODY, 2), 0.1);
    }
}

TEST_F(WorldModelLocalizeTest, ServerRoundingCostsAFewCentimetres)
{
    // two decimals: the goal posts, 2.1 m apart, turn a 5 mm distance step into centimetres
    for (const KnownPose& known : kPoses)
    {
        SCOPED_TRACE(testing::Message() << "pose at " << known.position.x() << ", " << known.position.y());
        const salt::Matrix pose = PoseOf(known.position, known.yaw, known.pitch);
        UpdateAtNextCycle(ViewOf(pose));
        ExpectTorsoAt(pose, 0.06f, 0.01f);
    }
}

TEST_F(WorldModelLocalizeTest, OneCompleteTripleIsEnough)
{
    const std::set<std::string> views[] = {{"F1L", "F2L", "F1R", "G2R"},
                                           {"F2R", "F1R", "F2L"},
                                           {"G1L", "G2L", "G1R", "F1L"},
                                           {"G2R", "G1R", "G2L"}};
    const salt::Matrix pose = PoseOf(salt::Vector3f(2, -3, 0.5f), -20.0f);
    for (const auto& names : views)
    {
        SCOPED_TRACE(*names.begin());
        UpdateAtNextCycle(ViewOf(PoseOf(salt::Vector3f(), 0.0f)));
        UpdateAtNextCycle(ViewOf(pose, names, kExact));
        ExpectTorsoAt(pose, 0.01f, 0.002f);
    }
}

TEST_F(WorldModelLocalizeTest, RotationOfTheLastCompleteTripleAndTheMeanOfAllPositions)
{
    // corner flags seen from one pose, goal posts from another: the triples disagree
    const salt::Matrix corners = PoseOf(salt::Vector3f(2, 1, 0.45f), 10.0f);
    const salt::Matrix posts = PoseOf(salt::Vector3f(-4, -2, 0.5f), 40.0f, 5.0f);
    const std::set<std::string> allCorners = {"F1L", "F1R", "F2L", "F2R"};
    struct Case
    {
        std::set<std::string> postNames;
        /** complete post triples, each after the four corner triples */
        int postTriples;
    };
    // the last triple is ("G2R", "G1R", "G2L"); without "G2R" only ("G1L", "G2L", "G1R") is complete
    const Case cases[] = {{{"G1L", "G1R", "G2L", "G2R"}, 4}, {{"G1L", "G1R", "G2L"}, 1}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.postTriples);
        const std::string cornerView = ViewOf(corners, allCorners, kExact);
        const std::string postView = ViewOf(posts, c.postNames, kExact);
        // one "See" holding both: drop the closing bracket of the first and the head of the second
        UpdateAtNextCycle(cornerView.substr(0, cornerView.size() - 1) + postView.substr(4));
        EXPECT_EQ(WorldModel::PoseSource::Triples, mWM->GetPoseSource());
        const float postWeight = c.postTriples / (4.0f + c.postTriples);
        const salt::Vector3f mean = corners.Pos() * (1.0f - postWeight) + posts.Pos() * postWeight;
        const salt::Matrix torso = mWM->GetRobotPartMatrix(RPI_BODY);
        EXPECT_THAT(torso.Pos(), VectorNear(mean, 0.005));
        EXPECT_THAT(torso, RotationNear(posts, 0.002));
    }
}

TEST_F(WorldModelLocalizeTest, OneEndOfTheFieldInViewGivesThePose)
{
    // what the camera's cone takes in, three or four landmarks of one end (a yaw of
    // -90 faces the positive end: the agent looks along its y axis)
    const KnownPose onePoses[] = {{{-5, 0, 0.55f}, -90, 0},   {{3, 6, 0.5f}, -130, 8}, {{10, -7, 0.45f}, -55, -5},
                                  {{-9, 4, 0.5f}, 80, 0},     {{-13, -8, 0.4f}, 10, 3}, {{12, 2, 0.3f}, -110, 15},
                                  {{-1, -9, 0.5f}, 100, -10}, {{0, 0, 0.5f}, 90, 0}};
    for (const KnownPose& known : onePoses)
    {
        SCOPED_TRACE(testing::Message() << "pose at " << known.position.x() << ", " << known.position.y());
        const salt::Matrix pose = PoseOf(known.position, known.yaw, known.pitch);
        const std::set<std::string> names = InCone(pose);
        ASSERT_GE(names.size(), 3u);
        ASSERT_TRUE(OnOneEnd(names));
        // arriving from elsewhere at the same tilt, as the gyro carries it
        UpdateAtNextCycle(ViewOf(PoseOf(salt::Vector3f(1, 1, 0.4f), known.yaw + 50.0f, known.pitch), {}, kExact));
        UpdateAtNextCycle(ViewOf(pose, names, kExact));
        EXPECT_EQ(WorldModel::PoseSource::LandmarkFit, mWM->GetPoseSource());
        ExpectTorsoAt(pose, 0.01f, 0.001f);
        ExpectProperRotation();

        // Rounded as the server writes them, the landmarks of one end lie nearly in one
        // plane, and only the goal's 0.8 m height shows the tilt towards it: the place on
        // the field and the heading stay sharp, height and tilt less so.
        UpdateAtNextCycle(ViewOf(pose, names, 2));
        EXPECT_EQ(WorldModel::PoseSource::LandmarkFit, mWM->GetPoseSource());
        EXPECT_NEAR(known.position.x(), mWM->GetMyPos().x(), 0.05);
        EXPECT_NEAR(known.position.y(), mWM->GetMyPos().y(), 0.05);
        EXPECT_NEAR(0.0f, HeadingError(known.yaw), 2.0f);
        ExpectTorsoAt(pose, 0.3f, 0.05f);
        ExpectProperRotation();
    }
}

TEST_F(WorldModelLocalizeTest, OneEndOfTheFieldInViewCorrectsAWrongTiltOverAFewSightings)
{
    // the tilt towards the landmarks is what they show least: the gyro's holds it,
    // and the sightings pull it right over a few dozen of them
    const salt::Matrix pose = PoseOf(salt::Vector3f(-6, 2, 0.5f), -100.0f, 5.0f);
    const std::set<std::string> names = InCone(pose);
    ASSERT_TRUE(OnOneEnd(names));
    UpdateAtNextCycle(ViewOf(PoseOf(salt::Vector3f(-6, 2, 0.5f), -100.0f, 20.0f), {}, kExact));
    for (int sighting = 0; sighting < 60; ++sighting)
    {
        UpdateAtNextCycle(ViewOf(pose, names, kExact));
    }
    EXPECT_EQ(WorldModel::PoseSource::LandmarkFit, mWM->GetPoseSource());
    ExpectTorsoAt(pose, 0.01f, 0.001f);
}

TEST_F(WorldModelLocalizeTest, OneEndOfTheFieldInViewRightsATiltFarOff)
{
    // a robot set upright while the model has it lying: held to that tilt, the fit put
    // the camera metres above the field and was refused in every sighting after
    const salt::Matrix pose = PoseOf(salt::Vector3f(-6, 2, 0.5f), -100.0f, 5.0f);
    const std::set<std::string> names = InCone(pose);
    ASSERT_TRUE(OnOneEnd(names));
    for (const int decimals : {kExact, 2})
    {
        SCOPED_TRACE(decimals);
        UpdateAtNextCycle(ViewOf(PoseOf(salt::Vector3f(-6, 2, 0.1f), -100.0f, -70.0f), {}, kExact));
        UpdateAtNextCycle(ViewOf(pose, names, decimals));
        EXPECT_EQ(WorldModel::PoseSource::LandmarkFit, mWM->GetPoseSource());
        if (decimals == kExact)
        {
            ExpectTorsoAt(pose, 0.01f, 0.001f);
        }
        // rounded, the landmarks alone give the tilt roughly; the next sightings sharpen it
        for (int sighting = 0; sighting < 20; ++sighting)
        {
            UpdateAtNextCycle(ViewOf(pose, names, decimals));
        }
        EXPECT_NEAR(-6.0f, mWM->GetMyPos().x(), 0.05);
        EXPECT_NEAR(2.0f, mWM->GetMyPos().y(), 0.05);
        EXPECT_NEAR(0.0f, HeadingError(-100.0f), 2.0f);
        ExpectTorsoAt(pose, 0.3f, 0.05f);
    }
}

TEST_F(WorldModelLocalizeTest, TwoLandmarksGiveThePositionAndHeadingWithTheTiltCarried)
{
    struct Case
    {
        KnownPose before;
        KnownPose now;
        std::set<std::string> names;
    };
    const Case cases[] = {{{{-5, 0, 0.5f}, -90, 0}, {{-4, 1, 0.5f}, -70, 0}, {"G1R", "G2R"}},
                          {{{2, 3, 0.5f}, 80, 10}, {{1, 2, 0.5f}, 60, 10}, {"F1L", "G1L"}},
                          {{{0, -8, 0.5f}, 0, -6}, {{1, -8.5f, 0.5f}, 5, -6}, {"F1L", "F1R"}},
                          {{{9, 9, 0.4f}, -120, 0}, {{8, 7, 0.4f}, -150, 0}, {"F2R", "G2R"}}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(*c.names.begin());
        UpdateAtNextCycle(ViewOf(PoseOf(c.before.position, c.before.yaw, c.before.pitch), {}, kExact));
        const salt::Matrix pose = PoseOf(c.now.position, c.now.yaw, c.now.pitch);
        UpdateAtNextCycle(ViewOf(pose, c.names, kExact));
        EXPECT_EQ(WorldModel::PoseSource::LandmarkPair, mWM->GetPoseSource());
        ExpectTorsoAt(pose, 0.05f, 0.01f);
        EXPECT_NEAR(0.0f, HeadingError(c.now.yaw), 2.0f);
        ExpectProperRotation();
    }
}

TEST_F(WorldModelLocalizeTest, OneLandmarkPlacesTheRobotWithTheRotationCarried)
{
    struct Case
    {
        KnownPose before;
        /** turned about the torso's z by the gyro in between, degrees */
        float turn;
        KnownPose now;
        std::string name;
    };
    // walking along a side line or off the field, one corner flag in view
    const Case cases[] = {{{{2, -1, 0.35f}, -10, -8}, 0, {{2.5f, 1.5f, 0.35f}, -10, -8}, "F1R"},
                          {{{1, 0, 0.35f}, -160, 0}, 0, {{1.8f, -4, 0.35f}, -160, 0}, "F2R"},
                          {{{-6, 8, 0.35f}, 90, 0}, 18, {{-6.5f, 9, 0.35f}, 108, 0}, "F1L"},
                          {{{5, 12, 0.35f}, -30, 0}, 0, {{6, 22, 0.35f}, -30, 0}, "G1R"}};
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.name);
        UpdateAtNextCycle(ViewOf(PoseOf(c.before.position, c.before.yaw, c.before.pitch), {}, kExact));
        for (int cycle = 0; cycle < 10; ++cycle)
        {
            UpdateAtNextCycle("(GYR (n torso) (rt 0.00 0.00 " + std::to_string(c.turn * 5.0f) + "))");
        }
        const salt::Matrix pose = PoseOf(c.now.position, c.now.yaw, c.now.pitch);
        UpdateAtNextCycle(ViewOf(pose, {c.name}));
        EXPECT_EQ(WorldModel::PoseSource::SingleLandmark, mWM->GetPoseSource());
        ExpectTorsoAt(pose, 0.05f, 0.01f);
    }
    // a misread landmark beside it is left out
    const salt::Matrix pose = PoseOf(salt::Vector3f(3, -2, 0.35f), -100.0f);
    UpdateAtNextCycle(ViewOf(pose, {}, kExact));
    const salt::Matrix moved = PoseOf(salt::Vector3f(3, -3, 0.35f), -100.0f);
    UpdateAtNextCycle("(See (F1L (pol 1e300 0 0)) " + ViewOf(moved, {"F2R"}).substr(5));
    EXPECT_EQ(WorldModel::PoseSource::SingleLandmark, mWM->GetPoseSource());
    ExpectTorsoAt(moved, 0.05f, 0.01f);
}

TEST_F(WorldModelLocalizeTest, WithoutLandmarksThePoseFollowsTheGyro)
{
    const salt::Matrix start = PoseOf(salt::Vector3f(-2, 1, 0.4f), 20.0f);
    UpdateAtNextCycle(ViewOf(start, {}, kExact));
    // one second at 30 deg/s about the torso's z
    for (int cycle = 0; cycle < 50; ++cycle)
    {
        UpdateAtNextCycle("(GYR (n torso) (rt 0.00 0.00 30.00))");
    }
    EXPECT_EQ(WorldModel::PoseSource::Gyro, mWM->GetPoseSource());
    EXPECT_NEAR(0.0f, HeadingError(50.0f), 1.0f);
    EXPECT_THAT(mWM->GetRobotPartPos(RPI_BODY), VectorNear(start.Pos(), 1e-5));
    // then half a second falling forward at 90 deg/s about its sideways axis
    for (int cycle = 0; cycle < 25; ++cycle)
    {
        UpdateAtNextCycle("(GYR (n torso) (rt 90.00 0.00 0.00))");
    }
    ExpectTorsoAt(PoseOf(start.Pos(), 50.0f, 45.0f), 1e-5f, 0.01f);
    ExpectProperRotation();
    // a cycle without rates (and no landmark in view) keeps the pose
    const salt::Matrix before = mWM->GetRobotPartMatrix(RPI_BODY);
    UpdateAtNextCycle("(See (B (pol 2 0 -20)))");
    EXPECT_THAT(mWM->GetRobotPartMatrix(RPI_BODY), MatrixNear(before, 0.0));
}

TEST_F(WorldModelLocalizeTest, EstimatesThatAreNotFiniteOrFarOutsideTheFieldAreNotTaken)
{
    const salt::Matrix start = PoseOf(salt::Vector3f(4, -3, 0.45f), -30.0f);
    const std::string bad[] = {
        "(See (F1L (pol 3e38 0 0)) (F2L (pol 1 90 0)) (F1R (pol 1 -90 0)))",
        "(See (F1L (pol 1e300 0 0)) (F2L (pol 1e300 90 0)))",
        "(See (G1R (pol 3e38 10 0)) (G2R (pol 3e38 -10 0)))",
        ViewOf(PoseOf(salt::Vector3f(60, 0, 0.4f), 0.0f), {}, kExact),
        ViewOf(PoseOf(salt::Vector3f(-40, 5, 0.4f), 180.0f), {"F1L", "G1L", "G2L"}, kExact),
        ViewOf(PoseOf(salt::Vector3f(0, 0, 40.0f), 0.0f), {"G1R", "G2R"}, kExact)};
    for (const std::string& message : bad)
    {
        SCOPED_TRACE(message);
        UpdateAtNextCycle(ViewOf(start, {}, kExact));
        UpdateAtNextCycle(message);
        EXPECT_EQ(WorldModel::PoseSource::Gyro, mWM->GetPoseSource());
        ExpectTorsoAt(start, 1e-5f, 1e-5f);
    }
}

TEST_F(WorldModelLocalizeTest, GoalPostsThatCoincideAddNothing)
{
    SetupField(30.0f, 20.0f, 0.0f);
    mLandmarks = ServerLandmarks(30.0f, 20.0f, 0.0f);
    const salt::Matrix pose = PoseOf(salt::Vector3f(7, 2, 0.4f), 100.0f);
    UpdateAtNextCycle(ViewOf(pose, {}, kExact));
    ExpectTorsoAt(pose, 0.01f, 0.002f);
}

TEST_F(WorldModelLocalizeTest, SingleTripleEstimatesFollowTheClosedForm)
{
    // landmarks on a 12 x 8 field seen exactly, from (1, 2) at height 0.5, agent frame along the field axes
    SetupField(12.0f, 8.0f, 1.4f, 0.6f, 0.8f);
    mLandmarks = ServerLandmarks(12.0f, 8.0f, 1.4f, 0.8f);
    const salt::Matrix pose = PoseOf(salt::Vector3f(1, 2, 0.5f), 0.0f);
    UpdateAtNextCycle(ViewOf(pose, {}, kExact));
    const salt::Matrix corners = mWM->LocalizeWithFlagTriple(VO_F1L, VO_F2L, VO_F1R);
    EXPECT_THAT(corners.Pos(), VectorNear(salt::Vector3f(1, 2, 0.5f), 1e-4));
    EXPECT_THAT(corners.Row(0), VectorNear(salt::Vector3f(1, 0, 0), 1e-5));
    // the posts are modelled at half the goal height, the server's sit at the top
    const salt::Matrix posts = mWM->LocalizeWithFlagTriple(VO_G2R, VO_G1R, VO_G2L);
    EXPECT_THAT(posts.Pos(), VectorNear(salt::Vector3f(1, 2, 0.5f - 0.4f), 1e-4));
    EXPECT_THAT(mWM->GetRobotPartPos(RPI_BODY), VectorNear(salt::Vector3f(1, 2, 0.5f), 1e-4));
}
