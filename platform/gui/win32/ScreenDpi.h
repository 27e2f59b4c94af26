#pragma once

// The screens' densities as the window system tells them to a program that is aware of each
// screen's own (as the manifest declares), with stand-ins where a system predates that.

#include "win32/DisplayScale.h"

#include <windows.h>

#include <vector>

/// The dots per inch of the screen that `window` is on.
UINT WindowDpi(HWND window);

/// The screens, each with its whole factor.
std::vector<TScaledScreen> ScaledScreens();

/// The areas that windows may take on the screens, in logical pixels.
std::vector<TRect> LogicalWorkAreas();

/// The size of the window `window` with a client area of `client` at `dpi`, its frame added.
SIZE FramedSize(HWND window, SIZE client, UINT dpi);
