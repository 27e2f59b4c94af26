#pragma once

// The Win32 windows behind the platform's forms and controls: the GUI half's own. The forms
// and the program never include this; they speak to TWinControl and its kind, and each of
// those holds one of these.

#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMemo.h"
#include "win32/DisplayScale.h"

#include <windows.h>

#include <shellapi.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

/// How many TBusyCursor objects live: while any does, every window of ours shows the busy
/// cursor.
extern int TBusyCursorCount;

/// Our own messages to our windows.
constexpr UINT WM_PM_FIRSTPAINT = WM_APP + 1;

/// UTF-8 to UTF-16 for the window system's calls, and back; bytes that are not UTF-8 go
/// through the stand-ins of Utf16Text, so nothing is lost on the way.
std::wstring ToWide(const std::string& text);
std::string FromWide(std::wstring_view text);

// The window of a TWinControl, which it knows as its owner: a form's, which the form deletes,
// or a control's, which deletes the control with itself. Every one is a window of our own
// class; a control made of a system control (an EDIT, a BUTTON) holds that as its only child.
class TNativeWidget {
public:
    TNativeWidget(TNativeWidget* parent, const char* name, bool ownsOwner, DWORD style, DWORD exStyle);
    virtual ~TNativeWidget();
    TNativeWidget(const TNativeWidget&) = delete;
    TNativeWidget& operator=(const TNativeWidget&) = delete;

    HWND Handle() const { return m_hwnd; }
    TNativeWidget* Parent() const { return m_parent; }
    const std::vector<TNativeWidget*>& Children() const { return m_children; }
    const std::string& Name() const { return m_name; }
    /// The form or control this window stands for; null once that is gone.
    TWinControl* Owner() const { return m_owner; }
    void Bind(TWinControl& owner) { m_owner = &owner; }
    /// The widget of our own window `hwnd`, or of the nearest one that holds it; null for none.
    static TNativeWidget* FromHandle(HWND hwnd);

    /// The dots per inch of the screen it is on: its form's.
    virtual UINT Dpi() const;
    /// How many device pixels a logical pixel is wide here (see DisplayScale.h).
    int Scale() const { return WholeScale(static_cast<int>(Dpi())); }

    /// Its place in its parent's client area (on the screen for a form, whose size is that of
    /// its client area, as everywhere in the platform layer), in logical pixels.
    virtual RECT Bounds() const;
    virtual void SetBounds(int left, int top, int width, int height);
    /// Moves it to `left`, `top` in logical pixels, its size kept.
    virtual void SetPosition(int left, int top);
    /// The same in device pixels, as the window system has them.
    virtual RECT DeviceBounds() const;
    void SetDeviceBounds(int left, int top, int width, int height);
    void SetMinimumSize(SIZE size) { m_minimum = size; }
    SIZE MinimumSize() const { return m_minimum; }

    // Docking: the alignment and the extent it asks its parent for.
    void SetAlign(TAlign align);
    TAlign Align() const { return m_align; }
    void SetDesignSize(int width, int height);
    SIZE DesignSize() const { return m_design; }
    void SetBorderWidth(int width);
    /// Places the docked children in the client area.
    void Relayout();

    void SetColor(COLORREF color);
    /// Its colour, or its nearest parent's; the dialog face for none.
    COLORREF EffectiveColor() const;
    HBRUSH Brush() const;
    void SetFont(const std::string& name, int pixels, TFontStyle style);
    /// Its font, or its nearest parent's; the system's GUI font for none.
    HFONT EffectiveFont() const;
    /// The density changed from one of `oldScale`: its fonts are made anew, and it and
    /// everything in it take their logical places and sizes at the new one.
    void Rescale(int oldScale);
    void SetCursorShape(TCursor cursor) { m_cursor = cursor, m_hasCursor = true; }
    std::string Hint;

protected:
    /// The window procedure of this window; DefWindowProcW for what it leaves.
    virtual LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam);
    /// The font changed here or above: system controls inside take it.
    virtual void FontChanged();
    /// The client area changed size: a wrapped system control fills it.
    virtual void Resized(int width, int height);
    /// Paints the client area; the plain window fills it with its colour.
    virtual void Paint(HDC dc, const RECT& client);
    /// The density changed: what a window keeps in device pixels of its own is brought up to
    /// date (after its font, before its children).
    virtual void Rescaled() {}

private:
    friend class TWinControl;
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void ApplyFontBelow();

    HWND m_hwnd = nullptr;
    TNativeWidget* m_parent;
    std::vector<TNativeWidget*> m_children;
    std::string m_name;
    TWinControl* m_owner = nullptr;
    bool m_ownsOwner;
    SIZE m_minimum{0, 0};
    SIZE m_design{0, 0};
    TAlign m_align = TAlign::None;
    int m_border = 0;
    bool m_hasColor = false;
    COLORREF m_color = 0;
    HBRUSH m_brush = nullptr;
    HFONT m_font = nullptr;
    struct TFontSpec {
        std::string Name;
        int Pixels = 0; // logical
        TFontStyle Style = TFontStyle::Regular;
    } m_fontSpec;
    TCursor m_cursor = TCursor::Arrow;
    bool m_hasCursor = false;
};

/// The window of `control`.
inline TNativeWidget& Widget(const TWinControl& control)
{
    return control.Native();
}

// A control's window: the mouse events, and a system control inside where it has one.
class TControlWidget : public TNativeWidget {
public:
    TControlWidget(TWinControl* parent, const char* name);
    ~TControlWidget() override;

    TControl& Control() const { return static_cast<TControl&>(*Owner()); }
    /// Makes a system control of `className` that fills this window and takes the focus for it.
    HWND CreateInner(const wchar_t* className, DWORD style, DWORD exStyle = 0);
    HWND Inner() const { return m_inner; }
    /// Shows `hint` as the tooltip over this window ("" for none).
    void SetHint(const std::string& hint);

protected:
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
    void FontChanged() override;
    void Resized(int width, int height) override;
    /// A WM_COMMAND notification `code` from the inner control.
    virtual void Notified(WORD code);

private:
    void FireMouseDown(TMouseButton button, WPARAM wParam, LPARAM lParam);

    HWND m_inner = nullptr;
    bool m_clickArmed = false;
    bool m_hasTool = false; // known to the form's tooltip
};

inline TControlWidget& Widget(const TControl& control)
{
    return static_cast<TControlWidget&>(control.Native());
}

class TImageWidget final : public TControlWidget {
public:
    using TControlWidget::TControlWidget;

    void SetPicture(const TPicture& picture);
    const TPicture& Picture() const { return m_picture; }
    void SetAutoSize(bool on);
    void SetStretch(bool on) { m_stretch = on, Invalidate(); }
    void SetCenter(bool on) { m_center = on, Invalidate(); }
    void SetProportional(bool on) { m_proportional = on, Invalidate(); }
    void SetTransparent(bool on) { m_transparent = on, Invalidate(); }
    /// Where the picture lands, in logical pixels.
    TRect PictureRect() const;
    /// Draws the picture into `pixels` (`width` x `height`, 0xAARRGGBB rows) with this
    /// window's top-left corner at `origin`, as it would paint itself.
    void DrawInto(std::vector<uint32_t>& pixels, int width, int height, POINT origin) const;

protected:
    void Paint(HDC dc, const RECT& client) override;

private:
    void Invalidate();
    /// Where the picture lands, in device pixels.
    TRect DevicePictureRect() const;

    TPicture m_picture;
    bool m_autoSize = false;
    bool m_stretch = false;
    bool m_center = false;
    bool m_proportional = false;
    bool m_transparent = false;
};

inline TImageWidget& Widget(const TImage& image)
{
    return static_cast<TImageWidget&>(image.Native());
}

class TLabelWidget final : public TControlWidget {
public:
    using TControlWidget::TControlWidget;

    void SetCaption(const std::string& caption);
    const std::string& Caption() const { return m_caption; }
    void SetAlignment(TAlignment alignment, TTextLayout layout);
    void SetAutoSize(bool on);
    void SetTextColor(TColor color);
    TColor TextColor() const { return m_textColor; }

protected:
    void Paint(HDC dc, const RECT& client) override;
    void FontChanged() override;

private:
    void FitText();

    std::string m_caption;
    TAlignment m_alignment = TAlignment::LeftJustify;
    TTextLayout m_layout = TTextLayout::Top;
    bool m_autoSize = false;
    TColor m_textColor{0, 0, 0};
};

inline TLabelWidget& Widget(const TLabel& label)
{
    return static_cast<TLabelWidget&>(label.Native());
}

class TMemoLines;
class TMemoUndo;

class TMemoWidget final : public TControlWidget {
public:
    TMemoWidget(TWinControl* parent, const char* name);
    ~TMemoWidget() override;

    /// The EDIT. It is made anew when its wrap changes, which text going in can do: ask again
    /// after putting text in.
    HWND Editor() const { return Inner(); }
    TMemoLines& Lines() const { return *m_lines; }
    TMemoUndo& Undo() const { return *m_undo; }
    /// Remakes the EDIT with `style` changed (EDIT takes some styles only when it is made).
    /// When `keepText`, the new one has the old one's text, selection, first line shown and
    /// modified flag; its undo starts empty.
    void Restyle(DWORD add, DWORD remove, bool keepText = true);
    /// Wraps the lines at the memo's width, unless `text`, about to come in, has a run that
    /// word wrap cannot take: then its lines scroll sideways instead. The old text goes first.
    void FitWrapToText(std::wstring_view text);
    /// True when the lines scroll sideways instead of wrapping.
    bool Unwrapped() const { return (m_style & ES_AUTOHSCROLL) != 0; }
    void SetMargin(int pixels);

protected:
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;
    void Notified(WORD code) override;
    void Rescaled() override;

private:
    friend class TMemoLines;
    friend class TMemoUndo;
    static LRESULT CALLBACK EditorProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void MakeEditor(DWORD style);
    /// Whether the text that putting `inserted` in place of the selection will leave wants
    /// its lines to scroll sideways.
    bool UnwrappedAfterEdit(std::wstring_view inserted) const;
    /// Whether a run that word wrap cannot take reaches the selection (or the caret).
    bool RunAtSelection() const;
    /// Chooses the wrap for `inserted` about to replace the selection (an undo or a redo puts
    /// text back past the messages that choose it); nothing while the EDIT is in a call.
    void FitWrapToEdit(std::wstring_view inserted);
    /// After text was taken out past those messages: lines scroll sideways once it joined two
    /// runs into one that word wrap cannot take.
    void FitWrapAfterEdit();
    /// Hands `message` to the EDIT `edit`; the wrap is chosen before it when it puts text in,
    /// and after it when it takes text out.
    LRESULT EditorMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);

    std::unique_ptr<TMemoLines> m_lines;
    std::unique_ptr<TMemoUndo> m_undo;
    WNDPROC m_editorProcedure = nullptr;
    DWORD m_style;
    int m_margin = -1;
    bool m_setting = false; // the text is being replaced by the program, not typed
    int m_editorCalls = 0;  // calls into the EDIT's own procedure under way
    bool m_fitted = false;  // the message being handed on has been fitted to
};

inline TMemoWidget& Widget(const TMemo& memo)
{
    return static_cast<TMemoWidget&>(memo.Native());
}

// A form's window: a top-level one.
class TFormWidget final : public TNativeWidget {
public:
    explicit TFormWidget(const char* name);

    TForm& Form() const { return static_cast<TForm&>(*Owner()); }

    UINT Dpi() const override { return m_dpi; }
    RECT Bounds() const override;
    /// `width` x `height` is the client area's size; `left`, `top` the frame's corner.
    void SetBounds(int left, int top, int width, int height) override;
    void SetPosition(int left, int top) override;
    RECT DeviceBounds() const override;
    void SetSizeBounds(SIZE minimum, int rolledUpHeight);
    /// `size` brought into the form's bounds.
    SIZE BoundedSize(SIZE size) const;
    void SetBorderStyle(TBorderStyle style);
    void SetStayOnTop(bool on);
    void SetTitleHeight(int height) { m_titleHeight = height; }
    void SetKeyPreview(bool on) { m_keyPreview = on; }
    void SetCenterOnFirstShow(bool on) { m_centerOnFirstShow = on; }
    void SetOwnerForm(TFormWidget& owner);
    void Show();
    /// Hides the form when its close query allows; true when it did.
    bool Close();
    int ShowModal();
    bool Modal() const { return m_modal; }
    /// The tooltip window of the form's controls, made when first asked for.
    HWND Tooltip();

    /// Runs the key preview for a key press addressed to this form or one of its controls;
    /// true when the form took the key (it is then not passed on).
    bool PreviewKey(WPARAM& key);

    /// The commands the window menu carries beyond the system's own, and who runs them.
    std::function<bool(int id)> OnMenuCommand;
    /// Alt+Space: the window menu's popup.
    std::function<void()> OnMenuKey;
    std::function<void(HDROP drop)> OnDropFiles;
    /// The control that has the focus while the form is active, or takes it when it is.
    HWND FocusChild = nullptr;

protected:
    LRESULT Message(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void FirstShowing();
    /// The window's size in device pixels for a client area of `logical` at `dpi`.
    SIZE DeviceSize(SIZE logical, UINT dpi) const;
    /// The window moved to a screen of `dpi`: it takes `suggested`'s corner, and keeps its
    /// logical size.
    void DpiChanged(UINT dpi, const RECT& suggested);
    /// Takes the density the window system gives the window now, if it is another.
    void FollowDpi();

    UINT m_dpi = DesignDpi;
    SIZE m_minimumSize{0, 0};
    int m_rolledUpHeight = 0;
    bool m_keyPreview = false;
    static constexpr int DefaultTitleHeight = 22;
    int m_titleHeight = DefaultTitleHeight;
    bool m_centerOnFirstShow = false;
    bool m_shownOnce = false;
    bool m_painted = false;
    bool m_modal = false;
    bool m_fixedSize = false;
    TBorderStyle m_borderStyle = TBorderStyle::Sizeable;
    HWND m_ownerWindow = nullptr;
    HWND m_tooltip = nullptr;
};

inline TFormWidget& Widget(const TForm& form)
{
    return static_cast<TFormWidget&>(form.Native());
}

/// The picture at resource path `path` (":/skin/x.bmp" names the program's resource
/// "skin/x.bmp"); empty when there is none or it is no BMP this reads.
TPicture LoadResourcePicture(const std::string& path);

/// The width a framed window needs for its title bar to show its whole caption: the caption
/// in the title font, the icon, the close button and the frame's edges; 0 for no caption.
int CaptionWidth(HWND window);

/// A 32-bit icon of `picture`, for the window system; null for an empty picture.
HICON IconOf(const TPicture& picture);
