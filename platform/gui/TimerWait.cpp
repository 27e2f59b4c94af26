/*
 * Returns the quiet interval, capped by what remains of the longest wait: 200 of 1000 with 900
 * elapsed gives 100.
 */
#include "TimerWait.h"

#include <algorithm>

int64_t TimerWait(int intervalMs, int longestWaitMs, int64_t pendingSince, int64_t now)
{
    const int64_t left = std::max<int64_t>(0, longestWaitMs - (now - pendingSince));
    return std::min<int64_t>(intervalMs, left);
}
