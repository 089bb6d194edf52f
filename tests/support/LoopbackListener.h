#ifndef TESTS_SUPPORT_LOOPBACKLISTENER_H
#define TESTS_SUPPORT_LOOPBACKLISTENER_H

#include <cstdint>

/** A listening socket on 127.0.0.1 at a port the system chose: the peer of a
 *  connection under test. */
class LoopbackListener
{
public:
    /** Whether the socket listens from the start, or holds its port refusing every
     *  connection until Listen. */
    enum class Start
    {
        Listening,
        Refusing
    };

    explicit LoopbackListener(Start start = Start::Listening);
    ~LoopbackListener();
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    /** A port nobody listens on: one a listener had and gave back. */
    static std::uint16_t ClosedPort();

    std::uint16_t GetPort() const { return mPort; }

    /** Takes connections to the port from now on. */
    void Listen() const;

    /** The descriptor of the next connection, -1 on failure. */
    int Accept() const;
    /** Like Accept, but -1 also when no connection comes within timeoutMs. */
    int Accept(int timeoutMs) const;

private:
    int mDescriptor = -1;
    std::uint16_t mPort = 0;
};

#endif
