#pragma once

#include "TWinControl.h"

#include <string>

class TControlWidget;

// The base of the visual controls: a child window with a dock alignment, a design size that
// the dock layout uses as its extent, a hint shown as a tooltip, and the mouse events
// OnMouseDown (every press, the second press of a double-click included), OnClick (press and
// release of the left button over the control, never the second press of a double-click)
// and OnDblClick. A control belongs to its parent: it goes when its parent goes.
class TControl : public TWinControl {
public:
    /// Docks the control in its parent's dock layout.
    void SetAlign(TAlign align);

    /// The size the control asks its parent's layout for.
    void SetDesignSize(int width, int height);

    /// Shows `hint` as the tooltip.
    void SetHint(const std::string& hint);
    /// The tooltip.
    std::string Hint() const;

    TMouseEvent OnMouseDown;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

protected:
    explicit TControl(TControlWidget* widget);
};

/// A new control of type T in `parent`, asking for `width` x `height`, docked at `align`: the
/// layouts' one step for a control whose content comes later.
template <typename T>
T* CreateDocked(TWinControl* parent, const char* name, TAlign align, int width, int height)
{
    auto* control = new T(parent, name);
    control->SetDesignSize(width, height);
    control->SetAlign(align);
    return control;
}
