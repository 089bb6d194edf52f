#ifndef RCSS_NET_TCPSOCKET_H
#define RCSS_NET_TCPSOCKET_H

#include <sys/types.h>

#include <cstddef>

namespace rcss::net
{

class Addr;

/** A TCP socket that owns its descriptor.
 *
 * Errors: Open, Recv and Send answer like the system calls (false or -1, with
 * errno set); Bind and Connect throw std::runtime_error whose what() is the
 * text of the system error (strerror of errno), because the caller reports
 * that text and gives up the connection.
 */
class TCPSocket
{
public:
    TCPSocket() = default;
    ~TCPSocket();
    TCPSocket(const TCPSocket&) = delete;
    TCPSocket& operator=(const TCPSocket&) = delete;

    /** Creates a new TCP socket, closing the one held before. False (errno set) on failure. */
    bool Open();
    /** Takes ownership of an open, already connected stream descriptor, closing the one held before. */
    void Adopt(int descriptor);
    /** Closes the socket; harmless when it is not open. */
    void Close();

    bool IsOpen() const { return mDescriptor >= 0; }
    /** The descriptor, or -1 when the socket is not open. */
    int GetDescriptor() const { return mDescriptor; }

    void Bind(const Addr& addr);
    void Connect(const Addr& addr);

    /** Reads at most length bytes, repeating a read that a signal interrupted.
     *  Returns as recv(): the byte count, 0 at the peer's end of stream, -1 on error. */
    ssize_t Recv(void* buffer, std::size_t length);

    /** Sends all length bytes, repeating partial and interrupted sends. A peer that
     *  has gone makes this fail with EPIPE instead of raising SIGPIPE.
     *  Returns length, or -1 (errno set) on the first error. */
    ssize_t Send(const void* buffer, std::size_t length);

private:
    int mDescriptor = -1;
};

} // namespace rcss::net

#endif
