/*
 * Runs a test agent over a TCP connection to a loopback port. Each message is framed with a
 * four-byte network-order length. Reads wait with poll against one deadline, so a silent server
 * ends a wait rather than hanging it. A descriptor of -1 marks the connection as failed or closed,
 * and Close sets it so. The other methods check it, or their system calls fail on it.
 * FinishSending, WaitForClose and WaitUntilDelivered let a test control when the server sees the
 * end of the stream and when sent bytes have reached it.
 */
#include "ScriptedAgent.h"

#include <arpa/inet.h>
#include <chrono>
#include <netinet/in.h>
#include <linux/sockios.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

ScriptedAgent::ScriptedAgent(std::uint16_t port)
{
    // If socket() fails, mDescriptor is -1, and IsConnected reports the failure.
    mDescriptor = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(port);
    // A failed connect closes the socket, so the agent reports not connected rather than holding a
    // useless descriptor.
    if (connect(mDescriptor, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0)
    {
        Close();
    }
}

ScriptedAgent::~ScriptedAgent()
{
    Close();
}

void ScriptedAgent::FinishSending()
{
    // Half-closes the connection: the server reads end-of-stream, while this side can still
    // receive.
    shutdown(mDescriptor, SHUT_WR);
}

void ScriptedAgent::Close()
{
    if (mDescriptor >= 0)
    {
        close(mDescriptor);
        mDescriptor = -1;
    }
}

bool ScriptedAgent::SendRaw(const std::string& bytes)
{
    std::size_t sent = 0;
    while (mDescriptor >= 0 && sent < bytes.size())
    {
        // send may write only part of the buffer, hence the loop. MSG_NOSIGNAL makes writing to a
        // closed peer return an error instead of raising SIGPIPE in the test process.
        const ssize_t n = send(mDescriptor, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0)
        {
            return false;
        }
        sent += static_cast<std::size_t>(n);
    }
    // This also reports false when the agent was already closed before anything was sent.
    return mDescriptor >= 0;
}

bool ScriptedAgent::Send(const std::string& text)
{
    // For example, "(syn)" goes out as 00 00 00 05 followed by the five characters, with prefix
    // and text in one SendRaw.
    const auto length = htonl(static_cast<std::uint32_t>(text.size()));
    return SendRaw(std::string(reinterpret_cast<const char*>(&length), sizeof(length)) + text);
}

bool ScriptedAgent::ReadExactly(char* buffer, std::size_t size, int timeoutMs)
{
    // One deadline covers every recv, so the whole read is bounded by timeoutMs rather than each
    // piece.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::size_t got = 0;
    while (got < size)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd fd{mDescriptor, POLLIN, 0};
        // Each poll waits only for the time still left. A timeout or a poll error returns false
        // and leaves the buffer partly filled.
        if (left <= 0 || poll(&fd, 1, static_cast<int>(left)) <= 0)
        {
            return false;
        }
        const ssize_t n = recv(mDescriptor, buffer + got, size - got, 0);
        // recv returning 0 means the server closed the connection.
        if (n <= 0)
        {
            return false;
        }
        got += static_cast<std::size_t>(n);
    }
    return true;
}

std::string ScriptedAgent::Receive(int timeoutMs)
{
    std::uint32_t length = 0;
    if (mDescriptor < 0 || !ReadExactly(reinterpret_cast<char*>(&length), sizeof(length), timeoutMs))
    {
        return "";
    }
    // The length is converted from network order. A zero-length message also yields "", the same
    // as a timeout or a close.
    std::string text(ntohl(length), '\0');
    // The body read gets its own deadline, so one Receive can take up to twice timeoutMs.
    return ReadExactly(text.data(), text.size(), timeoutMs) ? text : "";
}

bool ScriptedAgent::WaitForClose(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    char chunk[4096];
    while (std::chrono::steady_clock::now() < deadline)
    {
        pollfd fd{mDescriptor, POLLIN, 0};
        // Whatever data arrives is read and thrown away. Only recv returning 0 or an error counts
        // as closed, and polling in 50 ms slices keeps the deadline checked.
        if (poll(&fd, 1, 50) > 0 && recv(mDescriptor, chunk, sizeof(chunk), 0) <= 0)
        {
            return true;
        }
    }
    return false;
}

bool ScriptedAgent::WaitUntilDelivered(int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (mDescriptor >= 0 && std::chrono::steady_clock::now() < deadline)
    {
        int unacknowledged = 0;
        // On Linux, SIOCOUTQ gives the bytes in the send queue that the peer has not yet
        // acknowledged. The loop checks every millisecond until that reaches zero.
        if (ioctl(mDescriptor, SIOCOUTQ, &unacknowledged) != 0)
        {
            return false;
        }
        if (unacknowledged == 0)
        {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
}
