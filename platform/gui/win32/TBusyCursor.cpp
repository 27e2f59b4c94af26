#include "TBusyCursor.h"

#include "win32/Widgets.h"

#include <windows.h>

int TBusyCursorCount = 0;

// The cursor changes at once; nothing here runs the message loop, so input that arrives
// meanwhile waits in the queue, in order, until the work is over.
TBusyCursor::TBusyCursor()
{
    ++TBusyCursorCount;
    SetCursor(LoadCursorW(nullptr, IDC_WAIT));
}

TBusyCursor::~TBusyCursor()
{
    --TBusyCursorCount;
    POINT at;
    GetCursorPos(&at);
    // The window under the pointer sets its own cursor again.
    SetCursorPos(at.x, at.y);
}
