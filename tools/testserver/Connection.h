#ifndef TESTSERVER_CONNECTION_H
#define TESTSERVER_CONNECTION_H

#include "FrameReader.h"

#include <cstddef>
#include <string>
#include <vector>

namespace testserver
{

/** One accepted TCP peer, non-blocking both ways: messages come in through a
 *  FrameReader, and what the peer does not take at once waits in an output
 *  backlog, so that a peer that stops reading never blocks the server. */
class Connection
{
public:
    /** Largest message taken from a peer (bytes). */
    static constexpr std::size_t kMaxPayload = 64 * 1024;
    /** A peer whose unsent backlog grows past this has stopped reading and is dropped. */
    static constexpr std::size_t kMaxBacklog = 1024 * 1024;

    /** Takes ownership of the descriptor and makes it non-blocking. */
    explicit Connection(int descriptor);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    int GetDescriptor() const { return mDescriptor; }

    /** Reads what has arrived and appends the whole messages to messages;
     *  false once the peer has closed or the connection failed. */
    bool Receive(std::vector<std::string>& messages);
    /** Queues one message and sends as much as the peer takes; false when the
     *  connection failed or the backlog is too long. */
    bool Send(const std::string& payload);
    /** Sends more of the backlog; false when the connection failed. */
    bool Flush();
    bool HasBacklog() const { return !mBacklog.empty(); }
    /** The peer has closed the connection or it failed, as a read or a send found:
     *  a failed Send is then no peer that stopped reading. */
    bool IsClosed() const { return mClosed; }
    int GetSkippedMessages() const { return mReader.GetSkipped(); }

private:
    int mDescriptor;
    FrameReader mReader{kMaxPayload};
    std::string mBacklog;
    bool mClosed = false;
};

} // namespace testserver

#endif
