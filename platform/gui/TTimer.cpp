/*
 * Runs OnTimer once after a pause in Restart calls, using a single-shot QTimer that Restart arms
 * with the shorter of the interval and what remains of the longest wait.
 */
#include "TTimer.h"

#include <QTimer>

#include <algorithm>
#include <chrono>

namespace {

int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

TTimer::TTimer(QObject* owner, int intervalMs, int longestWaitMs, TClock clock)
    : QObject(owner), m_timer(new QTimer(this)), m_clock(clock ? std::move(clock) : SteadyMs),
      m_intervalMs(intervalMs), m_longestWaitMs(longestWaitMs)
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
    const int64_t now = m_clock();
    // An inactive timer has run out or been stopped, so this call begins a new wait.
    if (!m_timer->isActive())
        m_pendingSince = now;
    // With interval 500 and longest wait 2000, a Restart 1800 ms into the wait arms 200 ms, not
    // 500.
    const int64_t left = std::max<int64_t>(0, m_longestWaitMs - (now - m_pendingSince));
    m_timer->start(static_cast<int>(std::min<int64_t>(m_intervalMs, left)));
}

void TTimer::Stop()
{
    m_timer->stop();
}
