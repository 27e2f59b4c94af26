#pragma once

#include "TRect.h"

#include <vector>

/// Where `window` goes so that all of it shows on the screens' available areas `areas`
/// (each screen less its panels). A window that shows whole already, on one screen or across
/// several, stays exactly where it is. Otherwise it is moved, not resized, onto the area that
/// holds the most of it (the nearest one when none holds any of it), as little as takes it
/// whole inside, provided it fits there; a window larger than that area, and one with no
/// area at all, stays where it is.
TRect WholeOnScreen(const TRect& window, const std::vector<TRect>& areas);
