/*
 * Works out, from plain rectangles alone, where a window goes so that its title bar can be
 * reached, and how large it may be. A position is first clamped to a range where the sums stay
 * within int, then its title strip is tested against each screen, with the nearest one as the
 * fallback. Sizes are bounded separately, against the screen of largest area.
 */
#include "FormGeometry.h"

#include <algorithm>

namespace {

constexpr int FarAway = 1 << 24;    // beyond every screen, far from overflow
constexpr int MinVisibleWidth = 40; // enough of a title bar to take hold of

int Right(const TRect& r)
{
    // The last column inside, not the one after it: Left 0 and Width 100 give 99. Hence the + 1
    // wherever a width is taken back from two edges.
    return r.Left + r.Width - 1;
}

int Bottom(const TRect& r)
{
    return r.Top + r.Height - 1;
}

TRect Intersection(const TRect& a, const TRect& b)
{
    const int left = std::max(a.Left, b.Left);
    const int top = std::max(a.Top, b.Top);
    const int right = std::min(Right(a), Right(b));
    const int bottom = std::min(Bottom(a), Bottom(b));
    return {left, top, std::max(0, right - left + 1), std::max(0, bottom - top + 1)};
}

int DistanceBetween(const TRect& a, const TRect& b)
{
    // The gap along one axis, 0 where the two overlap on it; the larger of the two differences
    // counts, since at most one is positive for rectangles lying apart.
    const int dx = std::max({0, b.Left - Right(a), a.Left - Right(b)});
    const int dy = std::max({0, b.Top - Bottom(a), a.Top - Bottom(b)});
    return dx + dy;
}

} // namespace

int NearCoordinate(int coordinate)
{
    return std::clamp(coordinate, -FarAway, FarAway);
}

TPoint OnScreenPosition(TRect stored, int titleHeight, const std::vector<TRect>& screens)
{
    // No screen lies anywhere near the ends of the integer range, where the sums below would
    // overflow: a window out there is simply far off, in the same direction.
    const TRect window{NearCoordinate(stored.Left), NearCoordinate(stored.Top), NearCoordinate(stored.Width),
                       NearCoordinate(stored.Height)};
    const TRect title{window.Left, window.Top, window.Width,
                      std::max(1, std::min(titleHeight, window.Height))};
    // A window narrower than the minimum need only show its full width.
    const int needWidth = std::min(MinVisibleWidth, title.Width);
    const TRect* nearest = nullptr;
    for (const TRect& screen : screens) {
        const TRect seen = Intersection(screen, title);
        if (seen.Width >= needWidth && seen.Height >= title.Height)
            return {stored.Left, stored.Top};
        if (!nearest || DistanceBetween(screen, title) < DistanceBetween(*nearest, title))
            nearest = &screen;
    }
    if (!nearest)
        return {stored.Left, stored.Top};
    // A window wider than the screen would put the upper limit below the lower one, which
    // std::clamp forbids; the inner max then aligns it left. On a screen 1920 wide from 0, a
    // window 800 wide at 3000 goes to 1120.
    const int x =
        std::clamp(window.Left, nearest->Left, std::max(nearest->Left, Right(*nearest) - window.Width + 1));
    // Only the title strip has to fit, so the rest may hang below the screen.
    const int y =
        std::clamp(window.Top, nearest->Top, std::max(nearest->Top, Bottom(*nearest) - title.Height + 1));
    return {x, y};
}

TSize BoundedSize(TSize size, TSize minimum, int rolledUpHeight, const std::vector<TRect>& screens)
{
    const auto area = [](const TRect& r) { return int64_t{r.Width} * r.Height; };
    const TRect* largest = nullptr;
    for (const TRect& screen : screens)
        if (!largest || area(screen) > area(*largest))
            largest = &screen;
    const bool rolledUp = rolledUpHeight > 0 && size.Height == rolledUpHeight;
    int width = std::max(size.Width, minimum.Width);
    int height = rolledUp ? rolledUpHeight : std::max(size.Height, minimum.Height);
    if (largest) {
        width = std::min(width, std::max(largest->Width, minimum.Width));
        height = std::min(height, std::max(largest->Height, rolledUp ? rolledUpHeight : minimum.Height));
    }
    return {width, height};
}
