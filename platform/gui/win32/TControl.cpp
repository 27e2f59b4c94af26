/*
 * Gives a control an outer window, which takes the mouse presses, the focus and the hint, and
 * optionally a native window that fills it. Once CreateInner has made the inner window, font and
 * size changes are passed down to it, and the codes of its WM_COMMAND messages come back up
 * through Notified. Presses on the outer window become the control's events, with their
 * coordinates turned into logical units.
 */
#include "TControl.h"

#include "win32/Widgets.h"

#include <commctrl.h>
#include <windowsx.h>

namespace {

TShiftState ShiftOf(WPARAM wParam)
{
    unsigned flags = 0;
    if (wParam & MK_SHIFT)
        flags |= TShiftState::Shift;
    if (wParam & MK_CONTROL)
        flags |= TShiftState::Ctrl;
    // A mouse message's wParam has no bit for Alt, so it comes from the key state, which is
    // negative while the key is down.
    if (GetKeyState(VK_MENU) < 0)
        flags |= TShiftState::Alt;
    if (wParam & MK_LBUTTON)
        flags |= TShiftState::Left;
    if (wParam & MK_RBUTTON)
        flags |= TShiftState::Right;
    if (wParam & MK_MBUTTON)
        flags |= TShiftState::Middle;
    return TShiftState(flags);
}

} // namespace

void TControl::SetHint(const std::string& hint)
{
    Widget(*this).SetHint(hint);
}

std::string TControl::Hint() const
{
    return Widget(*this).Hint;
}

TControlWidget::TControlWidget(TWinControl* parent, const char* name)
    : TNativeWidget(parent ? &parent->Native() : nullptr, name, true,
                    WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN, WS_EX_CONTROLPARENT)
{
}

TControlWidget::~TControlWidget() = default;

HWND TControlWidget::CreateInner(const wchar_t* className, DWORD style, DWORD exStyle)
{
    RECT client;
    GetClientRect(Handle(), &client);
    m_inner = CreateWindowExW(exStyle, className, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, client.right,
                              client.bottom, Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    // A new native window starts with the system font until it is sent another.
    FontChanged();
    return m_inner;
}

void TControlWidget::FontChanged()
{
    if (m_inner)
        SendMessageW(m_inner, WM_SETFONT, reinterpret_cast<WPARAM>(EffectiveFont()), TRUE);
}

void TControlWidget::Resized(int width, int height)
{
    if (m_inner)
        MoveWindow(m_inner, 0, 0, width, height, TRUE);
}

void TControlWidget::Notified(WORD) {}

void TControlWidget::SetHint(const std::string& hint)
{
    if (hint == Hint)
        return;
    Hint = hint;
    // The tooltip window belongs to the form, which is the topmost of the parents.
    TNativeWidget* root = this;
    while (root->Parent())
        root = root->Parent();
    auto* form = dynamic_cast<TFormWidget*>(root);
    HWND tooltip = form ? form->Tooltip() : nullptr;
    if (!tooltip)
        return;
    std::wstring text = ToWide(hint);
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    // With these flags uId is a window handle and the tooltip watches that window's mouse messages
    // itself, so nothing here has to relay them.
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = Handle();
    tool.uId = reinterpret_cast<UINT_PTR>(Handle());
    tool.lpszText = text.data();
    if (hint.empty()) {
        if (m_hasTool)
            SendMessageW(tooltip, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        m_hasTool = false;
    } else if (m_hasTool) {
        SendMessageW(tooltip, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
    } else {
        // Set only if the tool was really added: after a failure the next different hint tries to
        // add it again instead of updating a tool that is not there.
        m_hasTool = SendMessageW(tooltip, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
    }
}

void TControlWidget::FireMouseDown(TMouseButton button, WPARAM wParam, LPARAM lParam)
{
    if (!Owner())
        return;
    TControl& control = Control();
    const int scale = Scale();
    if (control.OnMouseDown)
        control.OnMouseDown(&control, button, ShiftOf(wParam), LogicalCoordinate(GET_X_LPARAM(lParam), scale),
                            LogicalCoordinate(GET_Y_LPARAM(lParam), scale));
}

LRESULT TControlWidget::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_COMMAND:
        // A menu or accelerator command has a null lParam, which would equal m_inner while there
        // is no inner window; the second test keeps it from Notified.
        if (reinterpret_cast<HWND>(lParam) == m_inner && m_inner)
            Notified(HIWORD(wParam));
        return 0;
    case WM_LBUTTONDOWN:
        m_clickArmed = true;
        FireMouseDown(TMouseButton::Left, wParam, lParam);
        return 0;
    // In a window that gets double-click messages, the second of two quick presses comes as DBLCLK
    // in place of DOWN, so both count as a press.
    case WM_RBUTTONDOWN:
    case WM_RBUTTONDBLCLK: FireMouseDown(TMouseButton::Right, wParam, lParam); return 0;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONDBLCLK: FireMouseDown(TMouseButton::Middle, wParam, lParam); return 0;
    case WM_LBUTTONDBLCLK:
        // The second press of a double-click: a mouse-down and a double-click, never a click.
        m_clickArmed = false;
        FireMouseDown(TMouseButton::Left, wParam, lParam);
        if (Owner() && Control().OnDblClick)
            Control().OnDblClick(&Control());
        return 0;
    case WM_LBUTTONUP: {
        RECT client;
        GetClientRect(Handle(), &client);
        const POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        const bool click = m_clickArmed && PtInRect(&client, at);
        // Disarmed before OnClick runs, so one press gives at most one click, and a release
        // outside the client area uses the press up too.
        m_clickArmed = false;
        if (click && Owner() && Control().OnClick)
            Control().OnClick(&Control());
        return 0;
    }
    // Keys go to the window with the focus, so the outer window hands it on to the native one.
    case WM_SETFOCUS:
        if (m_inner)
            SetFocus(m_inner);
        return 0;
    default: break;
    }
    return TNativeWidget::Message(message, wParam, lParam);
}
