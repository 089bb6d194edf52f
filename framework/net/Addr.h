#ifndef RCSS_NET_ADDR_H
#define RCSS_NET_ADDR_H

#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace rcss::net
{

/** An IPv4 socket address: a port and a host.
 *
 * Errors are reported by exception: a host name that cannot be resolved
 * throws std::runtime_error whose what() names the host and gives the
 * resolver's own text.
 */
class Addr
{
public:
    using PortType = std::uint16_t;

    /** Any local address at port (port 0 lets the system choose). */
    explicit Addr(PortType port);

    /** host, a name or a dotted address, resolved now, at port. */
    Addr(PortType port, const std::string& host);

    const sockaddr_in& GetSockAddr() const { return mAddr; }
    PortType GetPort() const;

private:
    sockaddr_in mAddr{};
};

} // namespace rcss::net

#endif
