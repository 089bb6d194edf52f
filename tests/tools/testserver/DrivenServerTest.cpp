// The test server in this process, on a clock the test drives and a field whose
// step the test can stall or fail: what happens over time is a step of that
// clock, never a wait, so a busy machine changes nothing.
#include "FieldSimulation.h"
#include "ScriptedAgent.h"
#include "ServerClock.h"
#include "TestServer.h"
#include "oxygen/PhysicsError.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <fstream>
#include <future>
#include <iostream>
#include <mutex>
#include <regex>
#include <sstream>
#include <thread>
#include <unistd.h>

namespace
{

using namespace std::chrono_literals;

const std::string kTeam = "Zarvon3D";
/** The server's cycle. */
constexpr auto kCycle = 20ms;
/** Only a hang takes this long (wall clock). */
constexpr auto kHang = 60s;

/** Stands still until the test moves it on. */
class DrivenClock : public testserver::ServerClock
{
public:
    TimePoint Now() const override { return TimePoint(std::chrono::nanoseconds(mElapsed.load())); }
    void Advance(std::chrono::nanoseconds by) { mElapsed += by.count(); }

private:
    std::atomic<std::int64_t> mElapsed{0};
};

/** The field of a test, which may have the server run an action of its own just before a step. */
class TestField : public testserver::FieldSimulation
{
public:
    /** The action runs in the server's thread; it may block, move the clock or throw. */
    void BeforeNextStep(std::function<void()> action)
    {
        const std::lock_guard<std::mutex> lock(mMutex);
        mAction = std::move(action);
    }

    void Step() override
    {
        std::function<void()> action;
        {
            const std::lock_guard<std::mutex> lock(mMutex);
            action.swap(mAction);
        }
        if (action)
        {
            action();
        }
        FieldSimulation::Step();
    }

private:
    std::mutex mMutex;
    std::function<void()> mAction;
};

float Time(const std::string& perception)
{
    static const std::regex now("^\\(time \\(now (-?[0-9.]+)\\)\\)");
    std::smatch match;
    return std::regex_search(perception, match, now) ? std::stof(match[1]) : -1.0f;
}

class DrivenServerTest : public ::testing::Test
{
protected:
    DrivenServerTest()
    {
        options.agentPort = 0;
        options.opponentPort = 0;
        options.controlPort = 0;
        options.kickOffDelay = -1.0f;
        options.realTime = true;
        options.logFile = ::testing::TempDir() + "driven_" + std::to_string(getpid()) + "_" +
                          ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".jsonl";
    }

    /** Runs the server in this thread, where the framework's scripts started, while
     *  script plays the peers and moves the clock in another; then ends the run if
     *  the script did not. Whether the run ended without a physics error. */
    bool Run(const std::function<void()>& script)
    {
        EXPECT_TRUE(field.IsReady());
        server = std::make_unique<testserver::TestServer>(options, field, clock);
        std::string error;
        if (!server->Start(error))
        {
            ADD_FAILURE() << error;
            return false;
        }
        std::ostringstream captured;
        std::streambuf* console = std::cout.rdbuf(captured.rdbuf());
        std::atomic<bool> ended{false};
        std::thread peers([&] {
            script();
            Kill(ended);
        });
        bool ran = false;
        try
        {
            ran = server->Run();
        }
        catch (const std::exception& escaped)
        {
            ADD_FAILURE() << "the run let an error out: " << escaped.what();
        }
        ended = true;
        peers.join();
        std::cout.rdbuf(console);
        output = captured.str();
        return ran;
    }

    /** Returns once the server has read what was delivered to it before: a control
     *  connection of its own, which the server closes when it reads its end. */
    void Settle()
    {
        ScriptedAgent link(server->GetControlPort());
        link.FinishSending();
        ASSERT_TRUE(link.WaitForClose());
    }

    /** Answers (unless answer is empty), moves the clock on by a cycle and returns the next perception. */
    std::string Cycle(ScriptedAgent& agent, const std::string& answer = "")
    {
        if (!answer.empty())
        {
            EXPECT_TRUE(agent.Send(answer));
            EXPECT_TRUE(agent.WaitUntilDelivered());
        }
        clock.Advance(kCycle);
        return agent.Receive();
    }

    /** The agent's robot built, its init taken and carried out. */
    void Enter(ScriptedAgent& agent)
    {
        ASSERT_TRUE(agent.Send(ScriptedAgent::Scene()));
        ASSERT_TRUE(agent.WaitUntilDelivered());
        ASSERT_NO_FATAL_FAILURE(Settle());
        ASSERT_NE(Cycle(agent), "");
        ASSERT_NE(Cycle(agent, ScriptedAgent::Init(1, kTeam)), "");
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_NE(Cycle(agent), "");
        }
    }

    /** The log's lines, the server stopped. */
    std::vector<std::string> LogLines() const
    {
        std::vector<std::string> lines;
        std::ifstream log(options.logFile);
        for (std::string line; std::getline(log, line);)
        {
            lines.push_back(line);
        }
        return lines;
    }

    DrivenClock clock;
    TestField field;
    testserver::ServerOptions options;
    std::unique_ptr<testserver::TestServer> server;
    /** What the server printed. */
    std::string output;

private:
    /** Ends the run with (killsim), unless it has ended already. */
    void Kill(const std::atomic<bool>& ended)
    {
        ScriptedAgent link(server->GetControlPort());
        link.Send("(killsim)");
        link.FinishSending();
        const auto deadline = std::chrono::steady_clock::now() + kHang;
        while (!ended && !link.WaitForClose(50) && std::chrono::steady_clock::now() < deadline)
        {
        }
    }
};

// A real-time server that fell behind the clock read nothing until it had caught
// up, and then carried out every answer that had piled up at once.
TEST_F(DrivenServerTest, AnAnswerSentWhileTheServerStallsIsCarriedOutAsSoonAsItGoesOn)
{
    // three cycles' time, well under the 100 ms after which the server gives up catching up
    constexpr auto kStall = 3 * kCycle;
    std::promise<void> stalling;
    std::promise<void> resuming;
    std::future<void> stalled = stalling.get_future();
    std::future<void> resume = resuming.get_future();
    std::string beforeStall;
    const bool ran = Run([&] {
        ScriptedAgent agent(server->GetAgentPort());
        ASSERT_NO_FATAL_FAILURE(Enter(agent));
        beforeStall = Cycle(agent);
        // its answer comes late, while the next cycle's step stalls
        field.BeforeNextStep([&] {
            stalling.set_value();
            resume.wait_for(kHang);
            clock.Advance(kStall);
        });
        clock.Advance(kCycle);
        ASSERT_EQ(stalled.wait_for(kHang), std::future_status::ready);
        EXPECT_TRUE(agent.Send("(beam -3 2 0)"));
        EXPECT_TRUE(agent.WaitUntilDelivered());
        resuming.set_value();
        // the stalled cycle and those that catch up come at once
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_NE(agent.Receive(), "") << i;
        }
        // time for a server that read late to carry the beam out too
        for (int i = 0; i < 4; ++i)
        {
            ASSERT_NE(Cycle(agent), "");
        }
    });
    EXPECT_TRUE(ran) << output;

    // read in the stalled cycle's own turn to read, carried out a cycle later
    // (the server's latency), three cycles after the perception it answers
    const float expected = Time(beforeStall) + 3 * std::chrono::duration<float>(kCycle).count();
    static const std::regex cycleTime("^\\{\"time\":([0-9.]+),");
    std::vector<float> beams;
    for (const std::string& line : LogLines())
    {
        std::smatch match;
        if (std::regex_search(line, match, cycleTime) && line.find("\"beam\":true") != std::string::npos)
        {
            beams.push_back(std::stof(match[1]));
        }
    }
    ASSERT_EQ(beams.size(), 1u) << output;
    EXPECT_NEAR(beams.front(), expected, 0.005f) << "the perception answered came at " << Time(beforeStall);
}

TEST_F(DrivenServerTest, APhysicsErrorEndsTheRunWithALineItsSummaryAndACompleteLog)
{
    const bool ran = Run([&] {
        ScriptedAgent agent(server->GetAgentPort());
        ASSERT_NO_FATAL_FAILURE(Enter(agent));
        field.BeforeNextStep([] { throw oxygen::PhysicsError("ODE error 2: planted by the test"); });
        clock.Advance(kCycle);
        EXPECT_TRUE(agent.WaitForClose()) << "the agent's connection is closed";
    });
    // main() makes this exit status 1
    EXPECT_FALSE(ran);

    const std::size_t failed = output.find("the physics failed (ODE error 2: planted by the test): stopped\n");
    const std::size_t stopped = output.find("stopped at simulation time");
    ASSERT_NE(failed, std::string::npos) << output;
    ASSERT_NE(stopped, std::string::npos) << output;
    EXPECT_LT(failed, stopped);
    std::smatch printed;
    ASSERT_TRUE(std::regex_search(output, printed, std::regex("\n +1 Zarvon3D +left +1 +([0-9]+) "))) << output;

    // every line whole, the cycles up to the failure and the summary last, which counts them all
    const std::vector<std::string> lines = LogLines();
    ASSERT_GE(lines.size(), 2u);
    int cyclesLogged = 0;
    for (const std::string& line : lines)
    {
        EXPECT_TRUE(line.front() == '{' && line.back() == '}') << line;
        cyclesLogged += line.rfind("{\"time\":", 0) == 0 && line.find("\"id\":1,") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(lines.back().rfind("{\"summary\":", 0), 0u) << lines.back();
    std::smatch summarised;
    ASSERT_TRUE(std::regex_search(lines.back(), summarised, std::regex("\"unum\":1,\"cycles\":([0-9]+)")))
        << lines.back();
    EXPECT_EQ(std::stoi(summarised[1]), cyclesLogged);
    EXPECT_EQ(std::stoi(printed[1]), cyclesLogged);
}

// The rule is there so that idle connections cannot keep the peer places taken;
// a trainer that speaks keeps its connection.
TEST_F(DrivenServerTest, AControlConnectionThatSpeaksEveryTenSecondsStaysWhileASilentOneIsDropped)
{
    const bool ran = Run([&] {
        ScriptedAgent talker(server->GetControlPort());
        ScriptedAgent silent(server->GetControlPort());
        ASSERT_NO_FATAL_FAILURE(Settle());
        // it speaks at 0, 10, 20 and 30 s
        for (int talk = 0; talk < 4; ++talk)
        {
            ASSERT_TRUE(talker.Send("(playMode BeforeKickOff)"));
            ASSERT_TRUE(talker.WaitUntilDelivered());
            ASSERT_NO_FATAL_FAILURE(Settle());
            clock.Advance(talk < 3 ? 10s : 5s);
        }
        // at 35 s the silent one goes, in the same turn as a talker dropped by mistake would
        EXPECT_TRUE(silent.WaitForClose());
        EXPECT_FALSE(talker.WaitForClose(500));
        // its silence counts from its last command
        clock.Advance(26s);
        EXPECT_TRUE(talker.WaitForClose());
    });
    EXPECT_TRUE(ran);
}

/** The server in its default pacing, each cycle waiting for the agents' answers. */
class AnswerPacedServerTest : public DrivenServerTest
{
protected:
    /** Short, so that the server notices soon that the driven clock passed it (it
     *  polls for at most the driven time left, counted in wall-clock time). */
    static constexpr auto kAnswerTimeout = 100ms;

    AnswerPacedServerTest()
    {
        options.realTime = false;
        options.answerTimeoutMs = static_cast<int>(kAnswerTimeout.count());
    }

    /** Answers and returns the next perception, which a server waiting for the answer sends at once. */
    std::string Answer(ScriptedAgent& agent, const std::string& answer)
    {
        EXPECT_TRUE(agent.Send(answer));
        return agent.Receive();
    }

    /** The agent enters, answering every perception, then falls silent until its
     *  answer's deadline has passed and the server no longer waits for it. */
    void EnterAndFallLate(ScriptedAgent& agent)
    {
        ASSERT_TRUE(agent.Send(ScriptedAgent::Scene()));
        ASSERT_TRUE(agent.WaitUntilDelivered());
        ASSERT_NO_FATAL_FAILURE(Settle());
        // nobody to wait for yet: the first cycle with its robot comes with the clock
        clock.Advance(kCycle);
        ASSERT_NE(agent.Receive(), "");
        ASSERT_NE(Answer(agent, ScriptedAgent::Init(1, kTeam)), "");
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_NE(Answer(agent, "(syn)"), "");
        }
        // the server sets the answer's deadline after it sent the perception: by the time
        // it reads a new connection, the deadline is set and the clock may pass it
        ASSERT_NO_FATAL_FAILURE(Settle());
        clock.Advance(kAnswerTimeout);
        ASSERT_NE(agent.Receive(), "") << "the cycle after its deadline";
    }
};

// With every agent late the server returned from each wait before it polled
// anything: it ran cycles as fast as it could and read no connection again.
TEST_F(AnswerPacedServerTest, WithEveryAgentLateCyclesFollowTheClockAndTheControlPortIsRead)
{
    std::string afterKickOff;
    const bool ran = Run([&] {
        ScriptedAgent agent(server->GetAgentPort());
        ASSERT_NO_FATAL_FAILURE(EnterAndFallLate(agent));
        // the clock stands still, and so does the game
        EXPECT_EQ(agent.Receive(300), "") << "a cycle came without the clock";

        ScriptedAgent trainer(server->GetControlPort());
        ASSERT_TRUE(trainer.Send("(kickOff Left)"));
        trainer.FinishSending();
        ASSERT_TRUE(trainer.WaitForClose()) << "the control connection is read to its end";
        clock.Advance(kCycle);
        afterKickOff = agent.Receive();
    });
    EXPECT_TRUE(ran);
    EXPECT_NE(afterKickOff.find("(pm KickOff_Left)"), std::string::npos) << afterKickOff;
}

TEST_F(AnswerPacedServerTest, ALateAgentThatSpeaksIsReadAndWaitedForAgain)
{
    const bool ran = Run([&] {
        ScriptedAgent agent(server->GetAgentPort());
        ASSERT_NO_FATAL_FAILURE(EnterAndFallLate(agent));
        ASSERT_TRUE(agent.Send("(beam -3 2 0)"));
        ASSERT_TRUE(agent.WaitUntilDelivered());
        ASSERT_NO_FATAL_FAILURE(Settle());
        clock.Advance(kCycle);
        ASSERT_NE(agent.Receive(), "");
        // waited for again: each answer brings the next cycle, the clock standing still
        for (int i = 0; i < 3; ++i)
        {
            ASSERT_NE(Answer(agent, "(syn)"), "") << i;
        }
    });
    EXPECT_TRUE(ran);
    int beams = 0;
    for (const std::string& line : LogLines())
    {
        beams += line.find("\"beam\":true") != std::string::npos ? 1 : 0;
    }
    EXPECT_EQ(beams, 1) << output;
}

} // namespace
