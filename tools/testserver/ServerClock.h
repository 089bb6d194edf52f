#ifndef TESTSERVER_SERVERCLOCK_H
#define TESTSERVER_SERVERCLOCK_H

#include <chrono>

namespace testserver
{

/** The wall clock by which the server paces real time, waits for answers and
 *  times its idle peers. A test drives a clock of its own, so that a stall or
 *  half a minute of silence is a step of that clock, not a wait. */
class ServerClock
{
public:
    using TimePoint = std::chrono::steady_clock::time_point;

    virtual ~ServerClock() = default;
    virtual TimePoint Now() const { return std::chrono::steady_clock::now(); }
};

} // namespace testserver

#endif
