/*
 * Moves a window onto one screen area when the areas together do not show all of it. WholeOnScreen
 * drops empty areas, asks Covered whether anything is hidden, picks the best area by Overlap and
 * then Distance, and clamps the position into it. All the arithmetic runs on TEdges, and only the
 * final position returns to int.
 */
#include "WholeOnScreen.h"

#include <algorithm>
#include <cstdint>

namespace {

// Edges as 64-bit numbers, so that no sum of coordinates and sizes can overflow.
struct TEdges {
    int64_t Left, Top, Right, Bottom; // right and bottom just past the last pixel

    // A negative width or height counts as 0, which makes the rectangle Empty.
    explicit TEdges(const TRect& r)
        : Left(r.Left), Top(r.Top), Right(int64_t(r.Left) + std::max(0, r.Width)),
          Bottom(int64_t(r.Top) + std::max(0, r.Height))
    {
    }
    bool Empty() const { return Right <= Left || Bottom <= Top; }
    bool Holds(int64_t x, int64_t y) const { return x >= Left && x < Right && y >= Top && y < Bottom; }
};

int64_t Overlap(const TEdges& a, const TEdges& b)
{
    // Negative when the two lie apart and 0 when they only touch; both must be positive, or two
    // negative sides would multiply into a false overlap.
    const int64_t w = std::min(a.Right, b.Right) - std::max(a.Left, b.Left);
    const int64_t h = std::min(a.Bottom, b.Bottom) - std::max(a.Top, b.Top);
    return w > 0 && h > 0 ? w * h : 0;
}

int64_t Distance(const TEdges& a, const TEdges& b)
{
    // The gap along each axis, 0 where the spans meet: a right edge at 100 and a left edge at 130
    // give 30. The sum of both gaps is enough for ranking areas.
    const int64_t dx = std::max({int64_t(0), b.Left - a.Right, a.Left - b.Right});
    const int64_t dy = std::max({int64_t(0), b.Top - a.Bottom, a.Top - b.Bottom});
    return dx + dy;
}

// True when the areas together cover every pixel of `window`. The areas' edges cut the
// window into cells, each of which lies either wholly inside an area or wholly outside all.
bool Covered(const TEdges& window, const std::vector<TEdges>& areas)
{
    // Only edges strictly inside the window cut it. A window from 0 to 100 over areas 0 to 60 and
    // 60 to 200 gives 0, 60, 60, 100; the double 60 makes an empty strip that the loops skip.
    std::vector<int64_t> xs{window.Left, window.Right};
    std::vector<int64_t> ys{window.Top, window.Bottom};
    for (const TEdges& a : areas) {
        for (int64_t x : {a.Left, a.Right})
            if (x > window.Left && x < window.Right)
                xs.push_back(x);
        for (int64_t y : {a.Top, a.Bottom})
            if (y > window.Top && y < window.Bottom)
                ys.push_back(y);
    }
    std::sort(xs.begin(), xs.end());
    std::sort(ys.begin(), ys.end());
    for (size_t i = 0; i + 1 < xs.size(); ++i) {
        if (xs[i] == xs[i + 1])
            continue;
        for (size_t j = 0; j + 1 < ys.size(); ++j) {
            if (ys[j] == ys[j + 1])
                continue;
            // The top-left corner speaks for the whole cell, since no area's edge runs through a
            // cell and Holds includes the left and top edges.
            const bool inside = std::any_of(areas.begin(), areas.end(),
                                            [&](const TEdges& a) { return a.Holds(xs[i], ys[j]); });
            if (!inside)
                return false;
        }
    }
    return true;
}

} // namespace

TRect WholeOnScreen(const TRect& window, const std::vector<TRect>& areas)
{
    const TEdges edges(window);
    std::vector<TEdges> usable;
    for (const TRect& area : areas)
        if (!TEdges(area).Empty())
            usable.emplace_back(area);
    if (edges.Empty() || usable.empty() || Covered(edges, usable))
        return window;
    const TEdges* best = &usable.front();
    for (const TEdges& area : usable) {
        const int64_t overlap = Overlap(area, edges);
        const int64_t bestOverlap = Overlap(*best, edges);
        // Both comparisons are strict, so on a full tie the earlier area in the list wins.
        if (overlap > bestOverlap ||
            (overlap == bestOverlap && Distance(area, edges) < Distance(*best, edges)))
            best = &area;
    }
    const int64_t width = edges.Right - edges.Left;
    const int64_t height = edges.Bottom - edges.Top;
    // Besides keeping a window that cannot fit where it is, this guarantees that the upper bounds
    // below are not less than the lower ones, which std::clamp requires.
    if (width > best->Right - best->Left || height > best->Bottom - best->Top)
        return window;
    TRect moved = window;
    // With a width of 300 and an area from 0 to 1000, a left edge at 900 becomes 700, and one at
    // 200 stays. The result lies between coordinates that were int already, so the cast loses
    // nothing.
    moved.Left = static_cast<int>(std::clamp(edges.Left, best->Left, best->Right - width));
    moved.Top = static_cast<int>(std::clamp(edges.Top, best->Top, best->Bottom - height));
    return moved;
}
