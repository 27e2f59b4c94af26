/*
 * A one-shot timer that Restart() sets going anew, for a wait that TimerWait() works out from the
 * interval, the longest wait and the time the current run of restarts began. The default clock is
 * steady, so setting the system's time does not disturb it.
 */
#include "TTimer.h"

#include "TimerWait.h"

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

struct TTimer::TImpl {
    QTimer Timer;
};

TTimer::TTimer(int intervalMs, int longestWaitMs, TClock clock)
    : m_impl(std::make_unique<TImpl>()), m_clock(clock ? std::move(clock) : SteadyMs),
      m_intervalMs(intervalMs), m_longestWaitMs(longestWaitMs)
{
    QTimer& timer = m_impl->Timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, &timer, [this] {
        if (OnTimer)
            OnTimer(this);
    });
}

TTimer::~TTimer() = default;

void TTimer::Restart()
{
    const int64_t now = m_clock();
    // A running timer keeps its first start through further restarts; once it has fired or been
    // stopped, the next restart begins a new run.
    if (!m_impl->Timer.isActive())
        m_pendingSince = now;
    m_impl->Timer.start(static_cast<int>(TimerWait(m_intervalMs, m_longestWaitMs, m_pendingSince, now)));
}

void TTimer::Stop()
{
    m_impl->Timer.stop();
}
