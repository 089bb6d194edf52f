// Self-localisation from what a robot at a known pose would see, written as the
// server writes it (two decimals, goal-post markers at the top of the goal).

#include "WorldModelHarness.h"
#include "support/SaltMatchers.h"

#include <gmock/gmock.h>

#include <set>

namespace
{
/** Decimals of readings without noise. */
constexpr int kExact = 6;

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

TEST_F(WorldModelLocalizeTest, WithoutACompleteTripleTheTorsoStaysWhereItWas)
{
    const salt::Matrix before = PoseOf(salt::Vector3f(-2, 0, 0.4f), 0.0f);
    UpdateAtNextCycle(ViewOf(before, {}, kExact));
    // what a robot facing one goal sees: only one end of the field
    UpdateAtNextCycle(ViewOf(PoseOf(salt::Vector3f(5, 1, 0.4f), 10.0f), {"G1R", "G2R", "F1R", "F2R"}));
    ExpectTorsoAt(before, 0.01f, 0.002f);
    UpdateAtNextCycle("");
    ExpectTorsoAt(before, 0.01f, 0.002f);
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
