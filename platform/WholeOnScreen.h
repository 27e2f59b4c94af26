#pragma once

#include <vector>

/// A rectangle of screen pixels: its top left corner and its size.
struct TScreenRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TScreenRect&) const = default;
};

/// Where `window` goes so that all of it shows on the screens' available areas `areas`
/// (each screen less its panels). A window that shows whole already, on one screen or across
/// several, stays exactly where it is. Otherwise it is moved, not resized, onto the area that
/// holds the most of it (the nearest one when none holds any of it), as little as takes it
/// whole inside, provided it fits there; a window larger than that area, and one with no
/// area at all, stays where it is.
TScreenRect WholeOnScreen(const TScreenRect& window, const std::vector<TScreenRect>& areas);
