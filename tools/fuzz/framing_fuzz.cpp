// Feeds arbitrary bytes as the server's side of the link and receives until
// the stream ends, checking every message against a plain reading of the
// framing: a 4-byte big-endian length, then the payload; a payload too long
// for the receive buffer is skipped; the text ends at the first zero byte.
//
// Run with -close_fd_mask=2: every input that ends the stream writes a read
// error line to standard error.
#include "network/Network.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace
{

// Small enough to sit in the socket buffer at once, so no writer thread is needed.
constexpr std::size_t kMaxInput = 64 * 1024;
constexpr std::uint32_t kMaxPayload = 16379;

/** A link over a descriptor that is already connected. */
class FuzzLink : public Network
{
public:
    void Take(int descriptor) { mSocket.Adopt(descriptor); }
};

std::vector<std::string> ExpectedMessages(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::string> messages;
    std::size_t pos = 0;
    while (size - pos >= 4)
    {
        const std::uint32_t length = (std::uint32_t{data[pos]} << 24) | (std::uint32_t{data[pos + 1]} << 16)
                                     | (std::uint32_t{data[pos + 2]} << 8) | std::uint32_t{data[pos + 3]};
        pos += 4;
        if (size - pos < length)
        {
            break;
        }
        if (length <= kMaxPayload)
        {
            const char* payload = reinterpret_cast<const char*>(data + pos);
            messages.emplace_back(payload, strnlen(payload, length));
        }
        pos += length;
    }
    return messages;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > kMaxInput)
    {
        return 0;
    }
    int pair[2];
    if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0)
    {
        __builtin_trap();
    }
    const int buffer = 2 * kMaxInput;
    setsockopt(pair[1], SOL_SOCKET, SO_SNDBUF, &buffer, sizeof(buffer));
    if (size > 0 && write(pair[1], data, size) != static_cast<ssize_t>(size))
    {
        __builtin_trap();
    }
    close(pair[1]);

    FuzzLink link;
    link.Take(pair[0]);
    const std::vector<std::string> expected = ExpectedMessages(data, size);
    std::string out;
    std::size_t received = 0;
    while (link.GetMessage(out))
    {
        if (received >= expected.size() || out != expected[received])
        {
            __builtin_trap();
        }
        ++received;
    }
    if (received != expected.size())
    {
        __builtin_trap();
    }
    return 0;
}
