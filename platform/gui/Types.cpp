/*
 * Translates Qt key and mouse events into the platform's shift states and virtual-key codes, and
 * applies fonts and background colours to widgets. Both event conversions share one modifier
 * mapping, and the mouse one adds button and double-click bits to it. Nothing here keeps state
 * between calls.
 */
#include "Types.h"

#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace {

unsigned ModifierFlags(Qt::KeyboardModifiers modifiers)
{
    unsigned flags = 0;
    if (modifiers & Qt::ShiftModifier)
        flags |= TShiftState::Shift;
    if (modifiers & Qt::AltModifier)
        flags |= TShiftState::Alt;
    if (modifiers & Qt::ControlModifier)
        flags |= TShiftState::Ctrl;
    return flags;
}

} // namespace

TShiftState TShiftState::FromKey(const QKeyEvent& event)
{
    return TShiftState(ModifierFlags(event.modifiers()));
}

TShiftState TShiftState::FromMouse(const QMouseEvent& event)
{
    unsigned flags = ModifierFlags(event.modifiers());
    // Qt's buttons() lists what is still held, so on a release the button just let go is absent.
    if (event.buttons() & Qt::LeftButton)
        flags |= Left;
    if (event.buttons() & Qt::RightButton)
        flags |= Right;
    if (event.buttons() & Qt::MiddleButton)
        flags |= Middle;
    if (event.type() == QEvent::MouseButtonDblClick)
        flags |= Double;
    return TShiftState(flags);
}

uint16_t VirtualKeyOf(int qtKey)
{
    // Qt gives A to Z and 0 to 9 their ASCII codes, which are the virtual-key codes too: Key_A is
    // 0x41, VK::A.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<uint16_t>(qtKey);
    // F3 lies 2 past F1, so 0x70 + 2 gives 0x72, VK::F3.
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12)
        return static_cast<uint16_t>(VK::F1 + (qtKey - Qt::Key_F1));
    switch (qtKey) {
    case Qt::Key_Escape: return VK::Escape;
    case Qt::Key_Return:
    case Qt::Key_Enter: return VK::Return;
    case Qt::Key_Tab: return 9;
    case Qt::Key_Backspace: return 8;
    case Qt::Key_Space: return 32;
    case Qt::Key_Delete: return 46;
    default: return 0;
    }
}

bool IsModifierKey(int qtKey)
{
    switch (qtKey) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Alt:
    case Qt::Key_AltGr:
    case Qt::Key_Meta:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_CapsLock:
    case Qt::Key_NumLock: return true;
    default: return false;
    }
}

void SetWidgetFont(QWidget& widget, const std::string& name, int pixels, TFontStyle style)
{
    QFont font(QString::fromStdString(name));
    font.setPixelSize(pixels);
    font.setUnderline(style == TFontStyle::Underline);
    widget.setFont(font);
}

void SetWidgetColor(QWidget& widget, const QColor& color)
{
    // Working on a copy of the palette keeps its other colours; a child widget paints Window only
    // with auto-fill on.
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    widget.setPalette(palette);
    widget.setAutoFillBackground(true);
}
