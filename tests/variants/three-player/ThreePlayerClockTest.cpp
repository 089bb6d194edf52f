// The three-player build's think clock: restarted after each send, so the wait
// before a send counts the processor time used since the previous send.

#include "tests/control/ControlNodeHarness.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace
{
constexpr float kThinkingMs = 100.0f;
/** A cycle that does not wait takes far less processor time than the think time. */
constexpr double kNoWaitMs = kThinkingMs / 2;
/** What a cycle that waits may take less than the think time: the test's own
 *  work between the restart and the cycle. */
constexpr double kWaitSlackMs = 10.0;

class ThreePlayerClockTest : public NetworkedControlTest
{
protected:
    /** Connects and plays two cycles, the second one ending with a send. */
    void PlayTwoCycles(const std::vector<std::string>& perceptions)
    {
        Connect(kThinkingMs);
        ASSERT_TRUE(mPeer);
        Reply();
        for (int i = 0; i < 2; ++i)
        {
            ASSERT_TRUE(mPeer->Send(perceptions[i]));
            Cycle();
            Reply();
        }
    }
};

TEST_F(ThreePlayerClockTest, ProcessorTimeSinceTheSendCountsAndBlockingDoesNot)
{
    const auto perceptions = Perceptions(4);
    ASSERT_FALSE(perceptions.empty()) << "the recorded server messages are absent";
    ASSERT_NO_FATAL_FAILURE(PlayTwoCycles(perceptions));

    // the think time is used up before the message comes: no wait
    BurnProcessorTime(kThinkingMs);
    ASSERT_TRUE(mPeer->Send(perceptions[2]));
    EXPECT_LT(TimedCycle(), kNoWaitMs);
    Reply();

    // the message comes late, but the blocked receive uses no processor time:
    // the whole think time is waited since the send before
    std::thread late([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        mPeer->Send(perceptions[3]);
    });
    const double blocked = TimedCycle();
    late.join();
    EXPECT_GE(blocked, kThinkingMs - kWaitSlackMs);
    Reply();
    EXPECT_FALSE(mSimulation->WantsToQuit());
}

TEST_F(ThreePlayerClockTest, FailedReceiveKeepsTheClockAndFailedSendRestartsIt)
{
    const auto perceptions = Perceptions(2);
    ASSERT_FALSE(perceptions.empty()) << "the recorded server messages are absent";
    ASSERT_NO_FATAL_FAILURE(PlayTwoCycles(perceptions));

    BurnProcessorTime(kThinkingMs);
    mPeer->Reset();
    // the wait still counts from the last send, whose think time is used up
    EXPECT_LT(TimedCycle(), kNoWaitMs);
    EXPECT_TRUE(mSimulation->WantsToQuit()) << "the failed receive requests the end";

    // the failed send restarted the clock: the next cycle waits out the think time
    EXPECT_GE(TimedCycle(), kThinkingMs - kWaitSlackMs);
}

} // namespace
