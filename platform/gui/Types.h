#pragma once

#include <QObject>

#include <cstdint>
#include <functional>
#include <string>

class QKeyEvent;
class QMouseEvent;
class QColor;
class QWidget;

using TObject = QObject;

/// A point in a window's client coordinates.
struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

/// Where a control docks inside its parent; see TDockLayout.
enum class TAlign { None, Top, Bottom, Left, Right, Client };

enum class TMouseButton { Left, Right, Middle };

enum class TFontStyle { Regular, Underline };

/// Fills `widget`'s background with `color`.
void SetWidgetColor(QWidget& widget, const QColor& color);
/// Gives `widget` (and every child without a font of its own) the font named `name`, `pixels`
/// high, in `style`.
void SetWidgetFont(QWidget& widget, const std::string& name, int pixels,
                   TFontStyle style = TFontStyle::Regular);

/// The modifier keys and mouse buttons held during an event.
class TShiftState {
public:
    enum Flag : unsigned { Shift = 1, Alt = 2, Ctrl = 4, Left = 8, Right = 16, Middle = 32, Double = 64 };

    TShiftState() = default;
    explicit TShiftState(unsigned flags) : m_flags(flags) {}
    bool Has(Flag flag) const { return (m_flags & flag) != 0; }

    /// The state of a key event.
    static TShiftState FromKey(const QKeyEvent& event);
    /// The state of a mouse event.
    static TShiftState FromMouse(const QMouseEvent& event);

private:
    unsigned m_flags = 0;
};

// Virtual-key codes of the keys the forms look at.
namespace VK {
constexpr uint16_t Return = 13;
constexpr uint16_t Escape = 27;
constexpr uint16_t A = 0x41;
constexpr uint16_t F = 0x46;
constexpr uint16_t N = 0x4E;
constexpr uint16_t P = 0x50;
constexpr uint16_t F1 = 0x70;
constexpr uint16_t F3 = 0x72;
} // namespace VK

/// The virtual-key code of a Qt key, or 0 for a key without one.
uint16_t VirtualKeyOf(int qtKey);
/// True for a lone press of Shift, Ctrl, Alt, Meta and the like.
bool IsModifierKey(int qtKey);

using TNotifyEvent = std::function<void(TObject* sender)>;
using TKeyEvent = std::function<void(TObject* sender, uint16_t& key, TShiftState shift)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
