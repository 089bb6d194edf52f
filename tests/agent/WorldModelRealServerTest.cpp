// The world model fed the recorded messages of the league's server, checked
// against what each message says.

#include "WorldModelHarness.h"
#include "support/FixtureMessages.h"
#include "support/SaltMatchers.h"

#include <gmock/gmock.h>

#include <map>
#include <regex>

namespace
{
// Builds a vector from three consecutive capture groups starting at first; std::stof throws if a
// group is not a number.
salt::Vector3f Vec(const std::smatch& match, int first)
{
    return salt::Vector3f(std::stof(match[first]), std::stof(match[first + 1]), std::stof(match[first + 2]));
}

/** The foot force the message reports for foot ("lf" or "rf"), zero when it reports none. */
salt::Vector3f ReportedForce(const std::string& message, const std::string& foot)
{
    // Group 1 is the foot name and groups 2 to 4 the force; the contact point is matched but not
    // captured. Being static, the pattern is compiled once for all calls.
    static const std::regex frp(R"(\(FRP \(n (\w+)\) \(c \S+ \S+ \S+\) \(f (\S+) (\S+) ([^)]+)\)\))");
    for (std::sregex_iterator it(message.begin(), message.end(), frp), end; it != end; ++it)
    {
        // The first FRP entry for this foot wins; later ones in the same message are ignored.
        if ((*it)[1] == foot)
        {
            return Vec(*it, 2);
        }
    }
    return salt::Vector3f();
}

// Each instance reads the captured messages named by its parameter.
class WorldModelRealServerTest : public WorldModelTest, public ::testing::WithParamInterface<const char*>
{
protected:
    void SetUp() override
    {
        mMessages = ReadFixtureMessages(RealServerPerceptions(GetParam()));
        // With no messages the test is skipped, so the field is only set up when there is
        // something to feed.
        if (mMessages.empty())
        {
            GTEST_SKIP() << "no captured messages under " << RealServerDir() / GetParam();
        }
        SetupField();
    }

    std::vector<std::string> mMessages;
};
} // namespace

TEST_P(WorldModelRealServerTest, EveryMessageIsReadAsItIsWritten)
{
    // Only these joints are checked; any other hinge in a message is passed over.
    const std::map<std::string, int> joints = {
        {"hj1", JID_HJ1},   {"hj2", JID_HJ2},   {"raj1", JID_RAJ1}, {"raj4", JID_RAJ4}, {"laj3", JID_LAJ3},
        {"rlj1", JID_RLJ1}, {"rlj6", JID_RLJ6}, {"llj1", JID_LLJ1}, {"llj4", JID_LLJ4}, {"llj6", JID_LLJ6}};
    const std::regex hinge(R"(\(HJ \(n (\w+)\) \(ax ([^)]+)\)\))");
    const std::regex ball(R"(\(B \(pol (\S+) (\S+) ([^)]+)\)\))");
    const std::regex now(R"(\(time \(now ([^)]+)\)\))");
    // Latched: once a message reports unum 1 on the left team, every later message must leave
    // those values in place.
    bool numbered = false;
    for (std::size_t i = 0; i < mMessages.size(); ++i)
    {
        const std::string& message = mMessages[i];
        SCOPED_TRACE(testing::Message() << "message " << i);
        // Taken before the update so a message without vision can be checked to leave the torso
        // where it was.
        const salt::Matrix torsoBefore = mWM->GetRobotPartMatrix(RPI_BODY);
        mWM->Update(message);

        std::smatch match;
        // Every message must carry a time, otherwise the rest of this test stops.
        ASSERT_TRUE(std::regex_search(message, match, now));
        EXPECT_EQ(std::stof(match[1]), mWM->GetSimTime());

        numbered = numbered || message.find("(unum 1) (team left)") != std::string::npos;
        EXPECT_EQ(numbered ? 1 : 0, mWM->GetUnum());
        EXPECT_EQ(numbered ? TI_LEFT : TI_NONE, mWM->GetTeamIndex());
        const bool playOn = message.find("(pm PlayOn)") != std::string::npos;
        // Any play mode other than PlayOn is expected to read as before kick-off.
        EXPECT_EQ(playOn ? PM_PLAY_ON : PM_BEFORE_KICK_OFF, mWM->GetPlayMode());

        for (std::sregex_iterator it(message.begin(), message.end(), hinge), end; it != end; ++it)
        {
            const auto joint = joints.find((*it)[1]);
            if (joint != joints.end())
            {
                // Exact equality: the stored angle must be the value written in the message, not
                // merely near it.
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
            // A message with no ball entry must leave the ball unseen.
            EXPECT_FALSE(mWM->GetVisionSense(VO_BALL).IsSeen());
        }
        if (!sees)
        {
            // nothing seen, nothing to localise from: the torso stays
            EXPECT_EQ(torsoBefore.Pos(), mWM->GetRobotPartPos(RPI_BODY));
        }

        // the own lower arms come as a player of the own team, a hand's length away
        if (message.find("(P (team Zarvon3D) (id 1)") != std::string::npos)
        {
            const auto& self = mWM->GetVisionSense(VO_TEAMMATE1);
            EXPECT_TRUE(self.IsSeen());
            EXPECT_LT(self.distance, 0.3);
        }
        if (numbered)
        {
            // After numbering, teammate slot 0 holds the robot's own torso position.
            EXPECT_EQ(mWM->GetRobotPartPos(RPI_BODY), mWM->GetTeammatePositions()[0]);
        }
    }
    // The cycle count ends one below the number of messages fed.
    EXPECT_EQ(static_cast<int>(mMessages.size()) - 1, mWM->GetCycleCount());
}

TEST_P(WorldModelRealServerTest, OnlyFieldLinesAreUnknownObjects)
{
    for (const std::string& message : mMessages)
    {
        mWM->Update(message);
    }
    // The errors collected across all messages are examined together.
    const std::string errors = TakeErrors();
    EXPECT_THAT(errors, Not(::testing::HasSubstr("unknown joint")));
    const std::regex unknown(R"(unknown object name: (\S*))");
    for (std::sregex_iterator it(errors.begin(), errors.end(), unknown), end; it != end; ++it)
    {
        // Every unknown object name reported must be the field line "L".
        EXPECT_EQ("L", (*it)[1]);
    }
}

INSTANTIATE_TEST_SUITE_P(Captures, WorldModelRealServerTest, ::testing::Values("playon", "single-realtime"));
