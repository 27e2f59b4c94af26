#include "TForm.h"

#include <gtest/gtest.h>

namespace {

struct TPlacement {
    const char* name;
    QRect window;
    QPoint expected;
};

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
};

TEST(OnScreen, StoredPositionsStayReachable)
{
    for (const TPlacement& p : Placements)
        EXPECT_EQ(TForm::OnScreenPosition(p.window, 22, Screens), p.expected) << p.name;
    EXPECT_EQ(TForm::OnScreenPosition({-9000, -9000, 251, 300}, 22, {}), QPoint(-9000, -9000));
}

} // namespace
