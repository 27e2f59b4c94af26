#pragma once

#include "Types.h"

#include <QObject>

class QTimer;

// A one-shot timer: Restart() (re)arms it, and OnTimer runs once the interval has passed
// without a further Restart. Errors from OnTimer are the handler's own business.
class TTimer final : public QObject {
    Q_OBJECT
public:
    TTimer(QObject* owner, int intervalMs);

    void Restart();
    void Stop();

    TNotifyEvent OnTimer;

private:
    QTimer* m_timer;
};
