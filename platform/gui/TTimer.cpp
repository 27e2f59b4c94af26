#include "TTimer.h"

#include <QTimer>

TTimer::TTimer(QObject* owner, int intervalMs) : QObject(owner), m_timer(new QTimer(this))
{
    m_timer->setSingleShot(true);
    m_timer->setInterval(intervalMs);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (OnTimer)
            OnTimer(this);
    });
}

void TTimer::Restart() { m_timer->start(); }
void TTimer::Stop() { m_timer->stop(); }
