#include "TWinControl.h"

// The GUI half's own widgets, of the window system this is built for (see CMakeLists.txt).
#include "Widgets.h"

#include <utility>

// The binding of a form or control to its window is the same on every window system; the
// calls that reach the window are each half's own.

TWinControl::TWinControl(TNativeWidget* native) : m_native(native)
{
    native->Bind(*this);
}

TWinControl::~TWinControl()
{
    if (TNativeWidget* native = std::exchange(m_native, nullptr)) {
        native->m_owner = nullptr;
        delete native;
    }
}
