/*
 * Runs one-shot timers that each Restart puts off, but not beyond a longest wait. Restart sets a
 * system timer and enters it in a map by its id; Elapsed finds the timer there and calls OnTimer,
 * with exceptions kept from the system's call.
 */
#include "TTimer.h"

#include "TApplication.h"
#include "TimerWait.h"

#include <windows.h>

#include <algorithm>
#include <chrono>
#include <unordered_map>

namespace {

int64_t SteadyMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The running timers by the window system's id; a timer that is gone is not found.
std::unordered_map<UINT_PTR, TTimer*>& Running()
{
    static std::unordered_map<UINT_PTR, TTimer*> running;
    return running;
}

} // namespace

struct TTimer::TImpl {
    UINT_PTR Id = 0;

    static void CALLBACK Elapsed(HWND, UINT, UINT_PTR id, DWORD)
    {
        // System timers repeat, so this one is ended at its first tick.
        KillTimer(nullptr, id);
        const auto found = Running().find(id);
        if (found == Running().end())
            return;
        TTimer* timer = found->second;
        Running().erase(found);
        // Cleared before the handler runs, so a Restart inside it begins a new wait.
        timer->m_impl->Id = 0;
        const auto run = [timer] {
            if (timer->OnTimer)
                timer->OnTimer(timer);
        };
        if (Application)
            Application->Guard(run);
        else
            try {
                run();
            } catch (...) {
            }
    }
};

TTimer::TTimer(int intervalMs, int longestWaitMs, TClock clock)
    : m_impl(std::make_unique<TImpl>()), m_clock(clock ? std::move(clock) : SteadyMs),
      m_intervalMs(intervalMs), m_longestWaitMs(longestWaitMs)
{
}

TTimer::~TTimer()
{
    Stop();
}

void TTimer::Restart()
{
    const int64_t now = m_clock();
    if (m_impl->Id == 0)
        m_pendingSince = now;
    // With an interval of 500 and a longest wait of 2000, a Restart 1800 ms after the first waits
    // only 200.
    const int64_t left = std::max<int64_t>(0, m_longestWaitMs - (now - m_pendingSince));
    const auto wait =
        static_cast<UINT>(std::max<int64_t>(USER_TIMER_MINIMUM, std::min<int64_t>(m_intervalMs, left)));
    Stop();
    m_impl->Id = SetTimer(nullptr, 0, wait, TImpl::Elapsed);
    if (m_impl->Id != 0)
        Running()[m_impl->Id] = this;
}

void TTimer::Stop()
{
    if (m_impl->Id == 0)
        return;
    KillTimer(nullptr, m_impl->Id);
    Running().erase(m_impl->Id);
    m_impl->Id = 0;
}
