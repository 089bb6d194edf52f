/*
 * Polls a single descriptor for input until a deadline. After EINTR it retries with only the time
 * left, so a signal neither ends the wait early nor lengthens it.
 */
#include "support/WaitReadable.h"

#include <poll.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

bool WaitReadable(int descriptor, int timeoutMs)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;)
    {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
        pollfd entry{descriptor, POLLIN, 0};
        // If the deadline has already passed, the timeout is clamped to 0 and poll only checks
        // once.
        const int ready = poll(&entry, 1, static_cast<int>(std::max<decltype(left)>(left, 0)));
        // Any other failure returns false, as a timeout does.
        if (ready >= 0 || errno != EINTR)
        {
            return ready > 0;
        }
    }
}
