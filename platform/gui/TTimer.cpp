#include "TTimer.h"

#include <QTimer>

#include <algorithm>

TTimer::TTimer(QObject* owner, int intervalMs, int longestWaitMs)
    : QObject(owner), m_timer(new QTimer(this)), m_intervalMs(intervalMs), m_longestWaitMs(longestWaitMs)
{
    m_timer->setSingleShot(true);
    m_timer->setTimerType(Qt::PreciseTimer);
    connect(m_timer, &QTimer::timeout, this, [this] {
        if (OnTimer)
            OnTimer(this);
    });
}

void TTimer::Restart()
{
    if (!m_timer->isActive())
        m_pending.start();
    const qint64 left = std::max<qint64>(0, m_longestWaitMs - m_pending.elapsed());
    m_timer->start(static_cast<int>(std::min<qint64>(m_intervalMs, left)));
}

void TTimer::Stop()
{
    m_timer->stop();
}
