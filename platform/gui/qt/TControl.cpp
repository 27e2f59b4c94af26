/*
 * Turns Qt mouse events into the control's own events and passes hints, docking and design size on
 * to the widget. A left press arms a click and the release fires it, while a double-click disarms
 * it in between. Handlers run only while the widget has an owner.
 */
#include "TControl.h"

#include "TDockLayout.h"
#include "qt/Convert.h"
#include "qt/Widgets.h"

#include <QMouseEvent>

namespace {

// Writes `button` only when it returns true; for other buttons it stays unset, so test the result
// first.
bool ToButton(Qt::MouseButton qtButton, TMouseButton& button)
{
    switch (qtButton) {
    case Qt::LeftButton: button = TMouseButton::Left; return true;
    case Qt::RightButton: button = TMouseButton::Right; return true;
    case Qt::MiddleButton: button = TMouseButton::Middle; return true;
    default: return false;
    }
}

} // namespace

void TControl::SetHint(const std::string& hint)
{
    Widget(*this).setToolTip(QString::fromStdString(hint));
}

std::string TControl::Hint() const
{
    return Widget(*this).toolTip().toStdString();
}

TControlWidget::TControlWidget(TWinControl* parent, const char* name)
    : TNativeWidget(parent ? &parent->Native() : nullptr, {}, name, true)
{
}

void TControlWidget::SetAlign(TAlign align)
{
    // Without a parent laid out by a TDockLayout this does nothing, and the alignment is not
    // remembered.
    if (auto* dock = parentWidget() ? dynamic_cast<TDockLayout*>(parentWidget()->layout()) : nullptr)
        dock->AddWidget(this, align);
}

void TControlWidget::SetDesignSize(int width, int height)
{
    m_designSize = QSize(width, height);
    resize(m_designSize);
    // Tells the parent's layout to ask for the size hint again.
    updateGeometry();
}

void TControlWidget::FireMouseDown(QMouseEvent* event)
{
    TMouseButton button;
    if (!Owner())
        return;
    TControl& control = Control();
    if (control.OnMouseDown && ToButton(event->button(), button)) {
        const QPoint at = event->position().toPoint();
        control.OnMouseDown(&control, button, ShiftStateOf(*event), at.x(), at.y());
    }
}

void TControlWidget::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_clickArmed = true;
    FireMouseDown(event);
}

void TControlWidget::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click: a mouse-down and a double-click, never a click.
    m_clickArmed = false;
    FireMouseDown(event);
    if (event->button() == Qt::LeftButton && Owner() && Control().OnDblClick)
        Control().OnDblClick(&Control());
}

void TControlWidget::mouseReleaseEvent(QMouseEvent* event)
{
    // Read before the flag is cleared below. On a control 75 wide, a release at x = 74 can click,
    // one at x = 75 cannot.
    const bool click =
        event->button() == Qt::LeftButton && m_clickArmed && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_clickArmed = false;
    if (click && Owner() && Control().OnClick)
        Control().OnClick(&Control());
}
