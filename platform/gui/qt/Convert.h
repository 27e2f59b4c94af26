#pragma once

// The platform's value types and Qt's, both ways; the Qt half's own, never the forms'.

#include "Types.h"

#include <QColor>
#include <QImage>
#include <QPoint>
#include <QRect>
#include <QSize>

#include <string>

class QKeyEvent;
class QMouseEvent;
class QWidget;

inline QPoint ToQt(TPoint p)
{
    return {p.X, p.Y};
}
inline TPoint FromQt(QPoint p)
{
    return {p.x(), p.y()};
}
inline QSize ToQt(TSize s)
{
    return {s.Width, s.Height};
}
inline TSize FromQt(QSize s)
{
    return {s.width(), s.height()};
}
inline QRect ToQt(const TRect& r)
{
    return {r.Left, r.Top, r.Width, r.Height};
}
inline TRect FromQt(const QRect& r)
{
    return {r.x(), r.y(), r.width(), r.height()};
}
inline QColor ToQt(TColor c)
{
    return QColor(c.R, c.G, c.B, c.A);
}
inline TColor FromQt(const QColor& c)
{
    const QColor rgb = c.toRgb();
    return {static_cast<uint8_t>(rgb.red()), static_cast<uint8_t>(rgb.green()),
            static_cast<uint8_t>(rgb.blue()), static_cast<uint8_t>(rgb.alpha())};
}
/// The picture as an image of Format_ARGB32; a null image for an empty picture.
QImage ToQt(const TPicture& picture);
TPicture FromQt(const QImage& image);
Qt::CursorShape ToQt(TCursor cursor);
Qt::Alignment ToQt(TAlignment alignment, TTextLayout layout);

/// The state of a key event.
TShiftState ShiftStateOf(const QKeyEvent& event);
/// The state of a mouse event.
TShiftState ShiftStateOf(const QMouseEvent& event);

/// The virtual-key code of a Qt key, or 0 for a key without one.
uint16_t VirtualKeyOf(int qtKey);
/// True for a lone press of Shift, Ctrl, Alt, Meta and the like.
bool IsModifierKey(int qtKey);

/// Fills `widget`'s background with `color`.
void SetWidgetColor(QWidget& widget, const QColor& color);
/// Gives `widget` (and every child without a font of its own) the font named `name`, `pixels`
/// high, in `style`.
void SetWidgetFont(QWidget& widget, const std::string& name, int pixels,
                   TFontStyle style = TFontStyle::Regular);
/// The colour `widget`'s palette gives `color`.
QColor SystemColor(const QWidget& widget, TSysColor color);
