// Set-up from field and robot, the queries and the script functions.

#include "WorldModelHarness.h"

#include "support/SaltMatchers.h"
#include "zeitgeist/ParameterList.h"

#include <gmock/gmock.h>

#include <cmath>
#include <limits>

using ::testing::HasSubstr;

namespace
{
// Invokes a script function and expects it to exist and answer a float. When either fails, NaN is
// returned, which compares unequal to every expected value, so the caller's check fails as well.
float Call(WorldModel& wm, const std::string& function, const zeitgeist::ParameterList& args = {})
{
    zeitgeist::ScriptValue result;
    EXPECT_TRUE(wm.Invoke(function, args, result)) << function;
    const float* value = std::get_if<float>(&result);
    EXPECT_NE(nullptr, value) << function << " answers a float";
    return value ? *value : std::numeric_limits<float>::quiet_NaN();
}

// Builds a parameter list of int values, the form the script functions accept for indices.
zeitgeist::ParameterList Ints(std::initializer_list<int> values)
{
    zeitgeist::ParameterList list;
    for (int value : values)
    {
        list.AddValue(value);
    }
    return list;
}

// Compares all 16 elements of two matrices; a tolerance of 0 demands exact equality.
bool SamePose(const salt::Matrix& a, const salt::Matrix& b, float tolerance)
{
    for (int i = 0; i < 16; ++i)
    {
        if (std::fabs(a[i] - b[i]) > tolerance)
        {
            return false;
        }
    }
    return true;
}
} // namespace

TEST_F(WorldModelTest, LandmarksArePlacedFromTheFieldSizes)
{
    // Length 12 and width 8 put the corner flags at x ±6 and y ±4. Goal width 1.4 puts the goal
    // landmarks at y ±0.7, and the last size, 0.8, raises them to half its value, 0.4.
    SetupField(12.0f, 8.0f, 1.4f, 0.6f, 0.8f);
    EXPECT_EQ(salt::Vector3f(-6, 4, 0), mWM->GetVisionSense(VO_F1L).global);
    EXPECT_EQ(salt::Vector3f(6, -4, 0), mWM->GetVisionSense(VO_F2R).global);
    EXPECT_THAT(mWM->GetVisionSense(VO_G1R).global, VectorNear(salt::Vector3f(6, 0.7f, 0.4f), 1e-6));
    EXPECT_THAT(mWM->GetVisionSense(VO_G2L).global, VectorNear(salt::Vector3f(-6, -0.7f, 0.4f), 1e-6));
}

TEST_F(WorldModelTest, FieldSizesNeverSetStayMinusOne)
{
    // With sizes never set, the -1 markers go into the same formulas: F1L lands at x = -length/2 =
    // 0.5 and y = width/2 = -0.5.
    mWM->SetupFieldInfo();
    EXPECT_EQ(-1.0f, mWM->GetFieldLength());
    EXPECT_EQ(salt::Vector3f(0.5f, -0.5f, 0), mWM->GetVisionSense(VO_F1L).global);
}

TEST_F(WorldModelTest, StartingPosesTurnAboutZ)
{
    for (int part = kFirstRobotPart; part <= kLastRobotPart; ++part)
    {
        // Before any set-up every part has the identity pose.
        EXPECT_TRUE(SamePose(salt::Matrix(), mWM->GetRobotPartMatrix(part), 0.0f)) << part;
    }
    // -90 and 270 degrees give the same turn; for -90, element (1, 0) is sin(-90°) = -1.
    mWM->SetupRobotPartMatrices(-90.0f);
    const salt::Matrix quarter = mWM->GetRobotPartMatrix(RPI_LFOOT);
    EXPECT_NEAR(-1.0f, quarter(1, 0), 1e-6);
    mWM->SetupRobotPartMatrices(270.0f);
    EXPECT_TRUE(SamePose(quarter, mWM->GetRobotPartMatrix(RPI_LFOOT), 1e-6f));
    EXPECT_TRUE(SamePose(quarter, mWM->GetRobotPartMatrix(RPI_HEAD), 1e-6f));

    // an angle far outside one turn comes back at once, as a turn about z
    mWM->SetupRobotPartMatrices(3.0e30f);
    const salt::Matrix far = mWM->GetRobotPartMatrix(RPI_BODY);
    // A rotation about z shows as a unit first column, equal (0, 0) and (1, 1) elements, and an
    // untouched z column.
    EXPECT_NEAR(1.0f, far(0, 0) * far(0, 0) + far(1, 0) * far(1, 0), 1e-6);
    EXPECT_NEAR(far(0, 0), far(1, 1), 1e-6);
    EXPECT_EQ(salt::Vector3f(0, 0, 1), far.Column(2));
    // and one that is no number turns nothing
    mWM->SetupRobotPartMatrices(std::numeric_limits<float>::infinity());
    EXPECT_TRUE(SamePose(salt::Matrix(), mWM->GetRobotPartMatrix(RPI_LFOOT), 0.0f));
    mWM->SetupRobotPartMatrices(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(SamePose(salt::Matrix(), mWM->GetRobotPartMatrix(RPI_HEAD), 0.0f));
}

TEST_F(WorldModelTest, AnchorOffsetsComeFromTheAnchorAndBothParts)
{
    // With all angles 0, the two offsets add up to the difference of the last two vectors, (0,
    // 0.005, -0.1). The second offset is the anchor negated, (0, -0.01, -0.045).
    mWM->SetupAnchorOffsets(JID_LLJ4, salt::Vector3f(0, 0.01f, 0.045f), salt::Vector3f(-0.055f, 0.0f, 0.2f),
                            salt::Vector3f(-0.055f, 0.005f, 0.1f));
    // with every angle 0 the shank lies where the offsets put it
    mWM->Update("");
    const salt::Vector3f thigh = mWM->GetRobotPartPos(RPI_LTHIGH);
    EXPECT_THAT(mWM->GetRobotPartPos(RPI_LSHANK),
                VectorNear(thigh + salt::Vector3f(0, 0.015f, -0.055f) + salt::Vector3f(0, -0.01f, -0.045f), 1e-6));
}

TEST_F(WorldModelTest, SideAdjustment)
{
    // On the left side angles pass through unchanged, even 200, which lies outside ±180, and the
    // opponents' goal lies at +length/2 = 6.
    SetupField(12.0f, 8.0f);
    EXPECT_EQ(200.0f, mWM->AdjustAngleBySide(200.0f));
    EXPECT_EQ(salt::Vector2f(6, 0), mWM->GetOppGoalCenter());

    mWM->Update("(GS (team right))");
    // On the right side an angle gains 180 degrees and is wrapped: 90 becomes -90, -170 becomes
    // 10, and both 180 and -180 become 0.
    const std::pair<float, float> angles[] = {{0, 180}, {90, -90}, {-170, 10}, {180, 0}, {-180, 0}};
    for (const auto& angle : angles)
    {
        EXPECT_NEAR(angle.second, mWM->AdjustAngleBySide(angle.first), 1e-3) << angle.first;
    }
    // Positions negate x and y and keep z.
    EXPECT_EQ(salt::Vector3f(-1, 2, 3), mWM->AdjustPosBySide(salt::Vector3f(1, -2, 3)));
    EXPECT_EQ(salt::Vector2f(-1, 2), mWM->AdjustPos2DBySide(salt::Vector2f(1, -2)));
    EXPECT_EQ(salt::Vector2f(-6, 0), mWM->GetOppGoalCenter());

    // The side is taken only once, so a later "left" does not undo "right".
    mWM->Update("(GS (team left))");
    EXPECT_EQ(TI_RIGHT, mWM->GetTeamIndex());
}

TEST_F(WorldModelTest, GyroBoundLooksAtTheHorizontalRatesOnly)
{
    // a turn about z keeps the field's z axis exactly: no rate in the plane, none below 0
    mWM->Update("(GYR (n torso) (rt 0 0 50))");
    // The bound is strict: a horizontal rate of exactly 0 is not below 0.
    EXPECT_FALSE(mWM->IsGyroBelow(0.0f));
    EXPECT_TRUE(mWM->IsGyroBelow(0.001f));
    // the gyro turns the torso, so the rates in the field come rounded: bounds just apart
    mWM->Update("(GYR (n torso) (rt 6 8.01 50))");
    // sqrt(6² + 8.01²) ≈ 10.008 lies above the bound of 10 and sqrt(6² + 7.99²) ≈ 9.992 below it,
    // so the check uses the length of the x-y rates.
    EXPECT_FALSE(mWM->IsGyroBelow(10.0f));
    mWM->Update("(GYR (n torso) (rt 6 7.99 50))");
    EXPECT_TRUE(mWM->IsGyroBelow(10.0f));
}

class WorldModelPlacedTest : public WorldModelTest
{
protected:
    // Places the robot through the landmarks as seen from a torso at (3, -2, 0.5) turned 30
    // degrees, with a left-foot reading, then runs an empty cycle. The log is drained so each test
    // starts with none.
    void SetUp() override
    {
        SetupField();
        SyntheticView view{PoseOf(salt::Vector3f(3, -2, 0.5f), 30.0f), 6};
        std::string see = "(See";
        for (const ServerLandmark& landmark : ServerLandmarks())
        {
            see += " " + view.Entry(landmark.name, landmark.position);
        }
        UpdateAtNextCycle(see + ")(FRP (n lf) (c 0.1 0.2 0.3) (f 0 0 20))");
        UpdateAtNextCycle("");
        TakeErrors();
    }
};

TEST_F(WorldModelPlacedTest, PoseQueries)
{
    EXPECT_THAT(mWM->GetRobotPartPos(RPI_BODY), VectorNear(salt::Vector3f(3, -2, 0.5f), 1e-3));
    EXPECT_NEAR(3.0f, mWM->GetMyPos().x(), 1e-3);
    EXPECT_NEAR(-2.0f, mWM->GetMyPos().y(), 1e-3);
    EXPECT_NEAR(0.0f, mWM->GetRobotPartRotation(RPI_BODY, 0), 0.01);
    EXPECT_NEAR(0.0f, mWM->GetRobotPartRotation(RPI_BODY, 1), 0.01);
    EXPECT_NEAR(30.0f, mWM->GetRobotPartRotation(RPI_BODY, 2), 0.01);
}

TEST_F(WorldModelPlacedTest, FootCentreInTheField)
{
    mWM->Update("(FRP (n lf) (c 0.1 0.2 0.3) (f 0 0 20))");
    // The world centre is the left foot's pose applied to the reported centre. The right foot
    // reports none, so its world centre is the foot's own position.
    const salt::Vector3f expected = mWM->GetRobotPartMatrix(RPI_LFOOT).Transform(salt::Vector3f(0.1f, 0.2f, 0.3f));
    EXPECT_THAT(mWM->GetLFCenterWorld(), VectorNear(expected, 1e-6));
    EXPECT_THAT(mWM->GetRFCenterWorld(), VectorNear(mWM->GetRobotPartPos(RPI_RFOOT), 1e-6));
}

TEST_F(WorldModelPlacedTest, ScriptFunctions)
{
    WorldModel& wm = *mWM;
    // Index 3 with element (0, 3) answers the body's x, taken from the translation column of its
    // matrix.
    EXPECT_EQ(wm.GetRobotPartPos(RPI_BODY).x(), Call(wm, "getRobotPartMatrix", Ints({3, 0, 3})));
    EXPECT_EQ(wm.GetRobotPartPos(RPI_BODY).x(), Call(wm, "getRobotPartPos", Ints({3, 0})));
    // getSimTime ignores extra arguments.
    EXPECT_EQ(wm.GetSimTime(), Call(wm, "getSimTime", Ints({1, 2})));
    EXPECT_EQ(wm.GetMatchTime(), Call(wm, "getMatchTime"));
    // An out-of-range joint answers 0, not the -1000 of the bad calls below.
    EXPECT_EQ(0.0f, Call(wm, "getHJointAngle", Ints({99})));
    // A ball index outside the three axes, whether 9 or -1, answers -100.
    EXPECT_EQ(-100.0f, Call(wm, "getBallPos", Ints({2, 9})));
    EXPECT_EQ(-100.0f, Call(wm, "getBallPos", Ints({2, -1})));
    EXPECT_EQ(wm.GetBallPos(1).y(), Call(wm, "getBallPos", Ints({1, 1})));
    EXPECT_EQ(wm.GetMyPos().y(), Call(wm, "getMyPos", Ints({1})));
    // not yet numbered: every teammate comes from vision, none seen
    EXPECT_EQ(-1.0f, Call(wm, "getTeammatePos", Ints({3, 2})));
    EXPECT_EQ(wm.GetLFCenter().y(), Call(wm, "getLFCenter", Ints({1})));
    EXPECT_EQ(wm.GetLFCenterWorld().z(), Call(wm, "getLFCenterWorld", Ints({2})));
    EXPECT_EQ(wm.GetRobotPartRotation(3, 2), Call(wm, "getRobotPartRotation", Ints({3, 2})));

    // Wrong argument counts, indices out of range, and a float or a text where an int is expected
    // all answer -1000.
    const std::pair<const char*, zeitgeist::ParameterList> bad[] = {
        {"getRobotPartMatrix", Ints({3, 4, 0})}, {"getRobotPartMatrix", Ints({24, 0, 0})},
        {"getRobotPartPos", Ints({0, 0})},        {"getRobotPartPos", Ints({3, 3})},
        {"getRobotPartRotation", Ints({24, 0})},  {"getBallPos", Ints({3, 0})},
        {"getBallPos", Ints({0})},                {"getTeammatePos", Ints({0, 0})},
        {"getTeammatePos", Ints({4, 0})},         {"getMyPos", Ints({2})},
        {"getBallVel", Ints({})},                 {"getLFForce", Ints({0, 1})},
        {"getHJointAngle", Ints({})},             {"getGyroAngularVel", Ints({-1})}};
    for (const auto& call : bad)
    {
        EXPECT_EQ(-1000.0f, Call(wm, call.first, call.second)) << call.first;
    }
    zeitgeist::ParameterList notInt;
    notInt.AddValue(1.0f);
    EXPECT_EQ(-1000.0f, Call(wm, "getBreakGoalPoint", notInt));
    zeitgeist::ParameterList text;
    text.AddValue("0");
    EXPECT_EQ(-1000.0f, Call(wm, "getRFForce", text));
    EXPECT_EQ(3u, wm.GetTeammatePositions().size());

    // Only the two bad getRobotPartMatrix calls write to the log; every other bad call answers
    // without a log line.
    EXPECT_EQ("(WorldModel) getRobotPartMatrix error!\n(WorldModel) getRobotPartMatrix error!\n", TakeErrors());
}

TEST_F(WorldModelTest, RotationAboutAnUnknownAxisIsAnError)
{
    testing::internal::CaptureStderr();
    // Axis 3 and axis -1 both answer 0 and print to standard error rather than to the log.
    EXPECT_EQ(0.0f, mWM->GetRobotPartRotation(RPI_BODY, 3));
    EXPECT_EQ(0.0f, Call(*mWM, "getRobotPartRotation", Ints({3, -1})));
    EXPECT_EQ("(GetRobotPartRotation axis error)\n(GetRobotPartRotation axis error)\n",
              testing::internal::GetCapturedStderr());
}

TEST_F(WorldModelTest, ClassObjectDeclaresTheScriptFunctionsInOrder)
{
    // The class derives from zeitgeist/Leaf and declares its script functions in exactly this
    // order, so an added or moved function fails the comparison.
    const auto cls = mWM->GetClass();
    ASSERT_NE(nullptr, cls);
    EXPECT_EQ(std::vector<std::string>{"zeitgeist/Leaf"}, cls->GetBaseClasses());
    const std::vector<std::string> expected = {
        "getSimTime",       "getMatchTime",      "getHJointAngle",    "getRobotPartPos", "getRobotPartMatrix",
        "getRobotPartRotation", "getBallPos",    "getBallVel",        "getGyroAngularVel", "getBreakGoalPoint",
        "getMyPos",         "getTeammatePos",    "getLFForce",        "getRFForce",      "getLFCenter",
        "getRFCenter",      "getLFCenterWorld",  "getRFCenterWorld"};
    EXPECT_EQ(expected, cls->GetFunctionNames());
}
