#include "TControl.h"

// The GUI half's own widgets, of the window system this is built for (see CMakeLists.txt).
#include "Widgets.h"

// Docking is the control's window's business on every window system; the hint is each half's
// own.

TControl::TControl(TControlWidget* widget) : TWinControl(widget) {}

void TControl::SetAlign(TAlign align)
{
    Widget(*this).SetAlign(align);
}

void TControl::SetDesignSize(int width, int height)
{
    Widget(*this).SetDesignSize(width, height);
}
