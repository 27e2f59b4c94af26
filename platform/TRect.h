#pragma once

/// A rectangle: its top-left corner and its size, in a window's client coordinates or on the
/// screen. Plain, so that the geometry that needs no window (WholeOnScreen) speaks it too.
struct TRect {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TRect&) const = default;
};
