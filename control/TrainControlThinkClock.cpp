// When the standard build restarts the think clock; the three-player build links its own.

#include "control/TrainControl.h"

void TrainControl::RestartThinkClock(ClockEvent event)
{
    // the wait counts from the receive of the same cycle
    if (event == ClockEvent::Received)
    {
        mThinkStart = std::clock();
    }
}
