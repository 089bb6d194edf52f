/*
 * Owns one stream descriptor, with -1 meaning none. Open and Adopt close any held descriptor
 * before replacing it, and the destructor closes what is left. Bind and Connect throw with the
 * errno text, while Recv and Send return -1 and retry only on signal interruptions.
 */
#include "net/TCPSocket.h"

#include "net/Addr.h"

#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace rcss::net
{

namespace
{
void ThrowSystemError()
{
    // errno is read at once, before another call can overwrite it.
    throw std::runtime_error(std::strerror(errno));
}

const sockaddr* AsSockAddr(const Addr& addr)
{
    return reinterpret_cast<const sockaddr*>(&addr.GetSockAddr());
}
} // namespace

TCPSocket::~TCPSocket()
{
    Close();
}

bool TCPSocket::Open()
{
    Close();
    mDescriptor = socket(AF_INET, SOCK_STREAM, 0);
    return IsOpen();
}

void TCPSocket::Adopt(int descriptor)
{
    Close();
    mDescriptor = descriptor;
}

void TCPSocket::Close()
{
    if (IsOpen())
    {
        close(mDescriptor);
        // Resetting to -1 makes repeated Close calls and the destructor do nothing.
        mDescriptor = -1;
    }
}

void TCPSocket::Bind(const Addr& addr)
{
    if (bind(mDescriptor, AsSockAddr(addr), sizeof(sockaddr_in)) != 0)
    {
        ThrowSystemError();
    }
}

void TCPSocket::Connect(const Addr& addr)
{
    // Not repeated on EINTR: the interrupted connection goes on in the
    // background, and an interrupt while connecting means the user wants out.
    if (connect(mDescriptor, AsSockAddr(addr), sizeof(sockaddr_in)) != 0)
    {
        ThrowSystemError();
    }
}

ssize_t TCPSocket::Recv(void* buffer, std::size_t length)
{
    ssize_t received;
    do
    {
        // Only EINTR is retried; end of stream (0) and other errors go straight back to the
        // caller.
        received = recv(mDescriptor, buffer, length, 0);
    } while (received < 0 && errno == EINTR);
    return received;
}

ssize_t TCPSocket::Send(const void* buffer, std::size_t length)
{
    const char* bytes = static_cast<const char*>(buffer);
    std::size_t sent = 0;
    while (sent < length)
    {
        const ssize_t result = send(mDescriptor, bytes + sent, length - sent, MSG_NOSIGNAL);
        if (result < 0)
        {
            if (errno == EINTR)
            {
                continue;
            }
            // Bytes already sent are not reported; the caller sees only -1.
            return -1;
        }
        // A partial send moves the offset forward: with length 100 and 60 sent, the next call
        // sends the remaining 40 from bytes + 60.
        sent += static_cast<std::size_t>(result);
    }
    return static_cast<ssize_t>(length);
}

} // namespace rcss::net
