#pragma once

#include "Types.h"

#include <vector>

// The arithmetic of docked controls, the same for every window system: first every Top
// child in order of addition, then Bottom, Left, Right, each taking its own height or width
// from the edge of what is left; every Client child then fills the rest (two Client children
// overlap, the later one on top). Children docked None, or hidden, keep their place.

/// One child as the placement sees it: how it docks, the extent it asks for, and whether it
/// takes part (a hidden child does not).
struct TDockItem {
    TAlign Align = TAlign::None;
    TSize Extent;
    bool Shown = true;
};

/// Where one item goes; an item that takes no part is not placed and keeps its bounds.
struct TDockPlace {
    TRect Bounds;
    bool Placed = false;
};
/// Where each of `items` goes inside `area` (already inset by any border), in their order.
std::vector<TDockPlace> PlaceDocked(TRect area, const std::vector<TDockItem>& items);

/// The size the docked items ask for together: the heights of the Top and Bottom ones, the
/// widths of the Left and Right ones.
TSize DockedExtent(const std::vector<TDockItem>& items);
