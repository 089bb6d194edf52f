/*
 * Opens a TCP socket on a loopback port that the kernel picks, listens now or later, and hands out
 * the descriptors of accepted connections.
 */
#include "support/LoopbackListener.h"

#include "support/WaitReadable.h"

#include <arpa/inet.h>
#include <sys/socket.h>
#include <unistd.h>

namespace
{
constexpr int kBacklog = 4;
} // namespace

LoopbackListener::LoopbackListener(Start start)
{
    mDescriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // a port bound but not listened on refuses connections, as one nobody holds
    bind(mDescriptor, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    if (start == Start::Listening)
    {
        Listen();
    }
    // Port 0 was bound, so getsockname reads back the port the kernel assigned.
    socklen_t size = sizeof(addr);
    getsockname(mDescriptor, reinterpret_cast<sockaddr*>(&addr), &size);
    mPort = ntohs(addr.sin_port);
}

LoopbackListener::~LoopbackListener()
{
    close(mDescriptor);
}

void LoopbackListener::Listen() const
{
    listen(mDescriptor, kBacklog);
}

std::uint16_t LoopbackListener::ClosedPort()
{
    // The temporary listener closes its socket when the function returns, so the returned port was
    // just released and has no listener.
    const LoopbackListener gone;
    return gone.GetPort();
}

int LoopbackListener::Accept() const
{
    return accept(mDescriptor, nullptr, nullptr);
}

int LoopbackListener::Accept(int timeoutMs) const
{
    // On a listening socket, readable means a connection is pending, so Accept then has one to
    // take.
    return WaitReadable(mDescriptor, timeoutMs) ? Accept() : -1;
}
