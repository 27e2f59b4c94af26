#include "TTimer.h"

#include <QCoreApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdint>

namespace {

constexpr int IntervalMs = 2000;
constexpr int LongestWaitMs = 10000;
constexpr int64_t KeyGapMs = 100; // steady typing: never a pause of the interval
// Real time in which a timer that is due now runs; a timer armed for any of the waits above
// is far from due then.
constexpr int DueRunMs = 50;

// A timer on a clock the test moves, so that ten seconds of typing take no time.
class TimerTest : public ::testing::Test {
protected:
    /// Restarts the timer at each key from `from` up to, not including, `to`, and lets the
    /// timers that are due run after each.
    void TypeFrom(int64_t from, int64_t to)
    {
        for (now = from; now < to; now += KeyGapMs) {
            timer.Restart();
            QCoreApplication::processEvents();
        }
    }

    int64_t now = 0;
    bool ran = false;
    TTimer timer{nullptr, IntervalMs, LongestWaitMs, [this] { return now; }};
    void SetUp() override
    {
        timer.OnTimer = [this](TObject*) { ran = true; };
    }
};

// Steady typing still gets its run once the longest wait has passed since the first key
// after the last run, and not before; a run begins a new longest wait.
TEST_F(TimerTest, SteadyRestartsRunOnceTheLongestWaitHasPassed)
{
    for (const int64_t start : {int64_t{0}, int64_t{LongestWaitMs} + KeyGapMs}) {
        ran = false;
        TypeFrom(start, start + LongestWaitMs);
        EXPECT_FALSE(ran) << "ran within the longest wait of the key at " << start;
        now = start + LongestWaitMs;
        timer.Restart();
        QTest::qWait(DueRunMs);
        EXPECT_TRUE(ran) << "the key at " << now << " restarted the longest wait of the key at " << start;
    }
}

} // namespace
