#include "net/TCPSocket.h"

#include "net/Addr.h"
#include "support/InterruptingSignal.h"
#include "support/LoopbackListener.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <pthread.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

// fcntl F_GETFD returns -1 on a descriptor that is not open, so this shows whether a close really
// happened.
bool IsOpenDescriptor(int descriptor)
{
    return fcntl(descriptor, F_GETFD) != -1;
}

class TCPSocketTest : public testing::Test
{
protected:
    // Binding to port 0 takes any free local port before connecting; the listener's accepted
    // descriptor becomes mPeer.
    void ConnectToListener()
    {
        ASSERT_TRUE(mSocket.Open());
        mSocket.Bind(rcss::net::Addr(0));
        mSocket.Connect(rcss::net::Addr(mListener.GetPort(), "127.0.0.1"));
        mPeer = mListener.Accept();
        ASSERT_GE(mPeer, 0);
    }

    void TearDown() override
    {
        if (mPeer >= 0)
        {
            close(mPeer);
        }
    }

    LoopbackListener mListener;
    rcss::net::TCPSocket mSocket;
    int mPeer = -1;
};

} // namespace

TEST_F(TCPSocketTest, ConnectsAndCarriesBytesBothWays)
{
    ConnectToListener();
    ASSERT_EQ(mSocket.Send("ping", 4), 4);
    char received[8] = {};
    ASSERT_EQ(recv(mPeer, received, 4, MSG_WAITALL), 4);
    EXPECT_EQ(std::string(received, 4), "ping");

    ASSERT_EQ(send(mPeer, "pong", 4, 0), 4);
    char answer[8] = {};
    std::size_t got = 0;
    // Recv may return fewer bytes than asked for, so it is called until all four bytes have
    // arrived.
    while (got < 4)
    {
        const ssize_t n = mSocket.Recv(answer + got, sizeof(answer) - got);
        ASSERT_GT(n, 0);
        got += static_cast<std::size_t>(n);
    }
    EXPECT_EQ(std::string(answer, got), "pong");

    close(mPeer);
    mPeer = -1;
    EXPECT_EQ(mSocket.Recv(answer, sizeof(answer)), 0) << "end of stream";
}

TEST_F(TCPSocketTest, ConnectErrorCarriesSystemText)
{
    const rcss::net::Addr::PortType closedPort = LoopbackListener::ClosedPort();
    ASSERT_TRUE(mSocket.Open());
    try
    {
        mSocket.Connect(rcss::net::Addr(closedPort, "127.0.0.1"));
        FAIL() << "connected to a closed port";
    }
    catch (const std::runtime_error& error)
    {
        // The exception text is exactly strerror of the errno, with nothing added around it.
        EXPECT_STREQ(error.what(), std::strerror(ECONNREFUSED));
    }
}

TEST_F(TCPSocketTest, BindErrorCarriesSystemText)
{
    ASSERT_TRUE(mSocket.Open());
    try
    {
        // The listener holds that port already.
        mSocket.Bind(rcss::net::Addr(mListener.GetPort(), "127.0.0.1"));
        FAIL() << "bound to a port in use";
    }
    catch (const std::runtime_error& error)
    {
        EXPECT_STREQ(error.what(), std::strerror(EADDRINUSE));
    }
}

TEST_F(TCPSocketTest, NotOpenSocketFailsWithBadDescriptor)
{
    EXPECT_FALSE(mSocket.IsOpen());
    EXPECT_EQ(mSocket.GetDescriptor(), -1);
    char byte = 0;
    EXPECT_EQ(mSocket.Recv(&byte, 1), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_EQ(mSocket.Send(&byte, 1), -1);
    EXPECT_EQ(errno, EBADF);
    EXPECT_THROW(mSocket.Connect(rcss::net::Addr(mListener.GetPort(), "127.0.0.1")), std::runtime_error);
}

TEST_F(TCPSocketTest, OpenAdoptAndCloseReleaseTheHeldDescriptor)
{
    ASSERT_TRUE(mSocket.Open());
    const int opened = mSocket.GetDescriptor();
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);

    // Adopt must close the descriptor the socket held before taking pair[0]; fcntl on the old
    // number checks that.
    mSocket.Adopt(pair[0]);
    EXPECT_FALSE(IsOpenDescriptor(opened));
    EXPECT_EQ(mSocket.GetDescriptor(), pair[0]);
    ASSERT_EQ(write(pair[1], "x", 1), 1);
    char byte = 0;
    EXPECT_EQ(mSocket.Recv(&byte, 1), 1);
    EXPECT_EQ(byte, 'x');

    // Open on a socket that already holds a descriptor releases that one first, here the adopted
    // pair[0].
    ASSERT_TRUE(mSocket.Open());
    EXPECT_FALSE(IsOpenDescriptor(pair[0]));
    const int reopened = mSocket.GetDescriptor();
    mSocket.Close();
    EXPECT_FALSE(mSocket.IsOpen());
    EXPECT_FALSE(IsOpenDescriptor(reopened));
    // A second Close on an already closed socket is expected to return without failing the test.
    mSocket.Close();
    close(pair[1]);
}

TEST_F(TCPSocketTest, SendToClosedPeerFailsWithoutSigpipe)
{
    ConnectToListener();
    close(mPeer);
    mPeer = -1;
    // The first send may still be accepted; the peer's reset fails a later one.
    const std::vector<char> block(64 * 1024, 'a');
    ssize_t result = 0;
    for (int i = 0; i < 100 && result >= 0; ++i)
    {
        result = mSocket.Send(block.data(), block.size());
    }
    EXPECT_EQ(result, -1);
    // SIGPIPE's default action ends the process, so reaching this check at all shows Send returned
    // -1 instead of raising it.
    EXPECT_TRUE(errno == EPIPE || errno == ECONNRESET) << std::strerror(errno);
}

TEST_F(TCPSocketTest, InterruptedRecvIsRepeated)
{
    ConnectToListener();
    const InterruptingSignal signal;
    // pthread_kill needs the reading thread's handle, taken here before the peer thread starts.
    const pthread_t reader = pthread_self();
    // The peer interrupts the blocked Recv five times, 20 ms apart, before sending the byte, so
    // Recv returns 1 only if it repeats the call after each interruption.
    std::thread peer([this, reader] {
        for (int i = 0; i < 5; ++i)
        {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            pthread_kill(reader, InterruptingSignal::kSignal);
        }
        send(mPeer, "z", 1, 0);
    });
    char byte = 0;
    const ssize_t result = mSocket.Recv(&byte, 1);
    peer.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(byte, 'z');
}

TEST_F(TCPSocketTest, InterruptedAndPartialSendsDeliverTheWholeBuffer)
{
    ConnectToListener();
    const InterruptingSignal signal;
    // 16 MiB is far more than the socket buffers take at once, so Send blocks on a full buffer and
    // is left with partial writes to finish.
    std::vector<char> data(16 * 1024 * 1024);
    for (std::size_t i = 0; i < data.size(); ++i)
    {
        // The value depends on both the position and its 4096-byte block, so a lost, doubled or
        // reordered chunk changes the comparison.
        data[i] = static_cast<char>(i * 7 + i / 4096);
    }
    std::vector<char> received;
    received.reserve(data.size());
    const pthread_t sender = pthread_self();
    std::atomic<bool> sending{true};
    std::thread peer([&] {
        char chunk[4096];
        ssize_t n;
        while ((n = recv(mPeer, chunk, sizeof(chunk), 0)) > 0)
        {
            received.insert(received.end(), chunk, chunk + n);
            // Interrupt the sender now and then while it is blocked on a full buffer.
            if (sending && received.size() % (256 * 1024) < sizeof(chunk))
            {
                pthread_kill(sender, InterruptingSignal::kSignal);
            }
        }
    });
    const ssize_t result = mSocket.Send(data.data(), data.size());
    sending = false;
    // Closing ends the peer's recv loop with 0, so join returns once every byte has been read.
    mSocket.Close();
    peer.join();
    EXPECT_EQ(result, static_cast<ssize_t>(data.size()));
    EXPECT_TRUE(received == data);
}
