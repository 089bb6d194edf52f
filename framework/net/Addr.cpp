/*
 * Builds IPv4 socket addresses, either the wildcard local address or a resolved host, keeping the
 * port in network byte order in mAddr so that GetPort must convert it back.
 */
#include "net/Addr.h"

#include <arpa/inet.h>
#include <netdb.h>
#include <sys/socket.h>

#include <stdexcept>

namespace rcss::net
{

Addr::Addr(PortType port)
{
    mAddr.sin_family = AF_INET;
    mAddr.sin_port = htons(port);
    // The wildcard address lets a socket bound here accept on every local interface.
    mAddr.sin_addr.s_addr = htonl(INADDR_ANY);
}

Addr::Addr(PortType port, const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // No service is passed, so the resolved address carries no useful port; the port is written
    // only after the copy.
    const int status = getaddrinfo(host.c_str(), nullptr, &hints, &found);
    if (status != 0)
    {
        throw std::runtime_error("cannot resolve host '" + host + "': " + gai_strerror(status));
    }
    // AF_INET was asked for, so the first answer is an IPv4 address.
    mAddr = *reinterpret_cast<const sockaddr_in*>(found->ai_addr);
    // The list is freed only after its first address has been copied out.
    freeaddrinfo(found);
    mAddr.sin_port = htons(port);
}

Addr::PortType Addr::GetPort() const
{
    return ntohs(mAddr.sin_port);
}

} // namespace rcss::net
