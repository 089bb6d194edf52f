/*
 * Drives the Network link class against a real loopback TCP server to pin down its wire framing,
 * its error lines and its end reports. Each message travels as a 4-byte big-endian length prefix
 * followed by the payload, which Prefix and Frame build here. The NetworkLink fixture connects a
 * Network to a LoopbackListener in SetUp and writes server bytes from a helper thread, so reads
 * and writes can be checked while standard output and standard error are captured. TearDown joins
 * that thread before it closes the server socket. Standalone tests cover connecting, port checks,
 * end reports and the script class that exposes setServer and setPort.
 */
#include "network/Network.h"
#include "support/InterruptingSignal.h"
#include "support/LoopbackListener.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

using testing::internal::CaptureStderr;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStderr;
using testing::internal::GetCapturedStdout;

namespace
{

// Each error line quotes strerror text between one of these prefixes and a closing quote, as
// ReadErrorLine shows.
const std::string kReadError = "(GetMessage) ERROR:  read returned error '";
const std::string kSendError = "(PutMessage) ERROR:  send returned error '";
// Written once for each payload skipped for its length; the tests show 16380 bytes is the shortest
// length skipped and 16379 the longest received.
const std::string kTooLong = "too long message; skipped\n";

std::string Prefix(std::uint32_t length)
{
    // htonl puts the length in network byte order, so Prefix(5) yields the bytes 00 00 00 05
    // whatever the host order.
    const std::uint32_t wire = htonl(length);
    return std::string(reinterpret_cast<const char*>(&wire), sizeof(wire));
}

std::string Frame(const std::string& payload)
{
    // For example, Frame("(syn)") is 9 bytes: a prefix holding 5, then the text.
    return Prefix(static_cast<std::uint32_t>(payload.size())) + payload;
}

std::string ReadErrorLine(int error)
{
    // Matches the exact line GetMessage writes when a read fails, including the space before the
    // newline.
    return kReadError + std::strerror(error) + "' \n";
}

/** The lines Connect writes, and its result. */
struct ConnectOutcome
{
    bool connected;
    std::string out;
    std::string err;
};

// Captures both streams around one Connect call and ends both captures before returning, so the
// caller sees only the console lines that this call wrote.
ConnectOutcome ConnectCaptured(Network& network)
{
    CaptureStdout();
    CaptureStderr();
    const bool connected = network.Connect();
    std::string err = GetCapturedStderr();
    return {connected, GetCapturedStdout(), err};
}

/** How a link ended, and what it reported about that. */
struct EndReport
{
    Network::End end;
    bool normal;
    std::string out;
    std::string err;
};

// GetEnd is read after ReportEnd, so the struct pairs the kind of end with the lines ReportEnd
// wrote for it.
EndReport ReportEndCaptured(const Network& network)
{
    CaptureStdout();
    CaptureStderr();
    const bool normal = network.ReportEnd();
    std::string err = GetCapturedStderr();
    return {network.GetEnd(), normal, GetCapturedStdout(), err};
}

/** Sends the interrupting signal to one thread a few times, so that its blocked
 *  waits see EINTR. */
class Interrupter
{
public:
    // Five signals 50 ms apart give about a quarter second in which any blocking wait of the
    // target thread is interrupted more than once.
    explicit Interrupter(pthread_t target)
    {
        mThread = std::thread([target] {
            for (int i = 0; i < 5; ++i)
            {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                pthread_kill(target, InterruptingSignal::kSignal);
            }
        });
    }
    // Joining in the body keeps mSignal alive until the last pthread_kill has been sent, because
    // members are destroyed only after the destructor body runs.
    ~Interrupter() { mThread.join(); }
    Interrupter(const Interrupter&) = delete;
    Interrupter& operator=(const Interrupter&) = delete;

private:
    // Declared before mThread, and so constructed before the thread starts in the constructor
    // body; its lifetime brackets every signal that thread sends.
    const InterruptingSignal mSignal;
    std::thread mThread;
};

/** A link connected to a server socket in the test. The server writes from a
 *  thread, so that writes larger than the socket buffers cannot block the test. */
class NetworkLink : public testing::Test
{
protected:
    // SetUp leaves mNetwork connected and mServer holding the accepted peer; a failed assertion
    // here stops the test before its body runs.
    void SetUp() override
    {
        mNetwork.SetPort(mListener.GetPort());
        const ConnectOutcome outcome = ConnectCaptured(mNetwork);
        ASSERT_TRUE(outcome.connected) << outcome.err;
        mServer = mListener.Accept();
        ASSERT_GE(mServer, 0);
        const int one = 1;
        // TCP_NODELAY sends each small piece at once instead of letting Nagle's algorithm merge it
        // with the next one, which the piecewise tests rely on.
        setsockopt(mServer, IPPROTO_TCP, TCP_NODELAY, &one, sizeof(one));
    }

    void TearDown() override
    {
        // The writer must finish before mServer is closed, or it could send on a descriptor that
        // is already closed or has been reused.
        JoinWriter();
        if (mServer >= 0)
        {
            close(mServer);
        }
    }

    /** Writes the pieces in order, pausing between them so that each arrives on its own. */
    void Serve(std::vector<std::string> pieces, bool closeAfter = false)
    {
        // Assigning to a std::thread that is still joinable calls std::terminate, so any earlier
        // writer is joined first.
        JoinWriter();
        mWriter = std::thread([this, pieces = std::move(pieces), closeAfter] {
            for (std::size_t i = 0; i < pieces.size(); ++i)
            {
                if (i > 0)
                {
                    // A 5 ms gap between pieces lets the reader meet each piece in a read of its
                    // own, for example a prefix arriving one byte at a time.
                    std::this_thread::sleep_for(std::chrono::milliseconds(5));
                }
                WriteAll(pieces[i]);
            }
            if (closeAfter)
            {
                // Half-closing sends end of stream while the socket stays open for TearDown to
                // close.
                shutdown(mServer, SHUT_WR);
            }
        });
    }

    void Serve(const std::string& bytes, bool closeAfter = false)
    {
        Serve(std::vector<std::string>{bytes}, closeAfter);
    }

    void WriteAll(const std::string& bytes)
    {
        std::size_t sent = 0;
        while (sent < bytes.size())
        {
            // MSG_NOSIGNAL turns a write to a closed peer into an error instead of SIGPIPE; the
            // loop also covers partial sends of large pieces.
            const ssize_t n = send(mServer, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
            if (n <= 0)
            {
                // An error or a zero result ends the write silently; the test then sees only the
                // bytes that got through.
                return;
            }
            sent += static_cast<std::size_t>(n);
        }
    }

    void JoinWriter()
    {
        if (mWriter.joinable())
        {
            mWriter.join();
        }
    }

    std::string ReadFromServer(std::size_t count)
    {
        std::string bytes(count, '\0');
        // MSG_WAITALL blocks until count bytes have arrived, the peer closes or an error occurs; a
        // result of -1 or 0 leaves an empty string.
        const ssize_t n = recv(mServer, bytes.data(), count, MSG_WAITALL);
        bytes.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
        return bytes;
    }

    /** GetMessage with standard error captured. */
    bool Receive(std::string& out, std::string& err)
    {
        CaptureStderr();
        // Standard error is captured around this single GetMessage call, so err holds only the
        // lines that call wrote.
        const bool received = mNetwork.GetMessage(out);
        err = GetCapturedStderr();
        return received;
    }

    LoopbackListener mListener;
    Network mNetwork;
    int mServer = -1;
    std::thread mWriter;
};

} // namespace

TEST_F(NetworkLink, ReceivesMessagesInOrder)
{
    const std::string perception = "(time (now 12.34))(GS (t 0.00) (pm BeforeKickOff))";
    // Both frames go out in one write, so the receiver must split them by their prefixes and keep
    // the second frame for the next call.
    Serve(Frame(perception) + Frame("(hear 1 self hi)"));
    std::string out;
    std::string err;
    ASSERT_TRUE(Receive(out, err));
    EXPECT_EQ(out, perception);
    ASSERT_TRUE(Receive(out, err));
    EXPECT_EQ(out, "(hear 1 self hi)");
    EXPECT_EQ(err, "");
}

TEST_F(NetworkLink, PayloadEdgeCases)
{
    // 16379 is the longest payload the tests show being received; one byte more is skipped as too
    // long.
    const std::string largest(16379, 'x');
    // Received text stops at the first NUL byte: (a)\0(b) yields (a), and a leading NUL yields
    // empty text, as an empty payload does.
    const struct
    {
        std::string payload;
        std::string expected;
    } cases[] = {
        {"", ""},
        {largest, largest},
        {std::string("(a)\0(b)", 7), "(a)"},
        {std::string("\0tail", 5), ""},
    };
    for (const auto& c : cases)
    {
        Serve(Frame(c.payload));
        // Starting from non-empty text shows that even an empty result replaces what out held.
        std::string out = "previous";
        std::string err;
        ASSERT_TRUE(Receive(out, err)) << c.payload.size();
        EXPECT_EQ(out, c.expected);
        EXPECT_EQ(err, "");
    }
}

TEST_F(NetworkLink, PrefixAssembledFromSingleBytes)
{
    const std::string frame = Frame("(syn)");
    // The 4-byte prefix arrives one byte per piece and the payload in two pieces, so GetMessage
    // must assemble a prefix across separate reads.
    Serve({frame.substr(0, 1), frame.substr(1, 1), frame.substr(2, 1), frame.substr(3, 1), frame.substr(4, 2),
           frame.substr(6)});
    std::string out;
    std::string err;
    ASSERT_TRUE(Receive(out, err));
    EXPECT_EQ(out, "(syn)");
}

TEST_F(NetworkLink, TooLongMessageIsSkippedAndTheNextReceived)
{
    // The first prefix announces 16380 bytes, one over the received maximum, so those bytes are
    // drained and the 2-byte frame after them is returned; the second announces 49141, three times
    // 16380 plus one, and is skipped the same way before (next).
    Serve({Prefix(16380), std::string(16380, 'y') + Frame(std::string(2, 'y')), Prefix(16380 * 3 + 1),
           std::string(16380 * 3 + 1, 'z') + Frame("(next)")});
    std::string out;
    std::string err;
    ASSERT_TRUE(Receive(out, err));
    EXPECT_EQ(out, "yy");
    // The skip note is written during the call that returns the next message, not by a separate
    // failed call.
    EXPECT_EQ(err, kTooLong);
    ASSERT_TRUE(Receive(out, err));
    EXPECT_EQ(out, "(next)");
    EXPECT_EQ(err, kTooLong);
}

TEST_F(NetworkLink, PrefixUpToTheSkipBoundIsSkipped)
{
    // 1 << 20 is 1048576 bytes, the largest prefix that is still drained rather than treated as a
    // stream out of step.
    const std::uint32_t bound = 1u << 20;
    Serve({Prefix(bound), std::string(bound, 's') + Frame("(after)")});
    std::string out;
    std::string err;
    ASSERT_TRUE(Receive(out, err));
    EXPECT_EQ(out, "(after)");
    EXPECT_EQ(err, kTooLong);
    // Skipping a payload leaves the link open.
    EXPECT_EQ(mNetwork.GetEnd(), Network::End::eOpen);
}

TEST_F(NetworkLink, PrefixBeyondTheSkipBoundFailsAtOnce)
{
    // The payload is never read: a corrupt prefix must not make the agent wait for gigabytes.
    for (const std::uint32_t length : {(1u << 20) + 1u, 0xFFFFFFFFu})
    {
        // Each length gets a fresh link because the failure ends it; the fixture's own connection
        // stays untouched.
        Network network;
        network.SetPort(mListener.GetPort());
        ASSERT_TRUE(ConnectCaptured(network).connected);
        const int server = mListener.Accept();
        const std::string prefix = Prefix(length);
        // Only the prefix is sent, so a receive that tried to drain the payload would block
        // instead of failing.
        ASSERT_EQ(send(server, prefix.data(), prefix.size(), 0), 4);

        std::string out = "previous";
        CaptureStderr();
        EXPECT_FALSE(network.GetMessage(out));
        // The line names the length in decimal: 1048577 for the first case and 4294967295 for
        // 0xFFFFFFFF.
        EXPECT_EQ(GetCapturedStderr(), "(GetMessage) ERROR: length prefix " + std::to_string(length) +
                                           " is beyond any message; the stream is out of step\n");
        EXPECT_EQ(out, "previous");
        EXPECT_EQ(network.GetEnd(), Network::End::eFailed);
        close(server);
    }
}

TEST_F(NetworkLink, ServerClosingMidMessageIsAFailedLink)
{
    // After the prefix, inside the payload, inside the prefix, inside a skipped
    // payload; before and after a whole message: the half message is lost, and
    // only the end report speaks, once (a close sets no error number to report).
    const struct
    {
        // stream is what the server sends, after the optional whole message, before it closes;
        // before is the line GetMessage itself writes, which is the skip note only when the close
        // falls inside a skipped payload.
        std::string stream;
        std::string before;
    } cases[] = {
        {Prefix(5), ""},
        {Prefix(5) + "ab", ""},
        {Prefix(5).substr(0, 2), ""},
        {Prefix(16380) + "ab", kTooLong},
    };
    // The end report names the peer by address and by the port the listener was given.
    const std::string server = "the simulation server at 127.0.0.1:" + std::to_string(mListener.GetPort());
    for (const bool afterMessage : {false, true})
    {
        for (const auto& c : cases)
        {
            SCOPED_TRACE(testing::Message() << "after a message " << afterMessage << ", " << c.stream.size()
                                            << " bytes of the next");
            Network network;
            network.SetPort(mListener.GetPort());
            ASSERT_TRUE(ConnectCaptured(network).connected);
            const int peer = mListener.Accept();
            // With afterMessage set, a whole frame comes before the partial one, so the cut must
            // not disturb a message already delivered.
            const std::string stream = (afterMessage ? Frame("(time (now 1))") : "") + c.stream;
            ASSERT_EQ(send(peer, stream.data(), stream.size(), 0), static_cast<ssize_t>(stream.size()));
            // Closing right after the write makes the reader meet end of stream inside the partial
            // frame.
            close(peer);

            std::string out = "previous";
            if (afterMessage)
            {
                // The complete frame is still delivered even though the peer has already closed.
                ASSERT_TRUE(network.GetMessage(out));
            }
            const std::string previous = out;
            CaptureStderr();
            EXPECT_FALSE(network.GetMessage(out));
            EXPECT_EQ(GetCapturedStderr(), c.before);
            EXPECT_EQ(out, previous);

            const EndReport report = ReportEndCaptured(network);
            // Every cut is reported as eCut and counts as not normal, whether or not a message
            // came before it.
            EXPECT_EQ(report.end, Network::End::eCut);
            EXPECT_FALSE(report.normal);
            EXPECT_EQ(report.err, "(Network) ERROR: " + server + " closed the connection in the middle of a message\n");
            EXPECT_EQ(report.out, "");
        }
    }
}

TEST_F(NetworkLink, InterruptedWaitFailsTheReceive)
{
    // First a silent server, then one that stops in the middle of a payload.
    for (const std::string& written : {std::string(), Prefix(10) + "abc"})
    {
        // WriteAll runs on the test thread here, which is fine for at most 7 bytes.
        WriteAll(written);
        std::string out = "previous";
        std::string err;
        {
            // The signals reach the test thread while it blocks in GetMessage; leaving the block
            // joins the sender before the checks run.
            const Interrupter interrupter(pthread_self());
            EXPECT_FALSE(Receive(out, err));
        }
        EXPECT_EQ(out, "previous");
        // An interrupted wait writes nothing to standard error and leaves out as it was.
        EXPECT_EQ(err, "");
    }
}

TEST_F(NetworkLink, PutMessageFramesTheText)
{
    CaptureStderr();
    // The reads below show that an empty text puts nothing on the wire, because the first 33 bytes
    // read are the scene frame itself.
    EXPECT_TRUE(mNetwork.PutMessage(""));
    EXPECT_TRUE(mNetwork.PutMessage("(scene rsg/agent/nao/nao.rsg)"));
    EXPECT_TRUE(mNetwork.PutMessage("(syn)"));
    EXPECT_EQ(GetCapturedStderr(), "");
    // 33 is the 4-byte prefix plus the 29-byte command; 29 is 0x1d, the prefix's last byte.
    EXPECT_EQ(ReadFromServer(33), std::string("\0\0\0\x1d", 4) + "(scene rsg/agent/nao/nao.rsg)");
    EXPECT_EQ(ReadFromServer(9), std::string("\0\0\0\x05", 4) + "(syn)");
}

TEST_F(NetworkLink, PutMessageToGoneServerFailsWithoutSigpipe)
{
    // mServer is set to -1 so that TearDown does not close it a second time.
    close(mServer);
    mServer = -1;
    const std::string command(4096, 'c');
    bool sent = true;
    CaptureStderr();
    // The first sends may still succeed into the socket buffers, so up to 100 commands of 4096
    // bytes are tried until one fails.
    for (int i = 0; i < 100 && sent; ++i)
    {
        sent = mNetwork.PutMessage(command);
    }
    const std::string err = GetCapturedStderr();
    EXPECT_FALSE(sent);
    // The error is EPIPE or ECONNRESET depending on whether the peer's reset has arrived; the test
    // process survives only if the send suppresses SIGPIPE, whose default action ends the process.
    EXPECT_TRUE(err == kSendError + std::strerror(EPIPE) + "' \n" ||
                err == kSendError + std::strerror(ECONNRESET) + "' \n")
        << err;
}

TEST_F(NetworkLink, CloseEndsTheLinkForGood)
{
    CaptureStdout();
    mNetwork.Close();
    EXPECT_EQ(GetCapturedStdout(), "closed connection to 127.0.0.1:" + std::to_string(mListener.GetPort()) + "\n");

    std::string out = "previous";
    std::string err;
    EXPECT_FALSE(Receive(out, err));
    // A closed link reads from an invalid descriptor, so the error is EBADF and out keeps its
    // text.
    EXPECT_EQ(err, ReadErrorLine(EBADF));
    EXPECT_EQ(out, "previous");

    CaptureStderr();
    EXPECT_FALSE(mNetwork.PutMessage("(syn)"));
    EXPECT_EQ(GetCapturedStderr(), kSendError + std::strerror(EBADF) + "' \n");
}

TEST_F(NetworkLink, HighDescriptorIsWaitedOn)
{
    // The soft open-file limit is raised to FD_SETSIZE + 1, capped by the hard limit, so that
    // descriptor number FD_SETSIZE can exist; the original limit is restored at the end.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    const rlim_t needed = FD_SETSIZE + 1;
    if (limit.rlim_cur < needed)
    {
        rlimit raised = limit;
        raised.rlim_cur = std::min<rlim_t>(needed, limit.rlim_max);
        setrlimit(RLIMIT_NOFILE, &raised);
    }
    rlimit now{};
    getrlimit(RLIMIT_NOFILE, &now);
    if (now.rlim_cur < needed)
    {
        GTEST_SKIP() << "cannot open a descriptor above FD_SETSIZE";
    }
    // A link whose descriptor does not fit a select() set.
    struct HighLink : Network
    {
        // Reaches the link's socket member to hand it a descriptor made outside Connect.
        void Take(int descriptor) { mSocket.Adopt(descriptor); }
    } link;
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // dup2 places one end at exactly FD_SETSIZE, the first number an fd_set cannot hold, and the
    // original descriptor is then closed.
    ASSERT_EQ(dup2(pair[0], FD_SETSIZE), FD_SETSIZE);
    close(pair[0]);
    link.Take(FD_SETSIZE);
    const std::string frame = Frame("(high)");
    ASSERT_EQ(write(pair[1], frame.data(), frame.size()), static_cast<ssize_t>(frame.size()));
    std::string out;
    // Receiving here shows that waiting on the socket works for a descriptor that no select() set
    // could hold.
    EXPECT_TRUE(link.GetMessage(out));
    EXPECT_EQ(out, "(high)");
    close(pair[1]);
    setrlimit(RLIMIT_NOFILE, &limit);
}

TEST(NetworkConnect, ConnectionRefusedClosesTheLink)
{
    // The test expects nothing to accept on this port, so the connection is refused.
    const int port = LoopbackListener::ClosedPort();
    Network network;
    network.SetPort(port);
    const ConnectOutcome outcome = ConnectCaptured(network);
    EXPECT_FALSE(outcome.connected);
    EXPECT_EQ(outcome.out, "connecting to TCP 127.0.0.1:" + std::to_string(port) + "\n");
    // A refused connection closes the socket, so the receive that follows fails with EBADF and
    // Close prints no note.
    EXPECT_EQ(outcome.err, std::string("connection failed with: '") + std::strerror(ECONNREFUSED) + "'\n");

    std::string out = "previous";
    CaptureStderr();
    EXPECT_FALSE(network.GetMessage(out));
    EXPECT_EQ(GetCapturedStderr(), ReadErrorLine(EBADF));
    EXPECT_EQ(out, "previous");

    CaptureStdout();
    network.Close();
    EXPECT_EQ(GetCapturedStdout(), "") << "a link that never opened has no close note";
}

TEST(NetworkConnect, UnresolvableHostFailsTheConnection)
{
    Network network;
    // Only the host changes; the expected line shows the default port 3100.
    network.SetServer("no-such-host.invalid");
    const ConnectOutcome outcome = ConnectCaptured(network);
    EXPECT_FALSE(outcome.connected);
    EXPECT_EQ(outcome.out, "connecting to TCP no-such-host.invalid:3100\n");
    // rfind at position 0 checks only the start of the line, because the resolver's own message
    // after it may vary.
    EXPECT_EQ(outcome.err.rfind("connection failed with: 'cannot resolve host 'no-such-host.invalid': ", 0), 0u)
        << outcome.err;
    std::string out;
    CaptureStderr();
    EXPECT_FALSE(network.GetMessage(out));
    EXPECT_EQ(GetCapturedStderr(), ReadErrorLine(EBADF));
}

TEST(NetworkConnect, PortOutsideTheRangeIsRefusedAndTheOldOneKept)
{
    const LoopbackListener listener;
    Network network;
    ASSERT_TRUE(network.SetPort(listener.GetPort()));
    // 65536 + port checks that the value is not taken modulo 65536, which would map it back to the
    // valid port itself.
    for (const int port : {0, -1, 65536, 65536 + listener.GetPort()})
    {
        CaptureStderr();
        EXPECT_FALSE(network.SetPort(port));
        EXPECT_EQ(GetCapturedStderr(), "(Network) ERROR: port " + std::to_string(port) + " is outside 1..65535; keeping " +
                                           std::to_string(listener.GetPort()) + "\n");
    }
    const ConnectOutcome outcome = ConnectCaptured(network);
    EXPECT_TRUE(outcome.connected) << outcome.err;
    EXPECT_EQ(outcome.out, "connecting to TCP 127.0.0.1:" + std::to_string(listener.GetPort()) + "\n");
    close(listener.Accept());

    Network edges;
    // 1 and 65535 are the inclusive ends of the accepted range.
    EXPECT_TRUE(edges.SetPort(1));
    EXPECT_TRUE(edges.SetPort(65535));
}

TEST(NetworkConnect, NeverConnectedLinkFailsAtOnce)
{
    Network network;
    std::string out = "previous";
    CaptureStderr();
    EXPECT_FALSE(network.GetMessage(out));
    // A link that never connected reports ENOTCONN rather than EBADF, unlike one whose connect
    // failed.
    EXPECT_EQ(GetCapturedStderr(), ReadErrorLine(ENOTCONN));
    EXPECT_EQ(out, "previous");

    CaptureStdout();
    network.Close();
    EXPECT_EQ(GetCapturedStdout(), "closed connection to 127.0.0.1:3100\n");
}

TEST(NetworkEnd, UnreachableServerIsAFailureNamingHostAndPort)
{
    const int port = LoopbackListener::ClosedPort();
    Network network;
    network.SetPort(port);
    ConnectCaptured(network);
    const EndReport report = ReportEndCaptured(network);
    // A refused connect is reported as eUnreachable, a failure written on standard error.
    EXPECT_EQ(report.end, Network::End::eUnreachable);
    EXPECT_FALSE(report.normal);
    EXPECT_EQ(report.err, "(Network) ERROR: could not connect to the simulation server at 127.0.0.1:" +
                              std::to_string(port) + "\n");
    EXPECT_EQ(report.out, "");
}

TEST(NetworkEnd, ServerLeavingIsANormalEndOnlyAfterAMessage)
{
    // The server's close or reset after the game, seen by the next receive or by
    // the answer still going out, is said once, by the end report; before the
    // first message it is a failure.
    enum class Leave
    {
        eClose,
        eReset
    };
    const struct
    {
        // afterMessage says whether one frame was received first; sending picks PutMessage over
        // GetMessage; lineAtTheCall is what that call itself writes to standard error.
        bool afterMessage;
        Leave leave;
        bool sending;
        Network::End end;
        std::string lineAtTheCall;
    } cases[] = {
        {true, Leave::eClose, false, Network::End::eClosed, ""},
        {true, Leave::eReset, false, Network::End::eClosed, ""},
        {true, Leave::eReset, true, Network::End::eClosed, ""},
        {false, Leave::eClose, false, Network::End::eClosedEarly, ""},
        {false, Leave::eReset, false, Network::End::eFailed, ReadErrorLine(ECONNRESET)},
        {false, Leave::eReset, true, Network::End::eFailed, kSendError + std::strerror(ECONNRESET) + "' \n"},
    };
    // After a message, a close or a reset is eClosed with nothing written at the call, whether
    // receiving or sending; before any message, a close is eClosedEarly and a reset is eFailed
    // with the read or send error line.
    const LoopbackListener listener;
    const std::string server = "the simulation server at 127.0.0.1:" + std::to_string(listener.GetPort());
    for (const auto& c : cases)
    {
        SCOPED_TRACE(testing::Message() << "after a message " << c.afterMessage << ", reset "
                                        << (c.leave == Leave::eReset) << ", sending " << c.sending);
        Network network;
        network.SetPort(listener.GetPort());
        ASSERT_TRUE(ConnectCaptured(network).connected);
        const int peer = listener.Accept();
        std::string out;
        if (c.afterMessage)
        {
            const std::string frame = Frame("(time (now 1))");
            ASSERT_EQ(send(peer, frame.data(), frame.size(), 0), static_cast<ssize_t>(frame.size()));
            ASSERT_TRUE(network.GetMessage(out));
        }
        if (c.leave == Leave::eReset)
        {
            // SO_LINGER with a zero timeout makes close send a reset instead of an orderly
            // shutdown.
            const linger abortive{1, 0};
            setsockopt(peer, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
        }
        close(peer);
        CaptureStderr();
        EXPECT_FALSE(c.sending ? network.PutMessage("(syn)") : network.GetMessage(out));
        EXPECT_EQ(GetCapturedStderr(), c.lineAtTheCall);

        const EndReport report = ReportEndCaptured(network);
        EXPECT_EQ(report.end, c.end);
        // Only eClosed counts as a normal end.
        EXPECT_EQ(report.normal, c.end == Network::End::eClosed);
        const std::string expected =
            c.end == Network::End::eClosed        ? "(Network) " + server + " closed the connection\n"
            : c.end == Network::End::eClosedEarly ? "(Network) ERROR: " + server + " closed the connection before its first message\n"
                                                  : "(Network) ERROR: the link to " + server + " failed\n";
        EXPECT_EQ(report.out + report.err, expected);
        // A normal end writes its line on standard output and a failure writes on standard error,
        // never both.
        EXPECT_EQ(report.normal ? report.err : report.out, "") << "a normal end on standard output, a failure on error";
    }
}

TEST_F(NetworkLink, SilentServerEndsTheLinkAfterTheLimit)
{
    // A server that stalls in the middle of a message, longer than any of its pauses.
    WriteAll(Prefix(10) + "abc");
    std::string out = "previous";
    std::string err;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(Receive(out, err));
    const auto waited = std::chrono::steady_clock::now() - start;
    // The wait lasts at least the silence limit and, allowing 2 s of slack, not much longer.
    EXPECT_GE(waited, std::chrono::milliseconds(Network::kSilenceLimitMs));
    EXPECT_LT(waited, std::chrono::milliseconds(Network::kSilenceLimitMs + 2000));
    EXPECT_EQ(out, "previous");
    EXPECT_EQ(err, "");

    const EndReport report = ReportEndCaptured(mNetwork);
    EXPECT_EQ(report.end, Network::End::eSilent);
    EXPECT_FALSE(report.normal);
    EXPECT_EQ(report.err, "(Network) ERROR: the simulation server at 127.0.0.1:" + std::to_string(mListener.GetPort()) +
                              " sent nothing for " + std::to_string(Network::kSilenceLimitMs / 1000) + " s\n");
}

TEST_F(NetworkLink, InterruptionIsNoFailure)
{
    std::string out;
    std::string err;
    {
        const Interrupter interrupter(pthread_self());
        // With no data and repeated signals, the receive fails quietly.
        EXPECT_FALSE(Receive(out, err));
    }
    const EndReport report = ReportEndCaptured(mNetwork);
    EXPECT_EQ(report.end, Network::End::eInterrupted);
    // An interrupted link counts as a normal end and reports nothing.
    EXPECT_TRUE(report.normal);
    EXPECT_EQ(report.out + report.err, "");
}

TEST(NetworkClass, DeclaresBaseFunctionsAndFactory)
{
    // The class object describes Network to the script layer: its name, its one base, its two
    // script functions and a factory that makes Network objects.
    auto cls = std::make_shared<Class_Network>();
    cls->DefineClass();
    EXPECT_EQ(cls->GetName(), "Network");
    EXPECT_EQ(cls->GetBaseClasses(), std::vector<std::string>{"zeitgeist/Leaf"});
    EXPECT_EQ(cls->GetFunctionNames(), (std::vector<std::string>{"setServer", "setPort"}));
    EXPECT_NE(std::dynamic_pointer_cast<Network>(cls->Create()), nullptr);
}

TEST(NetworkClass, ScriptFunctionsTakeExactlyOneValueOfTheirType)
{
    auto cls = std::make_shared<Class_Network>();
    cls->DefineClass();
    auto network = std::dynamic_pointer_cast<Network>(cls->Create());
    ASSERT_NE(network, nullptr);
    const int port = LoopbackListener::ClosedPort();
    network->SetPort(port);

    zeitgeist::ParameterList none;
    zeitgeist::ParameterList twoInts;
    twoInts.AddValue(1);
    twoInts.AddValue(2);
    zeitgeist::ParameterList oneFloat;
    oneFloat.AddValue(3100.0f);
    zeitgeist::ParameterList oneText;
    oneText.AddValue("localhost");
    zeitgeist::ParameterList twoTexts;
    twoTexts.AddValue("localhost");
    twoTexts.AddValue("localhost");
    zeitgeist::ParameterList oneInt;
    oneInt.AddValue(1);
    zeitgeist::ParameterList oneBool;
    oneBool.AddValue(true);

    const struct
    {
        const char* function;
        const zeitgeist::ParameterList* args;
    } rejected[] = {
        {"setPort", &none},      {"setPort", &twoInts},   {"setPort", &oneFloat},  {"setPort", &oneText},
        {"setPort", &oneBool},   {"setServer", &none},    {"setServer", &twoTexts}, {"setServer", &oneInt},
        {"setServer", &oneBool},
    };
    for (const auto& r : rejected)
    {
        zeitgeist::ScriptValue result;
        // Invoke returns true because the function exists; the rejected argument list shows only
        // in the false result.
        ASSERT_TRUE(network->Invoke(r.function, *r.args, result)) << r.function;
        EXPECT_EQ(result, zeitgeist::ScriptValue(false)) << r.function << " with " << r.args->GetSize();
    }
    // The connect line still names the port set before, so no rejected call changed the host or
    // the port.
    EXPECT_EQ(ConnectCaptured(*network).out, "connecting to TCP 127.0.0.1:" + std::to_string(port) + "\n");

    zeitgeist::ParameterList outOfRange;
    outOfRange.AddValue(port + 65536);
    zeitgeist::ScriptValue result;
    CaptureStderr();
    ASSERT_TRUE(network->Invoke("setPort", outOfRange, result));
    // The out-of-range error line is captured and dropped here; its text is checked in
    // PortOutsideTheRangeIsRefusedAndTheOldOneKept.
    GetCapturedStderr();
    EXPECT_EQ(result, zeitgeist::ScriptValue(false));

    const int newPort = LoopbackListener::ClosedPort();
    zeitgeist::ParameterList inRange;
    inRange.AddValue(newPort);
    ASSERT_TRUE(network->Invoke("setPort", inRange, result));
    EXPECT_EQ(result, zeitgeist::ScriptValue(true));
    ASSERT_TRUE(network->Invoke("setServer", oneText, result));
    EXPECT_EQ(result, zeitgeist::ScriptValue(true));
    EXPECT_EQ(ConnectCaptured(*network).out, "connecting to TCP localhost:" + std::to_string(newPort) + "\n");
}
