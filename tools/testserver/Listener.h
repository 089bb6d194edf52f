#ifndef TESTSERVER_LISTENER_H
#define TESTSERVER_LISTENER_H

#include <cstdint>
#include <string>

namespace testserver
{

/** A non-blocking listening TCP socket on 127.0.0.1. */
class Listener
{
public:
    Listener() = default;
    ~Listener();
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    /** Listens on port (0: one the system picks); false with error set on failure. */
    bool Open(std::uint16_t port, std::string& error);
    /** The port it listens on. */
    std::uint16_t GetPort() const { return mPort; }
    int GetDescriptor() const { return mDescriptor; }
    /** The descriptor of a waiting connection, or -1 when none waits. */
    int Accept() const;

private:
    int mDescriptor = -1;
    std::uint16_t mPort = 0;
};

} // namespace testserver

#endif
