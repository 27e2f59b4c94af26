#pragma once

#include "TRect.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// The root of the platform's objects: what an event names as its sender.
class TObject {
public:
    virtual ~TObject() = default;
};

/// A point in a window's client coordinates (or on the screen, where said).
struct TPoint {
    int X = 0;
    int Y = 0;
    bool operator==(const TPoint&) const = default;
};

/// A width and a height in pixels.
struct TSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const TSize&) const = default;
};

/// A colour of 8 bits a channel; A is its opacity (255 opaque).
struct TColor {
    uint8_t R = 0;
    uint8_t G = 0;
    uint8_t B = 0;
    uint8_t A = 255;
    bool operator==(const TColor&) const = default;
};

/// The colours the desktop gives its windows, by what they paint.
enum class TSysColor {
    Window,  // the background of text fields and lists
    BtnFace, // the face of buttons and dialogs
};

/// The mouse pointer's shape over a control.
enum class TCursor { Arrow, HandPoint, SizeAll };

/// How a line of text lies across its control, and down it.
enum class TAlignment { LeftJustify, Center, RightJustify };
enum class TTextLayout { Top, Center, Bottom };

/// A picture of 32-bit pixels: 0xAARRGGBB, rows from top to bottom. Empty for none.
struct TPicture {
    int Width = 0;
    int Height = 0;
    std::vector<uint32_t> Pixels;

    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const TPicture&) const = default;
};

/// Where a control docks inside its parent; see TDockLayout.
enum class TAlign { None, Top, Bottom, Left, Right, Client };

enum class TMouseButton { Left, Right, Middle };

enum class TFontStyle { Regular, Underline };

/// The modifier keys and mouse buttons held during an event.
class TShiftState {
public:
    enum Flag : unsigned { Shift = 1, Alt = 2, Ctrl = 4, Left = 8, Right = 16, Middle = 32, Double = 64 };

    TShiftState() = default;
    explicit TShiftState(unsigned flags) : m_flags(flags) {}
    bool Has(Flag flag) const { return (m_flags & flag) != 0; }
    unsigned Flags() const { return m_flags; }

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

using TNotifyEvent = std::function<void(TObject* sender)>;
using TKeyEvent = std::function<void(TObject* sender, uint16_t& key, TShiftState shift)>;
using TCloseQueryEvent = std::function<void(TObject* sender, bool& canClose)>;
using TMouseEvent =
    std::function<void(TObject* sender, TMouseButton button, TShiftState shift, int x, int y)>;
