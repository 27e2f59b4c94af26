/*
 * Converts lengths and desktop points between device and logical pixels by plain arithmetic,
 * keeping no state. Point conversions first pick a screen, the one holding the point or else the
 * nearest, then scale the offset from that screen's top-left corner, which is the same in both
 * systems. Sums run in 64 bits and are clamped on the way back to int.
 */
#include "DisplayScale.h"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace {

int Clamped(int64_t value)
{
    return static_cast<int>(
        std::clamp<int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// Rounds towards minus infinity for a positive divisor, where plain division goes towards zero: -3
// / 2 gives -1, whose product -2 exceeds -3, so the result is -2.
int64_t FloorDivide(int64_t value, int64_t divisor)
{
    const int64_t quotient = value / divisor;
    return quotient * divisor > value ? quotient - 1 : quotient;
}

// How far `p` lies outside `r` (0 inside), as the sum of the two axes' distances.
int64_t Distance(TPoint p, const TRect& r)
{
    const auto axis = [](int64_t v, int64_t low, int64_t length) {
        // The last pixel inside; an empty length counts as one pixel.
        const int64_t high = low + std::max<int64_t>(length, 1) - 1;
        return v < low ? low - v : v > high ? v - high : 0;
    };
    return axis(p.X, r.Left, r.Width) + axis(p.Y, r.Top, r.Height);
}

// The screen that holds `p`, or the nearest, each screen taken as `area` gives it.
template <typename TArea>
const TScaledScreen* ScreenAt(TPoint p, const std::vector<TScaledScreen>& screens, TArea area)
{
    const TScaledScreen* nearest = nullptr;
    int64_t best = std::numeric_limits<int64_t>::max();
    for (const TScaledScreen& screen : screens) {
        const int64_t distance = Distance(p, area(screen));
        // On a tie the earlier screen in the list wins.
        if (distance < best) {
            best = distance;
            nearest = &screen;
        }
    }
    return nearest;
}

} // namespace

int WholeScale(int dpi)
{
    return std::max(1, (std::max(dpi, 0) + DesignDpi / 2) / DesignDpi);
}

int FontPixelsAt(int pixels, int dpi)
{
    // 13 pixels at 120 dpi: (1560 + 48) / 96 = 16.
    return Clamped((int64_t{pixels} * dpi + DesignDpi / 2) / DesignDpi);
}

int LogicalCoordinate(int device, int scale)
{
    return Clamped(FloorDivide(device, std::max(scale, 1)));
}

int LogicalLength(int device, int scale)
{
    const int64_t s = std::max(scale, 1);
    return Clamped(FloorDivide(int64_t{device} + s / 2, s));
}

TRect LogicalArea(const TScaledScreen& screen, TRect area)
{
    const int s = std::max(screen.Scale, 1);
    const TRect& d = screen.Device;
    // With the corner at 1920 and scale 2, a left edge of 2120 becomes 1920 + 200 / 2 = 2020.
    return {Clamped(d.Left + FloorDivide(int64_t{area.Left} - d.Left, s)),
            Clamped(d.Top + FloorDivide(int64_t{area.Top} - d.Top, s)), area.Width / s, area.Height / s};
}

TPoint ToLogical(TPoint device, const std::vector<TScaledScreen>& screens)
{
    const TScaledScreen* screen = ScreenAt(device, screens, [](const TScaledScreen& s) { return s.Device; });
    if (!screen)
        return device;
    const TRect area = LogicalArea(*screen, {device.X, device.Y, 0, 0});
    return {area.Left, area.Top};
}

TPoint ToDevice(TPoint logical, const std::vector<TScaledScreen>& screens)
{
    // The point is logical, so the screens are compared by their logical areas, which may leave
    // gaps between them.
    const TScaledScreen* screen =
        ScreenAt(logical, screens, [](const TScaledScreen& s) { return LogicalArea(s, s.Device); });
    if (!screen)
        return logical;
    const int64_t s = std::max(screen->Scale, 1);
    const TRect& d = screen->Device;
    return {Clamped(d.Left + (int64_t{logical.X} - d.Left) * s),
            Clamped(d.Top + (int64_t{logical.Y} - d.Top) * s)};
}
