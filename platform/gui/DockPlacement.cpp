/*
 * Lays out docked items by shrinking one free rectangle, held as left, top, right and bottom.
 * PlaceDocked walks the whole list once per alignment, so the alignment decides first and the list
 * order only within it. Results go to the index of their item, which keeps both lists parallel.
 */
#include "DockPlacement.h"

#include <algorithm>

std::vector<TDockPlace> PlaceDocked(TRect area, const std::vector<TDockItem>& items)
{
    std::vector<TDockPlace> places(items.size());
    int left = area.Left;
    int top = area.Top;
    int right = area.Left + area.Width; // exclusive
    int bottom = area.Top + area.Height;
    // Sizes are raised to 0 here, so an area that starts out negative still yields no negative
    // bounds.
    const auto place = [&](size_t index, int x, int y, int w, int h) {
        places[index] = {{x, y, std::max(w, 0), std::max(h, 0)}, true};
    };
    for (TAlign pass : {TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right, TAlign::Client}) {
        for (size_t i = 0; i < items.size(); ++i) {
            const TDockItem& item = items[i];
            if (item.Align != pass || !item.Shown)
                continue;
            switch (pass) {
            case TAlign::Top: {
                // An item gets no more than what is left: in a height of 100, Top items of 80 and
                // 50 get 80 and 20, and later ones get 0.
                const int h = std::min(item.Extent.Height, std::max(bottom - top, 0));
                place(i, left, top, right - left, h);
                top += h;
                break;
            }
            case TAlign::Bottom: {
                const int h = std::min(item.Extent.Height, std::max(bottom - top, 0));
                place(i, left, bottom - h, right - left, h);
                bottom -= h;
                break;
            }
            case TAlign::Left: {
                // The Top and Bottom passes are over by now, so side items span only the height
                // between those bars.
                const int w = std::min(item.Extent.Width, std::max(right - left, 0));
                place(i, left, top, w, bottom - top);
                left += w;
                break;
            }
            case TAlign::Right: {
                const int w = std::min(item.Extent.Width, std::max(right - left, 0));
                place(i, right - w, top, w, bottom - top);
                right -= w;
                break;
            }
            // Nothing is taken from the free rectangle, so each further Client item gets the same
            // bounds.
            case TAlign::Client: place(i, left, top, right - left, bottom - top); break;
            case TAlign::None: break;
            }
        }
    }
    return places;
}

// Adds up requested sizes without regard to any area: a Top of height 30 and a Left of width 50
// ask for 50 by 30. Client and None items add nothing, and a Top item's width is not counted.
TSize DockedExtent(const std::vector<TDockItem>& items)
{
    TSize size;
    for (const TDockItem& item : items) {
        if (item.Align == TAlign::Top || item.Align == TAlign::Bottom)
            size.Height += item.Extent.Height;
        else if (item.Align == TAlign::Left || item.Align == TAlign::Right)
            size.Width += item.Extent.Width;
    }
    return size;
}
