#pragma once

#include "Types.h"

#include <cstdint>
#include <functional>
#include <memory>

// A one-shot timer that waits for a pause: Restart() (re)arms it, and OnTimer runs once the
// interval has passed without a further Restart, or once the longest wait has passed since
// the first Restart after the last run, whichever comes first. So a steady stream of
// restarts still gets its run at least every longest wait. Errors from OnTimer are the
// handler's own business. It runs from the event loop, and never once it is gone.
class TTimer final : public TObject {
public:
    /// Milliseconds on a clock that never goes back; the timer's own by default.
    using TClock = std::function<int64_t()>;

    TTimer(int intervalMs, int longestWaitMs, TClock clock = {});
    ~TTimer() override;
    TTimer(const TTimer&) = delete;
    TTimer& operator=(const TTimer&) = delete;

    void Restart();
    void Stop();

    TNotifyEvent OnTimer;

private:
    struct TImpl; // the event loop's timer
    std::unique_ptr<TImpl> m_impl;
    TClock m_clock;
    int64_t m_pendingSince = 0; // the first Restart of this wait
    int m_intervalMs;
    int m_longestWaitMs;
};
