#pragma once

#include "Types.h"

#include <vector>

// The Win32 half's arithmetic of screen densities (Qt does its own). Layouts give their
// lengths in logical pixels: pixels of a screen of 96 dots per inch. On a
// denser screen each logical pixel is a square of whole device pixels, so that the skin's
// one-pixel lines stay sharp (its pictures are enlarged by repeating pixels); text, which is
// drawn for any size, follows the screen's density exactly. Positions on the desktop are
// logical too: each screen keeps its top-left corner where the window system has it, and
// what lies inside it shrinks by its factor, so that a stored place means the same spot on
// the same screen whatever its density.

/// The density the layouts are drawn for.
constexpr int DesignDpi = 96;

/// The whole factor for a screen of `dpi` dots per inch: the nearest multiple of the design
/// density, halves going up (120 gives 1, 144 and 168 give 2), at least 1.
int WholeScale(int dpi);

/// The height on a screen of `dpi` of text `pixels` high at the design density.
int FontPixelsAt(int pixels, int dpi);

/// `device` pixels in logical ones at `scale`, rounded down (a point) or to the nearest (a
/// length).
int LogicalCoordinate(int device, int scale);
int LogicalLength(int device, int scale);

/// A screen: its rectangle in device pixels and its whole factor.
struct TScaledScreen {
    TRect Device;
    int Scale = 1;
};

/// `area`, a part of `screen` in device pixels (its work area, say), in logical pixels.
TRect LogicalArea(const TScaledScreen& screen, TRect area);

/// A point of the desktop from device pixels to logical ones and back. A point on no screen
/// goes by the nearest screen; with no screens, nothing changes.
TPoint ToLogical(TPoint device, const std::vector<TScaledScreen>& screens);
TPoint ToDevice(TPoint logical, const std::vector<TScaledScreen>& screens);
