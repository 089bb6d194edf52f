/*
 * Implements a TCP link whose messages are framed by a 4-byte big-endian length. Connect binds and
 * connects, and PutMessage sends a prefix and payload together. GetMessage reads a prefix, then a
 * payload, through ReceiveBytes, which waits up to kSilenceLimitMs before each recv. Every failure
 * goes through EndWith, which keeps only the first end, and ReportEnd later prints one line for
 * it. Every Network object shares one static receive buffer.
 */
#include "network/Network.h"

#include "net/Addr.h"
#include "zeitgeist/ParameterList.h"

#include <arpa/inet.h>
#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <iostream>
#include <stdexcept>

// The prefix sits at offset 0 and the payload at kPrefixSize, so a payload of kMaxPayload bytes
// plus its zero byte fills it exactly: 4 + 16379 + 1 = 16384.
char Network::sReceiveBuffer[Network::kReceiveBufferSize];

Network::Network()
{
    // A socket that fails to open makes the bind fail, which reports it.
    mSocket.Open();
}

Network::~Network() = default;

bool Network::SetPort(int port)
{
    // For example, 70000 or 0 is refused and mPort keeps its value, 3100 by default.
    if (port < 1 || port > kMaxPort)
    {
        std::cerr << "(Network) ERROR: port " << port << " is outside 1.." << kMaxPort << "; keeping " << mPort
                  << std::endl;
        return false;
    }
    mPort = port;
    return true;
}

bool Network::Connect()
{
    std::cout << "connecting to TCP " << mHost << ":" << mPort << "\n";
    try
    {
        // A failure to bind or to connect closes the socket and records eUnreachable, which
        // ReportEnd names later.
        mSocket.Bind(rcss::net::Addr(0));
    }
    catch (const std::runtime_error& error)
    {
        std::cerr << "failed to bind socket with '" << error.what() << "'" << std::endl;
        mSocket.Close();
        EndWith(End::eUnreachable);
        return false;
    }
    try
    {
        mSocket.Connect(rcss::net::Addr(static_cast<rcss::net::Addr::PortType>(mPort), mHost));
    }
    catch (const std::runtime_error& error)
    {
        std::cerr << "connection failed with: '" << error.what() << "'" << std::endl;
        mSocket.Close();
        EndWith(End::eUnreachable);
        return false;
    }
    return true;
}

void Network::Close()
{
    mSocket.Close();
    // a link that never opened has nothing to close; ReportEnd says why
    if (mEnd != End::eUnreachable)
    {
        std::cout << "closed connection to " << mHost << ":" << mPort << "\n";
    }
}

bool Network::PutMessage(const std::string& text)
{
    if (text.empty())
    {
        return true;
    }
    // Prefix and payload go out as one buffer, so that one outcome covers both.
    const std::uint32_t length = htonl(static_cast<std::uint32_t>(text.size()));
    // For "hi" the buffer becomes the bytes 0,0,0,2 followed by 'h','i': six bytes in a single
    // Send.
    std::string message(kPrefixSize, '\0');
    std::memcpy(message.data(), &length, kPrefixSize);
    message += text;
    if (mSocket.Send(message.data(), message.size()) < 0)
    {
        // the server leaving after the game while the agent still answers is a
        // normal end, which ReportEnd names
        if (mReceivedAny && (errno == EPIPE || errno == ECONNRESET))
        {
            EndWith(End::eClosed);
            return false;
        }
        std::cerr << "(PutMessage) ERROR: " << " send returned error '" << std::strerror(errno) << "' "
                  << std::endl;
        EndWith(End::eFailed);
        return false;
    }
    return true;
}

// When poll returns -1, its errno, such as EINTR, is kept for the caller. A socket that reports a
// hang-up or an error still counts as readable, and the following recv reports the close or the
// error.
bool Network::WaitReadable()
{
    if (!mSocket.IsOpen())
    {
        errno = EBADF;
        return false;
    }
    // poll() rather than select(): it takes descriptors of any number.
    pollfd entry{mSocket.GetDescriptor(), POLLIN, 0};
    const int ready = poll(&entry, 1, kSilenceLimitMs);
    if (ready == 0)
    {
        errno = ETIMEDOUT;
        return false;
    }
    if (ready < 0)
    {
        return false;
    }
    if ((entry.revents & POLLNVAL) != 0)
    {
        errno = EBADF;
        return false;
    }
    return true;
}

// Each pass reads one prefix. A payload of up to kMaxPayload bytes is returned. A longer one of up
// to kMaxSkippedPayload bytes is skipped and the loop reads the next prefix. Anything longer ends
// the link. Example: 20000 is skipped, while 2000000 gives eFailed. out takes the text up to the
// first zero byte.
bool Network::GetMessage(std::string& out)
{
    if (!mSocket.IsOpen())
    {
        ReportReadError(std::strerror(EBADF));
        EndWith(End::eFailed);
        return false;
    }
    std::uint32_t length = 0;
    while (ReceiveLength(length))
    {
        if (length <= kMaxPayload)
        {
            char* payload = sReceiveBuffer + kPrefixSize;
            if (!ReceiveBytes(payload, length))
            {
                return false;
            }
            payload[length] = '\0';
            out = payload;
            mReceivedAny = true;
            return true;
        }
        if (length > kMaxSkippedPayload)
        {
            std::cerr << "(GetMessage) ERROR: length prefix " << length
                      << " is beyond any message; the stream is out of step" << std::endl;
            EndWith(End::eFailed);
            return false;
        }
        // Skipping the payload keeps the stream in step for the next message.
        std::cerr << "too long message; skipped" << std::endl;
        if (!SkipPayload(length))
        {
            return false;
        }
    }
    // Reached only when reading a prefix fails; ReceiveBytes has already recorded the end.
    return false;
}

bool Network::ReceiveLength(std::uint32_t& length)
{
    // The prefix starts a message, so a close before its first byte is a normal end rather than
    // eCut.
    if (!ReceiveBytes(sReceiveBuffer, kPrefixSize, true))
    {
        return false;
    }
    std::uint32_t prefix;
    std::memcpy(&prefix, sReceiveBuffer, kPrefixSize);
    length = ntohl(prefix);
    return true;
}

bool Network::SkipPayload(std::uint32_t length)
{
    while (length > 0)
    {
        // Example: skipping 20000 bytes reads 16384 bytes and then 3616.
        const std::size_t chunk = std::min<std::size_t>(length, kReceiveBufferSize);
        if (!ReceiveBytes(sReceiveBuffer, chunk))
        {
            return false;
        }
        length -= static_cast<std::uint32_t>(chunk);
    }
    return true;
}

// Every recv is preceded by a wait, so a server that goes silent ends the link after
// kSilenceLimitMs with no further bytes, even in the middle of a message.
bool Network::ReceiveBytes(char* dest, std::size_t count, bool startsMessage)
{
    std::size_t received = 0;
    while (received < count)
    {
        if (!WaitReadable())
        {
            // The errno left by WaitReadable picks the end: EINTR means interrupted, ETIMEDOUT
            // means silent, and anything else means failed.
            EndWith(errno == EINTR ? End::eInterrupted : errno == ETIMEDOUT ? End::eSilent : End::eFailed);
            return false;
        }
        const ssize_t result = mSocket.Recv(dest + received, count - received);
        if (result <= 0)
        {
            // Only a close before the first prefix byte counts as a boundary; a close after two of
            // the four prefix bytes is eCut.
            const bool atBoundary = startsMessage && received == 0;
            const End end = EndOfRead(result, atBoundary);
            // a close has no error number to report: ReportEnd names it, as it does
            // the server's reset between messages
            if (result < 0 && (end == End::eFailed || !atBoundary))
            {
                ReportReadError(std::strerror(errno));
            }
            EndWith(end);
            return false;
        }
        received += static_cast<std::size_t>(result);
    }
    return true;
}

// When result is 0, the close is eCut in the middle of a message; at a boundary it is eClosed if a
// message came earlier, and eClosedEarly if none did. When result is negative, the end is eClosed
// only for ECONNRESET after a message, with or without a boundary; anything else is eFailed.
Network::End Network::EndOfRead(ssize_t result, bool atBoundary) const
{
    if (result == 0)
    {
        if (!atBoundary)
        {
            return End::eCut;
        }
        return mReceivedAny ? End::eClosed : End::eClosedEarly;
    }
    // a server that leaves after the game may reset the stream rather than close it
    return mReceivedAny && errno == ECONNRESET ? End::eClosed : End::eFailed;
}

void Network::ReportReadError(const char* text)
{
    std::cerr << "(GetMessage) ERROR: " << " read returned error '" << text << "' " << std::endl;
}

// Only the first end is kept: a send error after eSilent leaves eSilent in place.
void Network::EndWith(End end)
{
    if (mEnd == End::eOpen)
    {
        mEnd = end;
    }
}

// eOpen and eInterrupted print nothing and return true. The silence line shows kSilenceLimitMs /
// 1000, which is 10 s.
bool Network::ReportEnd() const
{
    const std::string server = "the simulation server at " + mHost + ":" + std::to_string(mPort);
    switch (mEnd)
    {
    case End::eUnreachable:
        std::cerr << "(Network) ERROR: could not connect to " << server << std::endl;
        return false;
    case End::eClosedEarly:
        std::cerr << "(Network) ERROR: " << server << " closed the connection before its first message"
                  << std::endl;
        return false;
    case End::eCut:
        std::cerr << "(Network) ERROR: " << server << " closed the connection in the middle of a message"
                  << std::endl;
        return false;
    case End::eSilent:
        std::cerr << "(Network) ERROR: " << server << " sent nothing for " << kSilenceLimitMs / 1000 << " s"
                  << std::endl;
        return false;
    case End::eFailed:
        std::cerr << "(Network) ERROR: the link to " << server << " failed" << std::endl;
        return false;
    case End::eClosed:
        std::cout << "(Network) " << server << " closed the connection" << std::endl;
        return true;
    case End::eOpen:
    case End::eInterrupted:
        break;
    }
    return true;
}

namespace
{
// Returns false to the script, with the host left as it was, when the parameters do not read as
// exactly one string.
zeitgeist::ScriptValue setServer(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    std::string host;
    if (!in.ReadExactly(host))
    {
        return false;
    }
    static_cast<Network*>(obj)->SetServer(host);
    return true;
}

zeitgeist::ScriptValue setPort(zeitgeist::Object* obj, const zeitgeist::ParameterList& in)
{
    int port = 0;
    if (!in.ReadExactly(port))
    {
        return false;
    }
    // Passes SetPort's result on, so an out-of-range port returns false to the script.
    return static_cast<Network*>(obj)->SetPort(port);
}
} // namespace

void Class_Network::DefineClass()
{
    AddBaseClass("zeitgeist/Leaf");
    AddFunction("setServer", &setServer);
    AddFunction("setPort", &setPort);
}

std::shared_ptr<zeitgeist::Object> Class_Network::CreateInstance() const
{
    return std::make_shared<Network>();
}
