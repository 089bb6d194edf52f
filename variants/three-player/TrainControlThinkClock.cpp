// The three-player build restarts the think clock after each send: the wait
// counts the processor time used since the previous send.

#include "control/TrainControl.h"

void TrainControl::RestartThinkClock(ClockEvent event)
{
    if (event == ClockEvent::Sent)
    {
        mThinkStart = std::clock();
    }
}
