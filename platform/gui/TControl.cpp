#include "TControl.h"

#include "TDockLayout.h"

#include <QMouseEvent>

namespace {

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

TControl::TControl(QWidget* parent, const char* name) : QWidget(parent)
{
    setObjectName(QString::fromUtf8(name));
}

void TControl::SetAlign(TAlign align)
{
    if (auto* dock = parentWidget() ? dynamic_cast<TDockLayout*>(parentWidget()->layout()) : nullptr)
        dock->AddWidget(this, align);
}

void TControl::SetDesignSize(int width, int height)
{
    m_designSize = QSize(width, height);
    resize(m_designSize);
    updateGeometry();
}

void TControl::SetHint(const std::string& hint)
{
    setToolTip(QString::fromStdString(hint));
}

void TControl::SetColor(QColor color)
{
    SetWidgetColor(*this, color);
}

void TControl::FireMouseDown(QMouseEvent* event)
{
    TMouseButton button;
    if (OnMouseDown && ToButton(event->button(), button)) {
        const QPoint at = event->position().toPoint();
        OnMouseDown(this, button, ShiftStateOf(*event), at.x(), at.y());
    }
}

void TControl::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_clickArmed = true;
    FireMouseDown(event);
}

void TControl::mouseDoubleClickEvent(QMouseEvent* event)
{
    // The second press of a double-click: a mouse-down and a double-click, never a click.
    m_clickArmed = false;
    FireMouseDown(event);
    if (event->button() == Qt::LeftButton && OnDblClick)
        OnDblClick(this);
}

void TControl::mouseReleaseEvent(QMouseEvent* event)
{
    const bool click =
        event->button() == Qt::LeftButton && m_clickArmed && rect().contains(event->position().toPoint());
    if (event->button() == Qt::LeftButton)
        m_clickArmed = false;
    if (click && OnClick)
        OnClick(this);
}
