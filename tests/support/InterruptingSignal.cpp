/*
 * Installs an empty SIGUSR1 handler without SA_RESTART, and restores the previous action on
 * destruction.
 */
#include "support/InterruptingSignal.h"

InterruptingSignal::InterruptingSignal()
{
    struct sigaction action{};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(kSignal, &action, &mPrevious);
}

InterruptingSignal::~InterruptingSignal()
{
    sigaction(kSignal, &mPrevious, nullptr);
}
