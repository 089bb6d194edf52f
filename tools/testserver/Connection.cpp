/*
 * Owns one non-blocking socket descriptor and closes it on destruction. Receive reads a bounded
 * number of chunks into mReader and hands out every whole message. Send frames a payload onto a
 * backlog, which Flush writes as far as the socket takes it. mClosed records a peer close or a
 * socket failure.
 */
#include "Connection.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver
{

namespace
{
constexpr std::size_t kReadChunk = 16 * 1024;
/** A peer that floods gets this many reads per turn, so the others still get theirs. */
constexpr int kReadsPerTurn = 64;

bool WouldBlock()
{
    // EINTR counts with the would-block errors, so an interrupted call leaves the connection open.
    return errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR;
}
} // namespace

Connection::Connection(int descriptor) : mDescriptor(descriptor)
{
    fcntl(mDescriptor, F_SETFL, fcntl(mDescriptor, F_GETFL) | O_NONBLOCK);
}

Connection::~Connection()
{
    close(mDescriptor);
}

bool Connection::Receive(std::vector<std::string>& messages)
{
    char chunk[kReadChunk];
    bool open = true;
    for (int turn = 0; turn < kReadsPerTurn; ++turn)
    {
        const ssize_t received = recv(mDescriptor, chunk, sizeof(chunk), 0);
        if (received <= 0)
        {
            // Zero means the peer closed; a negative result is a close unless it would block.
            open = received < 0 && WouldBlock();
            mClosed = !open;
            break;
        }
        mReader.Append(chunk, static_cast<std::size_t>(received));
    }
    // what a peer sent just before it closed still counts
    std::string message;
    while (mReader.Next(message))
    {
        messages.push_back(message);
    }
    return open;
}

bool Connection::Send(const std::string& payload)
{
    mBacklog += Frame(payload);
    return Flush() && mBacklog.size() <= kMaxBacklog;
}

bool Connection::Flush()
{
    while (!mBacklog.empty())
    {
        const ssize_t sent = send(mDescriptor, mBacklog.data(), mBacklog.size(), MSG_NOSIGNAL);
        if (sent < 0)
        {
            mClosed = !WouldBlock();
            return !mClosed;
        }
        // A partial send keeps the unsent tail at the front of the backlog for the next Flush.
        mBacklog.erase(0, static_cast<std::size_t>(sent));
    }
    return true;
}

} // namespace testserver
