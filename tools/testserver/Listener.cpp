/*
 * Opens a listening TCP socket bound to the loopback address and hands out waiting connections
 * without blocking. The destructor closes the socket.
 */
#include "Listener.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testserver
{

namespace
{
constexpr int kBacklog = 16;
}

Listener::~Listener()
{
    if (mDescriptor >= 0)
    {
        close(mDescriptor);
    }
}

bool Listener::Open(std::uint16_t port, std::string& error)
{
    // SOCK_NONBLOCK makes Accept return -1 at once when no connection waits, instead of stalling
    // the caller.
    mDescriptor = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (mDescriptor < 0)
    {
        error = std::strerror(errno);
        return false;
    }
    const int reuse = 1;
    setsockopt(mDescriptor, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof(reuse));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    socklen_t size = sizeof(addr);
    // getsockname reads back the bound port, which is the only way to learn the port the system
    // picked when port is 0.
    if (bind(mDescriptor, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0 ||
        listen(mDescriptor, kBacklog) != 0 ||
        getsockname(mDescriptor, reinterpret_cast<sockaddr*>(&addr), &size) != 0)
    {
        // Gives messages such as "port 3100: Address already in use"; the descriptor stays in
        // mDescriptor, and the destructor closes it.
        error = "port " + std::to_string(port) + ": " + std::strerror(errno);
        return false;
    }
    mPort = ntohs(addr.sin_port);
    return true;
}

int Listener::Accept() const
{
    // The peer's address is not needed, so both address arguments are null.
    return accept4(mDescriptor, nullptr, nullptr, SOCK_CLOEXEC);
}

} // namespace testserver
