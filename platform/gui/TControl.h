#pragma once

#include "Types.h"
#include "qt/Convert.h"

#include <QWidget>

#include <string>

// The base of the visual controls: a widget with a dock alignment, a design size that the
// dock layout uses as its extent, a hint shown as a tooltip, and the mouse events
// OnMouseDown (every press, the second press of a double-click included), OnClick (press and
// release of the left button over the control, never the second press of a double-click)
// and OnDblClick.
class TControl : public QWidget {
    Q_OBJECT
public:
    explicit TControl(QWidget* parent, const char* name);

    /// The control's name as the layout gives it.
    std::string Name() const { return objectName().toStdString(); }

    /// Docks the control in its parent's dock layout.
    void SetAlign(TAlign align);

    /// The size the control asks its parent's layout for.
    void SetDesignSize(int width, int height);

    /// Shows `hint` as the tooltip.
    void SetHint(const std::string& hint);
    /// Gives the control the keyboard focus.
    void SetFocus() { setFocus(Qt::OtherFocusReason); }
    /// Fills the control with `color`.
    void SetColor(QColor color);
    /// Draws the control's text (its children's too) in the font `name`, `pixels` high.
    void SetFont(const std::string& name, int pixels, TFontStyle style = TFontStyle::Regular)
    {
        SetWidgetFont(*this, name, pixels, style);
    }

    QSize sizeHint() const override { return m_designSize; }
    QSize minimumSizeHint() const override { return {0, 0}; }

    TMouseEvent OnMouseDown;
    TNotifyEvent OnClick;
    TNotifyEvent OnDblClick;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void FireMouseDown(QMouseEvent* event);

    QSize m_designSize;
    bool m_clickArmed = false;
};

/// A new control of type T in `parent`, asking for `width` x `height`, docked at `align`: the
/// layouts' one step for a control whose content comes later.
template <typename T>
T* CreateDocked(QWidget* parent, const char* name, TAlign align, int width, int height)
{
    auto* control = new T(parent, name);
    control->SetDesignSize(width, height);
    control->SetAlign(align);
    return control;
}
