#pragma once

#include <cstdint>

/// How long a timer waits, armed at `now` for a run after `intervalMs` of quiet, when the
/// wait began at `pendingSince` and may last `longestWaitMs` in all: a steady stream of
/// restarts still gets its run at least every longest wait.
int64_t TimerWait(int intervalMs, int longestWaitMs, int64_t pendingSince, int64_t now);
