/*
 * Checks how TFormWidget turns a stored window rectangle into one the user can reach on the
 * screens at hand. OnScreenPosition settles the corner and BoundedSize the size; both take the
 * screens as an argument, so the cases depend on no real display. Each table row pairs an input
 * with its result, and its name is printed when it fails. Separate assertions cover an empty
 * screen list, a tiny screen and zero bounds.
 */
#include "qt/Widgets.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

struct TPlacement {
    const char* name;
    QRect window;
    QPoint expected;
};

// Near the ends of the integer range, as far as a window's rectangle can reach.
constexpr int Lowest = -2147483000;
// Highest + 251 is 2147483251, which still fits an int, so the rectangle itself is valid. The
// distance from Lowest to the second screen's left edge at 1920 is 2147484920, which does not fit.
constexpr int Highest = 2147483000;
const QList<QRect> Screens = {QRect(0, 0, 1920, 1080), QRect(1920, 0, 1280, 1024)};

// Stored positions that keep a grip of the title bar stay exactly; others come back onto
// the nearest screen.
const TPlacement Placements[] = {
    {"on the first screen", {198, 346, 251, 300}, {198, 346}},
    {"on the second screen", {2500, 900, 251, 300}, {2500, 900}},
    {"partly off the left edge", {-150, 10, 251, 300}, {-150, 10}},
    {"title just visible at the bottom", {100, 1058, 251, 300}, {100, 1058}},
    {"far off to the left", {-5000, 100, 251, 300}, {0, 100}},
    {"above every screen", {300, -500, 251, 300}, {300, 0}},
    {"right of a monitor unplugged", {3500, 200, 251, 300}, {2949, 200}},
    {"below the second screen", {2000, 5000, 251, 22}, {2000, 1002}},
    {"only a sliver of title", {1900, 10, 251, 300}, {1900, 10}},
    {"a sliver off the far right", {3190, 10, 251, 300}, {2949, 10}},
    {"at the lowest left and highest top", {Lowest, Highest, 251, 300}, {0, 1058}},
    {"at the highest left and lowest top", {Highest, Lowest, 251, 300}, {2949, 0}},
};

TEST(OnScreen, StoredPositionsStayReachable)
{
    // The 22 is the height of the title bar: a window brought up from below the first screen lands
    // at 1080 - 22 = 1058, one brought in from the right at 3200 - 251 = 2949.
    for (const TPlacement& p : Placements)
        EXPECT_EQ(TFormWidget::OnScreenPosition(p.window, 22, Screens), p.expected) << p.name;
    // With no screen to move onto, the position comes back unchanged.
    EXPECT_EQ(TFormWidget::OnScreenPosition({-9000, -9000, 251, 300}, 22, {}), QPoint(-9000, -9000));
}

struct TSizing {
    const char* name;
    QSize stored;
    QSize expected;
};

// The main window's bounds: at least 250 wide and 52 high (title and footer), or 22 high when
// rolled up to its title bar; at most the larger screen's available area.
constexpr QSize FrameMinimum{250, 52};
constexpr int RolledUp = 22;
const QList<QRect> Available = {QRect(0, 0, 1920, 1050), QRect(1920, 0, 1280, 1024)};

// Only a height of exactly 22 counts as rolled up; 21 and 23 both become 52.
const TSizing Sizings[] = {
    {"as stored", {251, 300}, {251, 300}},
    {"rolled up", {251, 22}, {251, 22}},
    {"just below the frame", {251, 51}, {251, 52}},
    {"just above the rolled-up height", {251, 23}, {251, 52}},
    {"just below the rolled-up height", {251, 21}, {251, 52}},
    {"zero high", {251, 0}, {251, 52}},
    {"negative height", {251, -5}, {251, 52}},
    {"lowest height", {251, std::numeric_limits<int>::min()}, {251, 52}},
    {"narrow", {200, 300}, {250, 300}},
    {"zero wide", {0, 300}, {250, 300}},
    {"negative width", {-5, 300}, {250, 300}},
    {"wider than any screen", {100000, 300}, {1920, 300}},
    {"higher than any screen", {251, 100000}, {251, 1050}},
    {"larger than any screen", {std::numeric_limits<int>::max(), 100000}, {1920, 1050}},
    {"exactly the largest screen", {1920, 1050}, {1920, 1050}},
};

TEST(BoundedSize, StoredSizesShowTheWholeFrameOnTheLargestScreen)
{
    for (const TSizing& s : Sizings)
        EXPECT_EQ(TFormWidget::BoundedSize(s.stored, FrameMinimum, RolledUp, Available), s.expected)
            << s.name;
}

TEST(BoundedSize, TheFrameWinsOverATinyScreenAndNoScreenCutsNothing)
{
    const QList<QRect> tiny = {QRect(0, 0, 200, 40)};
    // The minimum outranks the screen: 400 x 300 would be cut to 200 x 40, but the result is 250 x
    // 52.
    EXPECT_EQ(TFormWidget::BoundedSize({400, 300}, FrameMinimum, RolledUp, tiny), QSize(250, 52));
    EXPECT_EQ(TFormWidget::BoundedSize({400, 22}, FrameMinimum, RolledUp, tiny), QSize(250, 22));
    EXPECT_EQ(TFormWidget::BoundedSize({100000, 0}, FrameMinimum, RolledUp, {}), QSize(100000, 52));
    EXPECT_EQ(TFormWidget::BoundedSize({10, 0}, QSize(0, 0), 0, {}), QSize(10, 0)) << "no bounds set";
}

} // namespace
