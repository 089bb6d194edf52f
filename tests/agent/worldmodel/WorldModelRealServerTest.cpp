// The world model fed the recorded messages of the league's server, checked
// against what each message says.

#include "WorldModelHarness.h"
#include "support/FixtureMessages.h"
#include "support/SaltMatchers.h"
#include "utils/RigidFit.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>

namespace
{
salt::Vector3f Vec(const std::smatch& match, int first)
{
    return salt::Vector3f(std::stof(match[first]), std::stof(match[first + 1]), std::stof(match[first + 2]));
}

/** The foot force the message reports for foot ("lf" or "rf"), zero when it reports none. */
salt::Vector3f ReportedForce(const std::string& message, const std::string& foot)
{
    static const std::regex frp(R"(\(FRP \(n (\w+)\) \(c \S+ \S+ \S+\) \(f (\S+) (\S+) ([^)]+)\)\))");
    for (std::sregex_iterator it(message.begin(), message.end(), frp), end; it != end; ++it)
    {
        if ((*it)[1] == foot)
        {
            return Vec(*it, 2);
        }
    }
    return salt::Vector3f();
}

/** The angle in degrees of the turn from rotation a to rotation b, from the
 *  skew-symmetric part of a^T b, which keeps small angles sharp. */
double TurnBetween(const salt::Matrix& a, const salt::Matrix& b)
{
    const auto m = [&](int row, int column) { return double(a.Column(row).Dot(b.Column(column))); };
    const double x = m(2, 1) - m(1, 2);
    const double y = m(0, 2) - m(2, 0);
    const double z = m(1, 0) - m(0, 1);
    return std::asin(std::min(1.0, std::sqrt(x * x + y * y + z * z) / 2.0)) * 57.29577951308232;
}

class WorldModelRealServerTest : public WorldModelTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        mMessages = ReadFixtureMessages(RealServerPerceptions(GetParam()));
        ASSERT_FALSE(mMessages.empty()) << "no captured messages under " << RealServerDir() / GetParam();
        SetupField();
    }

    /** Every body-part pose, the ball and the players are finite. */
    void ExpectFinite()
    {
        for (int part = kFirstRobotPart; part <= kLastRobotPart; ++part)
        {
            EXPECT_TRUE(IsFinite(mWM->GetRobotPartMatrix(part))) << "part " << part;
        }
        EXPECT_TRUE(IsFinite(mWM->GetBallPos(0)));
        EXPECT_TRUE(IsFinite(mWM->GetBallVel()));
        for (const auto& players : {mWM->GetTeammatePositions(), mWM->GetOpponentPositions()})
        {
            for (const salt::Vector3f& p : players)
            {
                EXPECT_TRUE(IsFinite(p));
            }
        }
    }

    std::vector<std::string> mMessages;
};
} // namespace

TEST_P(WorldModelRealServerTest, EveryMessageIsReadAsItIsWritten)
{
    const std::map<std::string, int> joints = {
        {"hj1", JID_HJ1},   {"hj2", JID_HJ2},   {"raj1", JID_RAJ1}, {"raj4", JID_RAJ4}, {"laj3", JID_LAJ3},
        {"rlj1", JID_RLJ1}, {"rlj6", JID_RLJ6}, {"llj1", JID_LLJ1}, {"llj4", JID_LLJ4}, {"llj6", JID_LLJ6}};
    const std::regex hinge(R"(\(HJ \(n (\w+)\) \(ax ([^)]+)\)\))");
    const std::regex ball(R"(\(B \(pol (\S+) (\S+) ([^)]+)\)\))");
    const std::regex now(R"(\(time \(now ([^)]+)\)\))");
    const std::regex gyro(R"(\(GYR \(n torso\) \(rt (\S+) (\S+) ([^)]+)\)\))");
    bool numbered = false;
    for (std::size_t i = 0; i < mMessages.size(); ++i)
    {
        const std::string& message = mMessages[i];
        SCOPED_TRACE(testing::Message() << "message " << i);
        const salt::Matrix torsoBefore = mWM->GetRobotPartMatrix(RPI_BODY);
        mWM->Update(message);

        std::smatch match;
        ASSERT_TRUE(std::regex_search(message, match, now));
        EXPECT_EQ(std::stof(match[1]), mWM->GetSimTime());

        numbered = numbered || message.find("(unum 1) (team left)") != std::string::npos;
        EXPECT_EQ(numbered ? 1 : 0, mWM->GetUnum());
        EXPECT_EQ(numbered ? TI_LEFT : TI_NONE, mWM->GetTeamIndex());
        const bool playOn = message.find("(pm PlayOn)") != std::string::npos;
        EXPECT_EQ(playOn ? PM_PLAY_ON : PM_BEFORE_KICK_OFF, mWM->GetPlayMode());

        for (std::sregex_iterator it(message.begin(), message.end(), hinge), end; it != end; ++it)
        {
            const auto joint = joints.find((*it)[1]);
            if (joint != joints.end())
            {
                EXPECT_EQ(std::stof((*it)[2]), mWM->GetHJoint(joint->second).angle) << joint->first;
            }
        }

        EXPECT_EQ(ReportedForce(message, "lf"), mWM->GetLFForce());
        EXPECT_EQ(ReportedForce(message, "rf"), mWM->GetRFForce());

        const bool sees = message.find("(See ") != std::string::npos;
        if (std::regex_search(message, match, ball))
        {
            EXPECT_EQ(std::stof(match[1]), mWM->GetVisionSense(VO_BALL).distance);
        }
        else
        {
            EXPECT_FALSE(mWM->GetVisionSense(VO_BALL).IsSeen());
        }
        const salt::Matrix torso = mWM->GetRobotPartMatrix(RPI_BODY);
        if (!sees)
        {
            // nothing seen: the torso stays in place and turns as the gyro says
            EXPECT_EQ(torsoBefore.Pos(), torso.Pos());
            ASSERT_TRUE(std::regex_search(message, match, gyro));
            EXPECT_NEAR(Vec(match, 1).Length() * 0.02, TurnBetween(torsoBefore, torso), 2e-3);
        }
        ExpectFinite();

        // the own lower arms come as a player of the own team, a hand's length away
        if (message.find("(P (team Zarvon3D) (id 1)") != std::string::npos)
        {
            const auto& self = mWM->GetVisionSense(VO_TEAMMATE1);
            EXPECT_TRUE(self.IsSeen());
            EXPECT_LT(self.distance, 0.3);
        }
    }
    EXPECT_EQ(static_cast<int>(mMessages.size()) - 1, mWM->GetCycleCount());
}

TEST_P(WorldModelRealServerTest, EveryMessageParsesWithoutAnErrorLine)
{
    // the log's errors, and the hear parser's complaints on standard error
    testing::internal::CaptureStderr();
    for (const std::string& message : mMessages)
    {
        mWM->Update(message);
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // the time-step check speaks of the clock, not of the parse: the first message
    // jumps from 0, and the recorded clock skips now and then
    std::istringstream errors(TakeErrors());
    for (std::string line; std::getline(errors, line);)
    {
        EXPECT_THAT(line, ::testing::StartsWith("(Time Jump) "));
    }
}

namespace
{
/** The beam the recorded client sent: its place and heading, and the index of the
 *  perception it answered. */
struct SentBeam
{
    int answered = -1;
    salt::Vector3f target;
};

SentBeam FindBeam(const std::string& session)
{
    std::ifstream sent(RealServerDir() / session / "agent_Zarvon3D_1.sent.txt");
    const std::regex beam(R"(^(\d+)\t.*\(beam (\S+) (\S+) ([^)]+)\))");
    std::string line;
    std::smatch match;
    while (std::getline(sent, line))
    {
        if (std::regex_search(line, match, beam))
        {
            return {std::stoi(match[1]), Vec(match, 2)};
        }
    }
    return {};
}

int LandmarksSeen(WorldModel& wm)
{
    int seen = 0;
    for (int id = VO_F1L; id <= VO_G2R; ++id)
    {
        seen += wm.GetVisionSense(id).IsSeen() ? 1 : 0;
    }
    return seen;
}
} // namespace

TEST_P(WorldModelRealServerTest, LandmarksInViewPlaceTheRobotWhereItWasBeamed)
{
    const SentBeam beam = FindBeam(GetParam());
    ASSERT_GE(beam.answered, 0);
    bool placed = false;
    for (std::size_t i = 0; i < mMessages.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "message " << i);
        const salt::Vector3f before = mWM->GetRobotPartPos(RPI_BODY);
        mWM->Update(mMessages[i]);
        if (LandmarksSeen(*mWM) < 3)
        {
            continue;
        }
        EXPECT_NE(WorldModel::PoseSource::Gyro, mWM->GetPoseSource());
        EXPECT_NE(before, mWM->GetRobotPartPos(RPI_BODY));
        // a reply shows two perceptions later; the server's beam is off by up to
        // 0.05 m and 10 degrees
        if (!placed && static_cast<int>(i) >= beam.answered + 2)
        {
            placed = true;
            EXPECT_NEAR(beam.target.x(), mWM->GetMyPos().x(), 0.15);
            EXPECT_NEAR(beam.target.y(), mWM->GetMyPos().y(), 0.15);
            const float heading = mWM->GetRobotPartRotation(RPI_BODY, 2) + 90.0f;
            EXPECT_NEAR(beam.target.z(), heading, 12.0f);
        }
    }
    EXPECT_TRUE(placed);
}

TEST_P(WorldModelRealServerTest, BallVelocityComesFromSightingsAndHolds)
{
    // a ball unseen for this many messages has no velocity any more
    constexpr int kLapse = 50;
    salt::Vector3f velocity;
    bool path = false;
    int unseen = 0;
    for (std::size_t i = 0; i < mMessages.size(); ++i)
    {
        SCOPED_TRACE(testing::Message() << "message " << i);
        mWM->Update(mMessages[i]);
        EXPECT_TRUE(IsFinite(mWM->GetBallVel()));
        if (mWM->GetVisionSense(VO_BALL).IsSeen())
        {
            unseen = 0;
            velocity = mWM->GetBallVel();
            path = !mWM->GetBallPath().empty();
            // a kicked ball in the recording rolls a few metres per second at most
            EXPECT_LT(velocity.Length(), 10.0f);
        }
        else
        {
            // between sightings nothing is known that would change them, until they lapse
            ++unseen;
            EXPECT_EQ(unseen < kLapse ? velocity : salt::Vector3f(), mWM->GetBallVel());
            EXPECT_EQ(path, !mWM->GetBallPath().empty());
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Captures, WorldModelRealServerTest, ::testing::Values("playon", "single-realtime"),
                         [](const auto& info) {
                             std::string name = info.param;
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });
