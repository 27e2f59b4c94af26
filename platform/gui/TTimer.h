#pragma once

#include "Types.h"

#include <QElapsedTimer>
#include <QObject>

class QTimer;

// A one-shot timer that waits for a pause: Restart() (re)arms it, and OnTimer runs once the
// interval has passed without a further Restart, or once the longest wait has passed since
// the first Restart after the last run, whichever comes first. So a steady stream of
// restarts still gets its run at least every longest wait. Errors from OnTimer are the
// handler's own business.
class TTimer final : public QObject {
    Q_OBJECT
public:
    TTimer(QObject* owner, int intervalMs, int longestWaitMs);

    void Restart();
    void Stop();

    TNotifyEvent OnTimer;

private:
    QTimer* m_timer;
    QElapsedTimer m_pending; // since the first Restart of this wait
    int m_intervalMs;
    int m_longestWaitMs;
};
