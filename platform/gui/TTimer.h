#pragma once

#include "Types.h"

#include <QObject>

#include <cstdint>
#include <functional>

class QTimer;

// A one-shot timer that waits for a pause: Restart() (re)arms it, and OnTimer runs once the
// interval has passed without a further Restart, or once the longest wait has passed since
// the first Restart after the last run, whichever comes first. So a steady stream of
// restarts still gets its run at least every longest wait. Errors from OnTimer are the
// handler's own business.
class TTimer final : public QObject {
    Q_OBJECT
public:
    /// Milliseconds on a clock that never goes back; the timer's own by default.
    using TClock = std::function<int64_t()>;

    TTimer(QObject* owner, int intervalMs, int longestWaitMs, TClock clock = {});

    void Restart();
    void Stop();

    TNotifyEvent OnTimer;

private:
    QTimer* m_timer;
    TClock m_clock;
    int64_t m_pendingSince = 0; // the first Restart of this wait
    int m_intervalMs;
    int m_longestWaitMs;
};
