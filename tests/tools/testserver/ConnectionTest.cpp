/*
 * Checks that a failed Send marks the connection closed only when the peer has closed its end.
 * When the peer merely stopped reading, Send still fails once the backlog is exceeded, but the
 * connection stays open.
 */
#include "Connection.h"

#include <gtest/gtest.h>

#include <string>
#include <sys/socket.h>
#include <unistd.h>

namespace
{

using testserver::Connection;

TEST(ConnectionTest, AFailedSendTellsAPeerThatClosedFromOneThatStoppedReading)
{
    const struct
    {
        const char* peer;
        bool closes;
    } cases[] = {{"closed its end", true}, {"stopped reading", false}};
    for (const auto& row : cases)
    {
        int ends[2];
        ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, ends), 0);
        Connection link(ends[0]);
        if (row.closes)
        {
            close(ends[1]);
        }
        // more than the backlog a peer may leave unread
        bool sent = true;
        // Sends 16 KiB chunks until Send fails or more than twice kMaxBacklog has been sent.
        for (std::size_t total = 0; sent && total <= 2 * Connection::kMaxBacklog; total += 16 * 1024)
        {
            sent = link.Send(std::string(16 * 1024, 'x'));
        }
        EXPECT_FALSE(sent) << row.peer;
        EXPECT_EQ(link.IsClosed(), row.closes) << row.peer;
        // The reading end is closed only after the checks, so that the failure comes from the
        // backlog and not from a close.
        if (!row.closes)
        {
            close(ends[1]);
        }
    }
}

} // namespace
