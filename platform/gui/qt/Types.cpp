/*
 * Conversions between the platform's own value types and Qt's, for input events, fonts, colours,
 * pictures, cursors and alignments. They are free functions that share no state. What has no
 * counterpart comes out neutral: an unmapped key as 0, an empty picture as a null image and a null
 * image as an empty picture.
 */
#include "qt/Convert.h"

#include <QFont>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

namespace {

// The Meta key has no flag here and is dropped.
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

TShiftState ShiftStateOf(const QKeyEvent& event)
{
    return TShiftState(ModifierFlags(event.modifiers()));
}

TShiftState ShiftStateOf(const QMouseEvent& event)
{
    // buttons() holds the buttons still down after the event, so a release does not report the
    // button just let go.
    unsigned flags = ModifierFlags(event.modifiers());
    if (event.buttons() & Qt::LeftButton)
        flags |= TShiftState::Left;
    if (event.buttons() & Qt::RightButton)
        flags |= TShiftState::Right;
    if (event.buttons() & Qt::MiddleButton)
        flags |= TShiftState::Middle;
    if (event.type() == QEvent::MouseButtonDblClick)
        flags |= TShiftState::Double;
    return TShiftState(flags);
}

uint16_t VirtualKeyOf(int qtKey)
{
    // Qt numbers letters and digits by their ASCII codes, capitals for letters, and virtual keys
    // do the same, so the value passes as it is.
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return static_cast<uint16_t>(qtKey);
    // Both ranges run without gaps, so the distance from F1 carries over: Key_F5 gives VK::F1 + 4.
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
    // 0 stands for a key without a mapping, punctuation and the arrow keys among them.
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
    // The font is built anew, so bold, italic or other traits set on the widget before do not
    // carry over.
    QFont font(QString::fromStdString(name));
    font.setPixelSize(pixels);
    font.setUnderline(style == TFontStyle::Underline);
    widget.setFont(font);
}

void SetWidgetColor(QWidget& widget, const QColor& color)
{
    QPalette palette = widget.palette();
    palette.setColor(QPalette::Window, color);
    widget.setPalette(palette);
    // A child widget does not paint its Window colour by itself; without this the parent would
    // show through.
    widget.setAutoFillBackground(true);
}

QColor SystemColor(const QWidget& widget, TSysColor color)
{
    switch (color) {
    // Base is the background of text fields, not the palette's own Window role.
    case TSysColor::Window: return widget.palette().color(QPalette::Base);
    case TSysColor::BtnFace: return widget.palette().color(QPalette::Button);
    }
    return {};
}

QImage ToQt(const TPicture& picture)
{
    if (picture.Empty())
        return {};
    QImage image(picture.Width, picture.Height, QImage::Format_ARGB32);
    for (int y = 0; y < picture.Height; ++y) {
        // Rows are fetched through scanLine(), since QImage decides how they lie in memory; Pixels
        // is one run without gaps. In a picture 4 wide, x = 1 of row 2 is Pixels[9].
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < picture.Width; ++x)
            row[x] = picture.Pixels[static_cast<size_t>(y) * static_cast<size_t>(picture.Width) +
                                    static_cast<size_t>(x)];
    }
    return image;
}

TPicture FromQt(const QImage& image)
{
    if (image.isNull())
        return {};
    // After this a pixel is one 32-bit QRgb with its alpha not multiplied in, whatever the image's
    // format was, so rows can be copied whole.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    TPicture picture{argb.width(), argb.height(), {}};
    picture.Pixels.reserve(static_cast<size_t>(argb.width()) * static_cast<size_t>(argb.height()));
    for (int y = 0; y < argb.height(); ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        picture.Pixels.insert(picture.Pixels.end(), row, row + argb.width());
    }
    return picture;
}

Qt::CursorShape ToQt(TCursor cursor)
{
    switch (cursor) {
    case TCursor::Arrow: return Qt::ArrowCursor;
    case TCursor::HandPoint: return Qt::PointingHandCursor;
    case TCursor::SizeAll: return Qt::SizeAllCursor;
    }
    // Reached only by a value outside the enumeration.
    return Qt::ArrowCursor;
}

Qt::Alignment ToQt(TAlignment alignment, TTextLayout layout)
{
    Qt::Alignment flags;
    switch (alignment) {
    case TAlignment::LeftJustify: flags = Qt::AlignLeft; break;
    case TAlignment::Center: flags = Qt::AlignHCenter; break;
    case TAlignment::RightJustify: flags = Qt::AlignRight; break;
    }
    // The vertical flag is added to the horizontal one: Center with Bottom gives AlignHCenter |
    // AlignBottom.
    switch (layout) {
    case TTextLayout::Top: flags |= Qt::AlignTop; break;
    case TTextLayout::Center: flags |= Qt::AlignVCenter; break;
    case TTextLayout::Bottom: flags |= Qt::AlignBottom; break;
    }
    return flags;
}
