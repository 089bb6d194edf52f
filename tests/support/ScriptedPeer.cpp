/*
 * Speaks the server's length-prefixed framing over one connected socket, and turns recorded
 * perceptions into a timed sequence for a run. Send and Receive loop until a whole frame has gone
 * out or come in. Close and Reset end the stream normally or with a reset, and both leave the
 * descriptor at -1, so later sends fail and later receives return false.
 */
#include "support/ScriptedPeer.h"

#include "support/WaitReadable.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace
{
constexpr std::size_t kPrefixSize = 4;
/** Far beyond any command message; a longer prefix means a broken stream. */
constexpr std::uint32_t kMaxMessage = 1u << 20;
const std::string kTimeTag = "(time (now ";
// One simulation cycle: the step between the times of consecutive rewritten messages.
constexpr double kCycleSeconds = 0.02;
} // namespace

ScriptedPeer::ScriptedPeer(int descriptor) : mDescriptor(descriptor) {}

ScriptedPeer::~ScriptedPeer()
{
    Close();
}

bool ScriptedPeer::Send(const std::string& payload)
{
    // The prefix is the payload length as a big-endian 32-bit number, e.g. a 5-byte payload is
    // preceded by the bytes 0 0 0 5.
    const std::uint32_t length = htonl(static_cast<std::uint32_t>(payload.size()));
    std::string frame(kPrefixSize, '\0');
    std::memcpy(frame.data(), &length, kPrefixSize);
    frame += payload;
    std::size_t sent = 0;
    while (sent < frame.size())
    {
        // MSG_NOSIGNAL makes a send to a closed peer return an error instead of raising SIGPIPE.
        const ssize_t n = send(mDescriptor, frame.data() + sent, frame.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
        {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    return true;
}

bool ScriptedPeer::ReadFully(char* dest, std::size_t count, int timeoutMs)
{
    std::size_t received = 0;
    while (received < count)
    {
        // The time-out applies to each wait rather than to the whole read, so a frame arriving in
        // pieces can take longer in total.
        if (!WaitReadable(mDescriptor, timeoutMs))
        {
            return false;
        }
        const ssize_t n = recv(mDescriptor, dest + received, count - received, 0);
        // A return of 0 means end of stream, so a peer that closes in the middle of a frame makes
        // the read fail.
        if (n <= 0)
        {
            return false;
        }
        received += static_cast<std::size_t>(n);
    }
    return true;
}

bool ScriptedPeer::Receive(std::string& out, int timeoutMs)
{
    char prefix[kPrefixSize];
    if (mDescriptor < 0 || !ReadFully(prefix, kPrefixSize, timeoutMs))
    {
        return false;
    }
    std::uint32_t length = 0;
    std::memcpy(&length, prefix, kPrefixSize);
    length = ntohl(length);
    // A prefix over the limit is treated as a broken stream, before any string of that length is
    // allocated.
    if (length > kMaxMessage)
    {
        return false;
    }
    std::string payload(length, '\0');
    if (!ReadFully(payload.data(), length, timeoutMs))
    {
        return false;
    }
    // out changes only when the whole frame was read.
    out = std::move(payload);
    return true;
}

void ScriptedPeer::Close()
{
    if (mDescriptor >= 0)
    {
        close(mDescriptor);
        mDescriptor = -1;
    }
}

void ScriptedPeer::Reset()
{
    if (mDescriptor >= 0)
    {
        // SO_LINGER on with a zero time makes the close that follows send a reset instead of a
        // normal end.
        const linger abortive{1, 0};
        setsockopt(mDescriptor, SOL_SOCKET, SO_LINGER, &abortive, sizeof(abortive));
    }
    Close();
}

std::vector<std::string> PerceptionsForCycles(const std::vector<std::string>& recorded, int cycles)
{
    std::vector<std::string> messages;
    if (recorded.empty())
    {
        return messages;
    }
    const std::string& first = recorded.front();
    const auto tag = first.find(kTimeTag);
    // When the first message has no time tag, the rewritten times start at 0.
    const double start = tag == std::string::npos ? 0.0 : std::strtod(first.c_str() + tag + kTimeTag.size(), nullptr);
    for (int i = 0; i < cycles; ++i)
    {
        // The modulo repeats the recording, e.g. three recorded messages over seven cycles give
        // indices 0 1 2 0 1 2 0.
        std::string message = recorded[static_cast<std::size_t>(i) % recorded.size()];
        const auto at = message.find(kTimeTag);
        if (at != std::string::npos)
        {
            const auto begin = at + kTimeTag.size();
            const auto end = message.find(')', begin);
            std::ostringstream time;
            time.setf(std::ios::fixed);
            time.precision(2);
            // Fixed notation with two decimals: a start of 12.34 at cycle 3 writes 12.40.
            time << start + i * kCycleSeconds;
            message.replace(begin, end - begin, time.str());
        }
        messages.push_back(std::move(message));
    }
    return messages;
}
