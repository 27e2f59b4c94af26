/*
 * Controls pass their calls straight to the Qt widget they hold, converting sizes, colours and
 * cursors on the way. Widget and control point at each other, and the widget's destructor undoes
 * both links. Since nothing here checks m_native, these methods may be called only while the
 * widget lives.
 */
#include "TWinControl.h"

#include "qt/Convert.h"
#include "qt/Widgets.h"

#include <utility>

TNativeWidget::TNativeWidget(QWidget* parent, Qt::WindowFlags flags, const char* name, bool ownsOwner)
    : QWidget(parent, flags), m_ownsOwner(ownsOwner)
{
    setObjectName(QString::fromUtf8(name));
}

TNativeWidget::~TNativeWidget()
{
    // Both links are cut before the owner is deleted, so its destructor finds no widget to go back
    // to.
    if (TWinControl* owner = std::exchange(m_owner, nullptr)) {
        owner->m_native = nullptr;
        if (m_ownsOwner)
            delete owner;
    }
}

// Starts with the widget itself and climbs; a native widget whose owner is already gone is passed
// over in favour of its parents.
TWinControl* OwnerOf(QWidget* widget)
{
    for (; widget; widget = widget->parentWidget())
        if (auto* native = qobject_cast<TNativeWidget*>(widget); native && native->Owner())
            return native->Owner();
    return nullptr;
}

std::string TWinControl::Name() const
{
    return m_native->objectName().toStdString();
}

int TWinControl::Left() const
{
    return m_native->x();
}

int TWinControl::Top() const
{
    return m_native->y();
}

int TWinControl::Width() const
{
    return m_native->width();
}

int TWinControl::Height() const
{
    return m_native->height();
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    // For a top-level window Qt takes this rectangle without the frame, while move() and x() count
    // the frame in.
    m_native->setGeometry(left, top, width, height);
}

void TWinControl::SetPosition(TPoint at)
{
    m_native->move(ToQt(at));
}

void TWinControl::SetMinimumSize(TSize size)
{
    m_native->setMinimumSize(ToQt(size));
}

void TWinControl::SetFixedSize(TSize size)
{
    m_native->setFixedSize(ToQt(size));
}

bool TWinControl::Visible() const
{
    // Qt answers false also for a widget that is itself shown but sits in a hidden parent.
    return m_native->isVisible();
}

bool TWinControl::Enabled() const
{
    return m_native->isEnabled();
}

void TWinControl::SetEnabled(bool on)
{
    m_native->setEnabled(on);
}

void TWinControl::SetFocus()
{
    m_native->setFocus(Qt::OtherFocusReason);
}

void TWinControl::SetCursor(TCursor cursor)
{
    m_native->setCursor(ToQt(cursor));
}

void TWinControl::SetColor(TColor color)
{
    SetWidgetColor(*m_native, ToQt(color));
}

TColor TWinControl::SystemColor(TSysColor color) const
{
    return FromQt(::SystemColor(*m_native, color));
}

void TWinControl::SetFont(const std::string& name, int pixels, TFontStyle style)
{
    SetWidgetFont(*m_native, name, pixels, style);
}
