#ifndef ZARVON_NETWORK_H
#define ZARVON_NETWORK_H

#include "net/TCPSocket.h"
#include "zeitgeist/Class.h"
#include "zeitgeist/Leaf.h"

#include <cstddef>
#include <cstdint>
#include <string>

/** The agent's TCP link to the simulation server.
 *
 * Every message, in both directions, is a 4-byte payload length in network
 * byte order followed by the payload. Errors are written to standard error,
 * the connect and close notes to standard output.
 */
class Network : public zeitgeist::Leaf
{
public:
    Network();
    ~Network() override;

    /** How the link ended; only the first end counts. */
    enum class End
    {
        eOpen,        ///< not ended (or never used)
        eUnreachable, ///< the connection could not be made
        eClosedEarly, ///< the server closed the stream before its first message began
        eClosed,      ///< the server closed the stream (or reset it) between messages, after messages had flowed
        eCut,         ///< the server closed the stream in the middle of a message, whose rest is lost
        eInterrupted, ///< a signal broke the wait for the server
        eSilent,      ///< the server sent nothing for kSilenceLimitMs
        eFailed       ///< a read or send error, or a stream out of step
    };

    /** A server that sends nothing for this long is taken as gone: far longer than
     *  its pauses (the first message in sync mode comes after about 2 s). */
    static constexpr int kSilenceLimitMs = 10000;

    void OnLink() override {}

    /** Takes effect at the next Connect. */
    void SetServer(const std::string& host) { mHost = host; }
    /** Refuses (with a line on standard error) a port outside 1..65535 and keeps the old one. */
    bool SetPort(int port);

    bool Connect();
    void Close();

    /** Receives one message into out; out is left alone on failure. A message
     *  too long for the receive buffer is skipped and the next one received; one
     *  longer than any real message fails the receive. */
    bool GetMessage(std::string& out);
    /** Sends text as one message; an empty text sends nothing and succeeds. */
    bool PutMessage(const std::string& text);

    /** Waits until the socket is readable; false when the wait fails
     *  (interrupted: errno EINTR), nothing came for kSilenceLimitMs (errno
     *  ETIMEDOUT) or the socket is not open. */
    bool WaitReadable();

    End GetEnd() const { return mEnd; }
    /** Whether a message has arrived on this link. */
    bool HasReceived() const { return mReceivedAny; }
    /** Writes one line on how the link ended, naming host and port: a failure to
     *  standard error, the server's normal close to standard output. True unless
     *  the link failed or never worked. The ends it names are not reported
     *  where they happen, so that each is said once. */
    bool ReportEnd() const;

protected:
    // Reachable from a derived link, which may run over a descriptor that is already connected.
    rcss::net::TCPSocket mSocket;

private:
    static constexpr std::size_t kReceiveBufferSize = 16384;
    static constexpr std::size_t kPrefixSize = 4;
    /** Room for the prefix and a terminating zero byte is kept. */
    static constexpr std::uint32_t kMaxPayload = kReceiveBufferSize - kPrefixSize - 1;
    /** Longer payloads are skipped up to this size, well above anything a server
     *  sends; a longer prefix means the stream is out of step. */
    static constexpr std::uint32_t kMaxSkippedPayload = 1u << 20;
    static constexpr int kMaxPort = 65535;

    bool ReceiveLength(std::uint32_t& length);
    /** Reads count bytes; startsMessage when they begin a message, where the
     *  server's close is a normal end. */
    bool ReceiveBytes(char* dest, std::size_t count, bool startsMessage = false);
    /** How a read that returned result (0 or less) ends the link; atBoundary
     *  when no byte of the message had come yet. */
    End EndOfRead(ssize_t result, bool atBoundary) const;
    bool SkipPayload(std::uint32_t length);
    static void ReportReadError(const char* text);
    void EndWith(End end);

    std::string mHost = "127.0.0.1";
    int mPort = 3100;
    End mEnd = End::eOpen;
    /** Whether a message has arrived, which makes the server's close a normal end. */
    bool mReceivedAny = false;

    /** Shared by every link of the process; holds the last message received. */
    static char sReceiveBuffer[kReceiveBufferSize];
};

/** Script functions: setServer(host), setPort(port). */
class Class_Network : public zeitgeist::Class
{
public:
    Class_Network() : Class("Network") {}
    void DefineClass() override;

protected:
    std::shared_ptr<zeitgeist::Object> CreateInstance() const override;
};

#endif
