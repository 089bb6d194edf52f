#ifndef TESTS_SUPPORT_INTERRUPTINGSIGNAL_H
#define TESTS_SUPPORT_INTERRUPTINGSIGNAL_H

#include <signal.h>

/** While it lives, SIGUSR1 has a handler that does nothing and does not restart
 *  system calls, so that a blocked call the signal reaches sees EINTR. */
class InterruptingSignal
{
public:
    static constexpr int kSignal = SIGUSR1;

    InterruptingSignal();
    ~InterruptingSignal();
    InterruptingSignal(const InterruptingSignal&) = delete;
    InterruptingSignal& operator=(const InterruptingSignal&) = delete;

private:
    struct sigaction mPrevious{};
};

#endif
