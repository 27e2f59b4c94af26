/*
 * Checks where WholeOnScreen puts a window, given the available areas of the screens. A table
 * pairs each window and its areas with the expected place, and one loop runs them all. Rectangles
 * are written left, top, width, height, so the last two numbers are sizes, not edges.
 */
#include "WholeOnScreen.h"

#include <gtest/gtest.h>

#include <ostream>

// Found by gtest through the argument's type, which would miss it inside the unnamed namespace
// below. Designed prints as 251x300+198+346.
void PrintTo(const TRect& r, std::ostream* out)
{
    *out << r.Width << "x" << r.Height << "+" << r.Left << "+" << r.Top;
}

namespace {

struct TCase {
    const char* name;
    std::vector<TRect> areas;
    TRect window;
    // Equal to window where the place must be left alone.
    TRect expected;
};

// The designed place of the main window, and the screens' available areas: a panel along the
// bottom takes 30 rows of a small screen and 40 of a laptop's.
constexpr TRect Designed{198, 346, 251, 300};
const std::vector<TRect> Small{{0, 0, 800, 570}};
const std::vector<TRect> Netbook{{0, 0, 1024, 570}};
// 728 rows are 768 less the panel's 40.
const std::vector<TRect> Laptop{{0, 0, 1366, 728}};
// A laptop with a taller monitor on its right, their tops level.
const std::vector<TRect> LaptopAndMonitor{{0, 0, 1366, 728}, {1366, 0, 1920, 1050}};
// The same picture shown on two outputs at once.
const std::vector<TRect> Mirrored{{0, 0, 1024, 570}, {0, 0, 1024, 570}};

// On the small screen the designed window would end at row 646, past 570, so its top moves to 570
// - 300 = 270. The place from a larger monitor ends up in the laptop's corner: 1366 - 251 = 1115
// and 728 - 300 = 428. The window at 1300, 600 lies mostly on the monitor, so only its left edge
// moves, to 1366. A window larger than the area, or one without size, stays put.
const TCase Cases[] = {
    {"the designed place on a small screen", Small, Designed, {198, 270, 251, 300}},
    {"the designed place on a netbook", Netbook, Designed, {198, 270, 251, 300}},
    {"the designed place on a laptop shows whole", Laptop, Designed, Designed},
    {"a place that shows whole is kept", Small, {50, 100, 251, 300}, {50, 100, 251, 300}},
    {"touching every edge of the area", Small, {0, 0, 800, 570}, {0, 0, 800, 570}},
    {"one row under the panel", Small, {100, 271, 251, 300}, {100, 270, 251, 300}},
    {"a place stored on a larger monitor", Laptop, {3000, 1800, 251, 300}, {1115, 428, 251, 300}},
    {"above and left of the screen", Small, {-100, -50, 251, 300}, {0, 0, 251, 300}},
    {"across two screens, whole on both", LaptopAndMonitor, {1200, 100, 400, 300}, {1200, 100, 400, 300}},
    {"across two screens, hanging below the shorter",
     LaptopAndMonitor,
     {1300, 600, 400, 300},
     {1366, 600, 400, 300}},
    {"in the corner below the shorter screen", LaptopAndMonitor, {100, 900, 251, 300}, {100, 428, 251, 300}},
    {"mirrored outputs", Mirrored, {900, 400, 251, 300}, {773, 270, 251, 300}},
    {"shaded under the panel", Small, {300, 560, 251, 22}, {300, 548, 251, 22}},
    {"taller than the area", Small, {100, 200, 251, 700}, {100, 200, 251, 700}},
    {"wider than the area", Small, {100, 200, 900, 300}, {100, 200, 900, 300}},
    {"no screen at all", {}, {100, 900, 251, 300}, {100, 900, 251, 300}},
    {"an area without size", {{0, 0, 0, 0}}, {100, 900, 251, 300}, {100, 900, 251, 300}},
    {"a window without size", Small, {100, 900, 0, 300}, {100, 900, 0, 300}},
    {"at the far ends of the range", Small, {2147483000, 2147483000, 251, 300}, {549, 270, 251, 300}},
    {"at the near ends of the range", Small, {-2147483000, -2147483000, 251, 300}, {0, 0, 251, 300}},
};

TEST(WholeOnScreen, AWindowThatFitsShowsWholeAndOneThatShowsWholeStays)
{
    // A failed row does not stop the loop, so its name is printed to tell it from the others.
    for (const TCase& c : Cases)
        EXPECT_EQ(WholeOnScreen(c.window, c.areas), c.expected) << c.name;
}

} // namespace
