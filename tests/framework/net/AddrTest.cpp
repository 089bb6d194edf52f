/*
 * Checks how rcss::net::Addr turns a port and an optional host into an IPv4 socket address: a port
 * alone gives the wildcard address, dotted text and names resolve, and a host that cannot be
 * resolved throws a std::runtime_error naming it.
 */
#include "net/Addr.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

namespace
{
// Renders the address's IPv4 host through inet_ntop, so tests compare dotted text rather than
// network-order integers.
std::string DottedHost(const rcss::net::Addr& addr)
{
    char text[INET_ADDRSTRLEN] = {};
    inet_ntop(AF_INET, &addr.GetSockAddr().sin_addr, text, sizeof(text));
    return text;
}
} // namespace

TEST(AddrTest, PortAloneMeansAnyLocalAddress)
{
    const rcss::net::Addr addr(3100);
    EXPECT_EQ(addr.GetSockAddr().sin_family, AF_INET);
    EXPECT_EQ(DottedHost(addr), "0.0.0.0");
    EXPECT_EQ(addr.GetPort(), 3100);
    EXPECT_EQ(addr.GetSockAddr().sin_port, htons(3100));
}

TEST(AddrTest, ResolvesDottedAddressAndName)
{
    for (const char* host : {"127.0.0.1", "localhost"})
    {
        const rcss::net::Addr addr(65535, host);
        EXPECT_EQ(DottedHost(addr), "127.0.0.1") << host;
        EXPECT_EQ(addr.GetPort(), 65535) << host;
    }
}

TEST(AddrTest, UnresolvableHostThrowsWithHostInText)
{
    for (const char* host : {"", "256.1.2.3", "no such host"})
    {
        try
        {
            rcss::net::Addr addr(3100, host);
            ADD_FAILURE() << "resolved '" << host << "'";
        }
        catch (const std::runtime_error& error)
        {
            // rfind with start position 0 can only match at the beginning, so this passes only
            // when the message starts with the quoted host.
            EXPECT_EQ(std::string(error.what()).rfind(std::string("cannot resolve host '") + host + "': ", 0), 0u)
                << error.what();
        }
    }
}
