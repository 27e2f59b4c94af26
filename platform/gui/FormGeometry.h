#pragma once

#include "Types.h"

#include <vector>

// Where a form may be and how large, the same for every window system. Screens are given by
// the areas windows may take on them, in screen coordinates.

/// `coordinate` kept within a range far beyond every screen, where the window system's
/// arithmetic cannot overflow.
int NearCoordinate(int coordinate);

/// Where a window at `window` goes so that the top `titleHeight` rows lie on one of
/// `screens`: unchanged when enough of them already does, otherwise onto the nearest screen.
/// Unchanged when there is no screen.
TPoint OnScreenPosition(TRect window, int titleHeight, const std::vector<TRect>& screens);

/// `size` brought into bounds: each side at least `minimum`'s, except a height of exactly
/// `rolledUpHeight` (when above 0), and at most the largest of `screens` (by area), unless
/// that is below the minimum.
TSize BoundedSize(TSize size, TSize minimum, int rolledUpHeight, const std::vector<TRect>& screens);
