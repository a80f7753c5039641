// The system's milliseconds on Windows: the multimedia timer, at the 1 ms
// resolution that timeBeginPeriod asks for (it also makes Sleep (5) of the
// audio thread last 5 ms rather than a 15.6 ms scheduler tick).
#include "platform/win32.h"

#include "platform/clock.h"

#include <mmsystem.h>

namespace {
struct TimerPeriod {
    TimerPeriod() { timeBeginPeriod(1); }
};
} // namespace

uint32_t systemClockMs() {
    static TimerPeriod period;
    return timeGetTime();
}
