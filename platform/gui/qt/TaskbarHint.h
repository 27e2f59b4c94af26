#pragma once

class QWindow;

/// Asks the window system to leave `window` out of task bars and pagers, as a tool window of
/// another one: under X11 by _NET_WM_STATE_SKIP_TASKBAR and _NET_WM_STATE_SKIP_PAGER, due
/// before every mapping, since the window manager forgets them when the window closes (a
/// window on the screen already gets them by a request to the window manager). Elsewhere
/// nothing is done: under Wayland a toplevel with a parent is the compositor's to list or not.
void SkipTaskbarAndPager(QWindow& window);
