#pragma once

#include "Types.h"

#include <string>

class TNativeWidget;

// What forms and controls have in common: a window of the window system (a top-level one
// for a form, a child for a control) with a name, a place, a size, a colour, a font and a
// cursor. The window itself is the GUI half's own (TNativeWidget); the forms and the program
// speak to it only through these calls.
class TWinControl : public TObject {
public:
    ~TWinControl() override;
    TWinControl(const TWinControl&) = delete;
    TWinControl& operator=(const TWinControl&) = delete;

    /// The name the layout gives it.
    std::string Name() const;

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    /// Places it at `left`, `top` (in its parent's client coordinates, or on the screen for a
    /// form) with `width` x `height`.
    void SetBounds(int left, int top, int width, int height);
    /// Moves it to `at`, its size kept.
    void SetPosition(TPoint at);
    /// The smallest size the window system may give it.
    void SetMinimumSize(TSize size);
    /// Gives it `size` and keeps it there.
    void SetFixedSize(TSize size);

    bool Visible() const;
    bool Enabled() const;
    /// A disabled window and everything in it takes no input.
    void SetEnabled(bool on);
    /// Gives it the keyboard focus.
    void SetFocus();
    /// The mouse pointer's shape over it.
    void SetCursor(TCursor cursor);
    /// Fills it with `color`.
    void SetColor(TColor color);
    /// The desktop's colour for `color`, as this window is given it.
    TColor SystemColor(TSysColor color) const;
    /// Draws its text (its children's too, unless they have their own) in the font `name`,
    /// `pixels` high.
    void SetFont(const std::string& name, int pixels, TFontStyle style = TFontStyle::Regular);

    /// The window system's window: the GUI half's own.
    TNativeWidget& Native() const { return *m_native; }

protected:
    /// Takes `native`, made for this object. A form deletes its window with itself; a
    /// control's window belongs to its parent's, and deletes the control with itself.
    explicit TWinControl(TNativeWidget* native);

private:
    friend class TNativeWidget;
    TNativeWidget* m_native;
};
