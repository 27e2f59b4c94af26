/*
 * Implements the native widget, a window in a tree of parents and children, and the TWinControl
 * methods that forward to it. Messages enter through Procedure, which finds the widget in the
 * window's user data and calls Message with exceptions held back. Colour, brush and font are
 * looked up through the parents until one has its own. Sizes are kept in logical units and
 * multiplied by Scale() on their way to the system. Relayout places the docked children, and runs
 * again when the size, border, alignment or scale changes.
 */
#include "TWinControl.h"

#include "DockPlacement.h"
#include "TApplication.h"
#include "Utf16Text.h"
#include "win32/Widgets.h"

#include <algorithm>
#include <utility>

namespace {

constexpr const wchar_t* WindowClass = L"pagememo.Window";

// Registers on the first call and returns the same atom afterwards. The class has no background
// brush, as Message claims the erasing and Paint fills the client area.
ATOM RegisterWindowClass(WNDPROC procedure)
{
    static const ATOM atom = [procedure] {
        WNDCLASSEXW wc{};
        wc.cbSize = sizeof wc;
        // Without this style a double click would arrive as two single presses.
        wc.style = CS_DBLCLKS;
        wc.lpfnWndProc = procedure;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
        wc.hIcon = LoadIconW(GetModuleHandleW(nullptr), L"MAINICON");
        wc.lpszClassName = WindowClass;
        return RegisterClassExW(&wc);
    }();
    return atom;
}

const wchar_t* CursorName(TCursor cursor)
{
    switch (cursor) {
    case TCursor::HandPoint: return IDC_HAND;
    case TCursor::SizeAll: return IDC_SIZEALL;
    case TCursor::Arrow: break;
    }
    return IDC_ARROW;
}

} // namespace

// On Windows wchar_t is a 16-bit UTF-16 unit, so the units are copied one for one.
std::wstring ToWide(const std::string& text)
{
    const std::u16string wide = BytesToUtf16(text);
    return {wide.begin(), wide.end()};
}

std::string FromWide(std::wstring_view text)
{
    return Utf16ToBytes(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
}

TNativeWidget::TNativeWidget(TNativeWidget* parent, const char* name, bool ownsOwner, DWORD style,
                             DWORD exStyle)
    : m_parent(parent), m_name(name), m_ownsOwner(ownsOwner)
{
    RegisterWindowClass(Procedure);
    // Joined to the parent before the window exists; the order in this list is the order in which
    // Relayout docks the children.
    if (parent)
        parent->m_children.push_back(this);
    // Procedure sets m_hwnd during this call, at WM_NCCREATE, so messages sent while the window is
    // being made already find the handle.
    CreateWindowExW(exStyle, WindowClass, L"", style, 0, 0, 0, 0, parent ? parent->m_hwnd : nullptr, nullptr,
                    GetModuleHandleW(nullptr), this);
}

TNativeWidget::~TNativeWidget()
{
    // Each child takes itself out of this list in its own destructor, which is what ends the loop.
    // They go before this window does, as destroying it would take their windows from under them.
    while (!m_children.empty())
        delete m_children.back();
    // Both pointers are cut before the owner is deleted, so neither object can reach the other
    // while it is being taken down.
    if (TWinControl* owner = std::exchange(m_owner, nullptr)) {
        owner->m_native = nullptr;
        if (m_ownsOwner)
            delete owner;
    }
    if (m_hwnd) {
        // DestroyWindow sends messages; with the pointer cleared they go to the default procedure
        // and not to an object half destroyed.
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, 0);
        DestroyWindow(m_hwnd);
    }
    if (m_parent)
        std::erase(m_parent->m_children, this);
    if (m_brush)
        DeleteObject(m_brush);
    if (m_font)
        DeleteObject(m_font);
}

// Finds the widget for a window of ours or for a control inside one, such as an EDIT, by climbing
// the parents. It stops at the first window that is not a child, because GetParent would go on to
// that window's owner. Null if there is none.
TNativeWidget* TNativeWidget::FromHandle(HWND hwnd)
{
    for (; hwnd; hwnd = GetParent(hwnd)) {
        // A class name too long for the buffer is cut, and so still differs from our shorter one.
        wchar_t name[32];
        if (GetClassNameW(hwnd, name, 32) && std::wstring_view(name) == WindowClass)
            if (auto* widget = reinterpret_cast<TNativeWidget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)))
                return widget;
        if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD))
            break;
    }
    return nullptr;
}

LRESULT CALLBACK TNativeWidget::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* widget = static_cast<TNativeWidget*>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams);
        widget->m_hwnd = hwnd;
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(widget));
    }
    auto* widget = reinterpret_cast<TNativeWidget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!widget)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // No exception crosses the window system's calls: each is shown and the message is done.
    LRESULT result = 0;
    const auto handle = [&] { result = widget->Message(message, wParam, lParam); };
    if (Application) {
        if (!Application->Attempt(handle))
            return DefWindowProcW(hwnd, message, wParam, lParam);
    } else {
        try {
            handle();
        } catch (...) {
            return DefWindowProcW(hwnd, message, wParam, lParam);
        }
    }
    return result;
}

LRESULT TNativeWidget::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    // Says the background is done. Paint fills it in the same pass as the rest, which avoids
    // flicker.
    case WM_ERASEBKGND: return 1;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(m_hwnd, &ps);
        RECT client;
        GetClientRect(m_hwnd, &client);
        Paint(dc, client);
        EndPaint(m_hwnd, &ps);
        return 0;
    }
    case WM_SIZE:
        // The widget adapts its own contents first, then its docked children are placed in the new
        // client area.
        Resized(LOWORD(lParam), HIWORD(lParam));
        Relayout();
        return 0;
    case WM_SETCURSOR:
        // The busy cursor wins over any cursor of the widget's own, and over child windows too.
        if (TBusyCursorCount > 0) {
            SetCursor(LoadCursorW(nullptr, IDC_WAIT));
            return TRUE;
        }
        // A child's default procedure offers this message to its parent first. The check on wParam
        // keeps a widget from putting its cursor on its children.
        if (LOWORD(lParam) == HTCLIENT && m_hasCursor && reinterpret_cast<HWND>(wParam) == m_hwnd) {
            SetCursor(LoadCursorW(nullptr, CursorName(m_cursor)));
            return TRUE;
        }
        break;
    // Sent by static controls and buttons inside this widget. The colour behind their text and the
    // returned brush come from the same lookup, so the text shows no box around it. The brush
    // remains the widget's or the system's.
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
        SetBkColor(reinterpret_cast<HDC>(wParam), EffectiveColor());
        return reinterpret_cast<LRESULT>(Brush());
    default: break;
    }
    return DefWindowProcW(m_hwnd, message, wParam, lParam);
}

void TNativeWidget::Paint(HDC dc, const RECT& client)
{
    FillRect(dc, &client, Brush());
}

void TNativeWidget::Resized(int, int) {}

void TNativeWidget::FontChanged() {}

// Passed up to the root of the tree, so that a whole tree works with one value.
UINT TNativeWidget::Dpi() const
{
    return m_parent ? m_parent->Dpi() : DesignDpi;
}

RECT TNativeWidget::DeviceBounds() const
{
    RECT r;
    GetWindowRect(m_hwnd, &r);
    // With a parent the result is relative to its client area, otherwise to the screen. The 2
    // makes the system map the rectangle's two corners.
    if (m_parent)
        MapWindowPoints(HWND_DESKTOP, m_parent->m_hwnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
}

void TNativeWidget::SetDeviceBounds(int left, int top, int width, int height)
{
    SetWindowPos(m_hwnd, nullptr, left, top, std::max(width, 0), std::max(height, 0),
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

RECT TNativeWidget::Bounds() const
{
    const RECT d = DeviceBounds();
    const int scale = Scale();
    const int left = LogicalCoordinate(d.left, scale);
    const int top = LogicalCoordinate(d.top, scale);
    return {left, top, left + LogicalLength(d.right - d.left, scale),
            top + LogicalLength(d.bottom - d.top, scale)};
}

// At scale 2, a place of 10, 20 and a size of 100 by 30 become 20, 40 and 200 by 60 pixels.
void TNativeWidget::SetBounds(int left, int top, int width, int height)
{
    const int scale = Scale();
    SetDeviceBounds(left * scale, top * scale, width * scale, height * scale);
}

void TNativeWidget::SetPosition(int left, int top)
{
    const int scale = Scale();
    SetWindowPos(m_hwnd, nullptr, left * scale, top * scale, 0, 0,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
}

void TNativeWidget::SetAlign(TAlign align)
{
    m_align = align;
    if (m_parent)
        m_parent->Relayout();
}

void TNativeWidget::SetDesignSize(int width, int height)
{
    // Kept in logical units, since Relayout works out a docked child's size from it anew each
    // time. The window is also resized at once, for a child that is not docked.
    m_design = {width, height};
    const int scale = Scale();
    SetWindowPos(m_hwnd, nullptr, 0, 0, width * scale, height * scale,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOMOVE);
    if (m_parent && m_align != TAlign::None)
        m_parent->Relayout();
}

void TNativeWidget::SetBorderWidth(int width)
{
    m_border = width;
    Relayout();
}

void TNativeWidget::Relayout()
{
    // In device pixels: every logical length a whole number of them, and the client child
    // takes what is left of an area that is not.
    const int scale = Scale();
    std::vector<TDockItem> items;
    std::vector<TNativeWidget*> docked;
    for (TNativeWidget* child : m_children) {
        if (child->m_align == TAlign::None)
            continue;
        // Items and docked grow together, so index i means the same child in both, and in the
        // places that come back.
        items.push_back({child->m_align, {child->m_design.cx * scale, child->m_design.cy * scale}, true});
        docked.push_back(child);
    }
    if (docked.empty())
        return;
    RECT client;
    GetClientRect(m_hwnd, &client);
    const int border = m_border * scale;
    // The border is taken off on both sides: a client 300 pixels wide with a border of 4 at scale
    // 2 leaves 284, starting at 8.
    const TRect area{border, border, client.right - 2 * border, client.bottom - 2 * border};
    const std::vector<TDockPlace> places = PlaceDocked(area, items);
    bool clientPlaced = false;
    for (size_t i = 0; i < docked.size(); ++i) {
        // A child that got no place stays where it was.
        if (!places[i].Placed)
            continue;
        const TRect& b = places[i].Bounds;
        docked[i]->SetDeviceBounds(b.Left, b.Top, b.Width, b.Height);
        // Client children overlap, the later one on top; a new window comes in below its
        // siblings (so that the tab order follows the order of making).
        if (items[i].Align == TAlign::Client) {
            // The first client child keeps its height in the stack; each later one is raised above
            // those before it.
            if (clientPlaced)
                SetWindowPos(docked[i]->m_hwnd, HWND_TOP, 0, 0, 0, 0,
                             SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
            clientPlaced = true;
        }
    }
}

void TNativeWidget::SetColor(COLORREF color)
{
    // Colour and brush are set together, so EffectiveColor and Brush stop at the same widget on
    // their way up.
    m_hasColor = true;
    m_color = color;
    if (m_brush)
        DeleteObject(m_brush);
    m_brush = CreateSolidBrush(color);
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

COLORREF TNativeWidget::EffectiveColor() const
{
    for (const TNativeWidget* w = this; w; w = w->m_parent)
        if (w->m_hasColor)
            return w->m_color;
    return GetSysColor(COLOR_BTNFACE);
}

HBRUSH TNativeWidget::Brush() const
{
    for (const TNativeWidget* w = this; w; w = w->m_parent)
        if (w->m_brush)
            return w->m_brush;
    // A system brush, which belongs to the system and must not be deleted.
    return GetSysColorBrush(COLOR_BTNFACE);
}

namespace {

HFONT MakeFont(const std::string& name, int pixels, TFontStyle style, UINT dpi)
{
    // A negative height asks for the height of the characters; a positive one would count the
    // leading of the line as well.
    return CreateFontW(-FontPixelsAt(pixels, static_cast<int>(dpi)), 0, 0, 0, FW_NORMAL, FALSE,
                       style == TFontStyle::Underline, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                       CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE,
                       ToWide(name).c_str());
}

} // namespace

void TNativeWidget::SetFont(const std::string& name, int pixels, TFontStyle style)
{
    // The new font is made first, so a failure leaves the old font and its description untouched.
    HFONT font = MakeFont(name, pixels, style, Dpi());
    if (!font)
        return;
    if (m_font)
        DeleteObject(m_font);
    m_font = font;
    m_fontSpec = {name, pixels, style};
    ApplyFontBelow();
}

// Called when Scale() and Dpi() already give the new values; oldScale serves to turn the present
// pixels back into logical units. From scale 1 to 2, an undocked child at 30 and 100 wide goes to
// 60 and 200 wide. The whole tree below is done the same way.
void TNativeWidget::Rescale(int oldScale)
{
    // Remade from the stored description, since a font's size is fixed when it is made. If that
    // fails, the old one stays in use.
    if (m_font)
        if (HFONT font = MakeFont(m_fontSpec.Name, m_fontSpec.Pixels, m_fontSpec.Style, Dpi())) {
            DeleteObject(m_font);
            m_font = font;
        }
    FontChanged();
    Rescaled();
    // The docked ones take their places from the layout below; the others keep their logical
    // places and sizes.
    const int scale = Scale();
    for (TNativeWidget* child : m_children) {
        if (child->m_align == TAlign::None) {
            const RECT d = child->DeviceBounds();
            child->SetDeviceBounds(LogicalCoordinate(d.left, oldScale) * scale,
                                   LogicalCoordinate(d.top, oldScale) * scale,
                                   LogicalLength(d.right - d.left, oldScale) * scale,
                                   LogicalLength(d.bottom - d.top, oldScale) * scale);
        }
        child->Rescale(oldScale);
    }
    Relayout();
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

void TNativeWidget::ApplyFontBelow()
{
    FontChanged();
    // A child with a font of its own is skipped with everything below it, as those take their font
    // from the child.
    for (TNativeWidget* child : m_children)
        if (!child->m_font)
            child->ApplyFontBelow();
    InvalidateRect(m_hwnd, nullptr, TRUE);
}

HFONT TNativeWidget::EffectiveFont() const
{
    for (const TNativeWidget* w = this; w; w = w->m_parent)
        if (w->m_font)
            return w->m_font;
    return static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT));
}

// This and the methods below need a living native widget; its destructor sets m_native to null.
std::string TWinControl::Name() const
{
    return m_native->Name();
}

int TWinControl::Left() const
{
    return m_native->Bounds().left;
}

int TWinControl::Top() const
{
    return m_native->Bounds().top;
}

int TWinControl::Width() const
{
    const RECT r = m_native->Bounds();
    return r.right - r.left;
}

int TWinControl::Height() const
{
    const RECT r = m_native->Bounds();
    return r.bottom - r.top;
}

void TWinControl::SetBounds(int left, int top, int width, int height)
{
    m_native->SetBounds(left, top, width, height);
}

void TWinControl::SetPosition(TPoint at)
{
    // The frame's corner for a form, the window's own for a control.
    m_native->SetPosition(at.X, at.Y);
}

void TWinControl::SetMinimumSize(TSize size)
{
    m_native->SetMinimumSize({size.Width, size.Height});
}

void TWinControl::SetFixedSize(TSize size)
{
    m_native->SetMinimumSize({size.Width, size.Height});
    // A child gets a new design size, which also makes the parent lay out again if the child is
    // docked. A window without a parent keeps its corner and is resized directly.
    if (m_native->Parent()) {
        m_native->SetDesignSize(size.Width, size.Height);
        return;
    }
    const RECT bounds = m_native->Bounds();
    m_native->SetBounds(bounds.left, bounds.top, size.Width, size.Height);
}

bool TWinControl::Visible() const
{
    // True only if all the parents are visible too; being covered by another window does not
    // count.
    return IsWindowVisible(m_native->Handle()) != FALSE;
}

bool TWinControl::Enabled() const
{
    // IsWindowEnabled looks at one window alone, so a control in a disabled parent is found by
    // climbing. The climb ends at the top-level window: a disabled owner does not make the windows
    // it owns count as disabled.
    for (HWND hwnd = m_native->Handle(); hwnd; hwnd = GetParent(hwnd)) {
        if (!IsWindowEnabled(hwnd))
            return false;
        if (!(GetWindowLongPtrW(hwnd, GWL_STYLE) & WS_CHILD))
            break;
    }
    return true;
}

void TWinControl::SetEnabled(bool on)
{
    EnableWindow(m_native->Handle(), on);
}

void TWinControl::SetFocus()
{
    auto* control = dynamic_cast<TControlWidget*>(m_native);
    // A control that wraps a system control passes the focus to that inner window, which is the
    // one that takes the keys.
    HWND target = control && control->Inner() ? control->Inner() : m_native->Handle();
    TNativeWidget* root = m_native;
    while (root->Parent())
        root = root->Parent();
    // A form not yet shown gives the focus to the control once it is active.
    if (auto* form = dynamic_cast<TFormWidget*>(root); form && form != m_native)
        form->FocusChild = target;
    if (IsWindowVisible(root->Handle()))
        ::SetFocus(target);
}

void TWinControl::SetCursor(TCursor cursor)
{
    m_native->SetCursorShape(cursor);
}

void TWinControl::SetColor(TColor color)
{
    m_native->SetColor(RGB(color.R, color.G, color.B));
}

TColor TWinControl::SystemColor(TSysColor color) const
{
    // Only the window colour is told apart; every other value gives the button face. The alpha is
    // 255, as system colours carry none.
    const COLORREF c = GetSysColor(color == TSysColor::Window ? COLOR_WINDOW : COLOR_BTNFACE);
    return {GetRValue(c), GetGValue(c), GetBValue(c), 255};
}

void TWinControl::SetFont(const std::string& name, int pixels, TFontStyle style)
{
    m_native->SetFont(name, pixels, style);
}
