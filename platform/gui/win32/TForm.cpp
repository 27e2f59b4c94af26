#include "TForm.h"

#include "FormGeometry.h"
#include "TApplication.h"
#include "TWindowMenu.h"
#include "WholeOnScreen.h"
#include "win32/ApplicationImpl.h"
#include "win32/ScreenDpi.h"
#include "win32/Widgets.h"

#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>

namespace {

constexpr DWORD CommonStyle = WS_CLIPCHILDREN | WS_CLIPSIBLINGS;
// Sent before WM_DPICHANGED from Windows 10 1703 on (not in the headers of older targets).
constexpr UINT WM_PM_GETDPISCALEDSIZE = 0x02E4;

DWORD StyleOf(TBorderStyle style)
{
    switch (style) {
    // The borderless window keeps its system menu (Alt+Space) and a button in the task bar.
    case TBorderStyle::None: return WS_POPUP | WS_SYSMENU | WS_MINIMIZEBOX | CommonStyle;
    case TBorderStyle::Dialog: return WS_POPUP | WS_CAPTION | WS_SYSMENU | CommonStyle;
    case TBorderStyle::Sizeable: break;
    }
    return WS_OVERLAPPEDWINDOW | CommonStyle;
}

TApplicationImpl* Impl()
{
    return Application ? &Application->Impl() : nullptr;
}

} // namespace

std::string TForm::Caption() const
{
    const HWND hwnd = Widget(*this).Handle();
    std::wstring text(static_cast<size_t>(GetWindowTextLengthW(hwnd)) + 1, L'\0');
    text.resize(
        static_cast<size_t>(std::max(0, GetWindowTextW(hwnd, text.data(), static_cast<int>(text.size())))));
    return FromWide(text);
}

void TForm::SetCaption(const std::string& caption)
{
    SetWindowTextW(Widget(*this).Handle(), ToWide(caption).c_str());
}

bool TForm::PositionKnown() const
{
    return true;
}

void TForm::SetLeft(int left)
{
    SetPosition({NearCoordinate(left), Top()});
}

void TForm::SetTop(int top)
{
    SetPosition({Left(), NearCoordinate(top)});
}

void TForm::SetWidth(int width)
{
    SetBounds(Left(), Top(), width, Height());
}

void TForm::SetHeight(int height)
{
    SetBounds(Left(), Top(), Width(), height);
}

void TForm::BeginMouseMove()
{
    // The window system moves the window with the mouse (SC_MOVE as from a caption, so the
    // move follows the mouse, not the keys).
    ReleaseCapture();
    SendMessageW(Widget(*this).Handle(), WM_SYSCOMMAND, SC_MOVE | HTCAPTION, 0);
}

void TForm::BringForward(const std::string&)
{
    HWND hwnd = Widget(*this).Handle();
    if (IsIconic(hwnd))
        ShowWindow(hwnd, SW_RESTORE);
    SetForegroundWindow(hwnd);
}

TFormWidget::TFormWidget(const char* name)
    : TNativeWidget(nullptr, name, false, StyleOf(TBorderStyle::Sizeable),
                    WS_EX_APPWINDOW | WS_EX_CONTROLPARENT),
      m_dpi(WindowDpi(Handle()))
{
}

SIZE TFormWidget::BoundedSize(SIZE size) const
{
    const TSize bounded = ::BoundedSize({size.cx, size.cy}, {m_minimumSize.cx, m_minimumSize.cy},
                                        m_rolledUpHeight, LogicalWorkAreas());
    return {bounded.Width, bounded.Height};
}

RECT TFormWidget::DeviceBounds() const
{
    RECT window;
    GetWindowRect(Handle(), &window);
    RECT client;
    GetClientRect(Handle(), &client);
    return {window.left, window.top, window.left + client.right, window.top + client.bottom};
}

RECT TFormWidget::Bounds() const
{
    const RECT d = DeviceBounds();
    const TPoint at = ToLogical({d.left, d.top}, ScaledScreens());
    const int scale = Scale();
    return {at.X, at.Y, at.X + LogicalLength(d.right - d.left, scale),
            at.Y + LogicalLength(d.bottom - d.top, scale)};
}

SIZE TFormWidget::DeviceSize(SIZE logical, UINT dpi) const
{
    const int scale = WholeScale(static_cast<int>(dpi));
    return FramedSize(Handle(), {logical.cx * scale, logical.cy * scale}, dpi);
}

void TFormWidget::SetBounds(int left, int top, int width, int height)
{
    const SIZE size = DeviceSize(BoundedSize({width, height}), m_dpi);
    const TPoint at = ToDevice({left, top}, ScaledScreens());
    SetDeviceBounds(at.X, at.Y, size.cx, size.cy);
    FollowDpi();
}

void TFormWidget::SetPosition(int left, int top)
{
    const TPoint at = ToDevice({left, top}, ScaledScreens());
    SetWindowPos(Handle(), nullptr, at.X, at.Y, 0, 0, SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOSIZE);
    FollowDpi();
}

void TFormWidget::FollowDpi()
{
    // A window placed on a screen of another density before it is shown takes that density
    // without a WM_DPICHANGED.
    const UINT dpi = WindowDpi(Handle());
    if (dpi == m_dpi)
        return;
    RECT window;
    GetWindowRect(Handle(), &window);
    DpiChanged(dpi, window);
}

void TFormWidget::DpiChanged(UINT dpi, const RECT& suggested)
{
    const int oldScale = Scale();
    RECT client;
    GetClientRect(Handle(), &client);
    const SIZE logical =
        BoundedSize({LogicalLength(client.right, oldScale), LogicalLength(client.bottom, oldScale)});
    m_dpi = dpi;
    Rescale(oldScale);
    // The system's suggestion keeps the window on the screen it went to; its size is the
    // density's ratio of the old one, which a whole factor need not be.
    const SIZE size = DeviceSize(logical, dpi);
    SetWindowPos(Handle(), nullptr, suggested.left, suggested.top, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void TFormWidget::SetSizeBounds(SIZE minimum, int rolledUpHeight)
{
    m_minimumSize = minimum;
    m_rolledUpHeight = rolledUpHeight;
}

void TFormWidget::SetBorderStyle(TBorderStyle style)
{
    m_borderStyle = style;
    m_fixedSize = style == TBorderStyle::Dialog;
    const RECT bounds = Bounds();
    SetWindowLongPtrW(Handle(), GWL_STYLE, static_cast<LONG_PTR>(StyleOf(style)));
    SetWindowPos(Handle(), nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    // The client area keeps its size in the new frame.
    SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
}

void TFormWidget::SetStayOnTop(bool on)
{
    SetWindowPos(Handle(), on ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
}

void TFormWidget::SetOwnerForm(TFormWidget& owner)
{
    m_ownerWindow = owner.Handle();
    SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(m_ownerWindow));
    const LONG_PTR ex = GetWindowLongPtrW(Handle(), GWL_EXSTYLE);
    SetWindowLongPtrW(Handle(), GWL_EXSTYLE, (ex & ~LONG_PTR{WS_EX_APPWINDOW}) | WS_EX_TOOLWINDOW);
}

HWND TFormWidget::Tooltip()
{
    if (m_tooltip)
        return m_tooltip;
    static const bool classes = [] {
        INITCOMMONCONTROLSEX init{sizeof init, ICC_WIN95_CLASSES};
        return InitCommonControlsEx(&init) != FALSE;
    }();
    (void)classes;
    m_tooltip = CreateWindowExW(
        WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr, WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, Handle(), nullptr, GetModuleHandleW(nullptr), nullptr);
    return m_tooltip;
}

int CaptionWidth(HWND window)
{
    std::wstring caption(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    caption.resize(static_cast<size_t>(
        std::max(0, GetWindowTextW(window, caption.data(), static_cast<int>(caption.size())))));
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (caption.empty() || !SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return 0;
    HFONT font = CreateFontIndirectW(&metrics.lfCaptionFont);
    HDC dc = GetDC(window);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE text{0, 0};
    GetTextExtentPoint32W(dc, caption.c_str(), static_cast<int>(caption.size()), &text);
    SelectObject(dc, old);
    ReleaseDC(window, dc);
    DeleteObject(font);
    constexpr int Gaps = 16; // between the icon, the caption and the button
    return text.cx + GetSystemMetrics(SM_CXSMICON) + metrics.iCaptionWidth +
           4 * GetSystemMetrics(SM_CXFRAME) + Gaps;
}

void TFormWidget::FirstShowing()
{
    if (m_shownOnce)
        return;
    m_shownOnce = true;
    // A dialog is at least as wide as its caption needs: a caption cut short leaves the user
    // guessing what the box is.
    if (m_borderStyle == TBorderStyle::Dialog) {
        RECT frame;
        GetWindowRect(Handle(), &frame);
        const int needed = CaptionWidth(Handle());
        if (frame.right - frame.left < needed)
            SetWindowPos(Handle(), nullptr, 0, 0, needed, frame.bottom - frame.top,
                         SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    RECT window;
    GetWindowRect(Handle(), &window);
    const int width = window.right - window.left;
    const int height = window.bottom - window.top;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (m_centerOnFirstShow) {
        POINT cursor;
        GetCursorPos(&cursor);
        if (GetMonitorInfoW(MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY), &info)) {
            const RECT& work = info.rcWork;
            SetWindowPos(Handle(), nullptr, work.left + (work.right - work.left - width) / 2,
                         work.top + (work.bottom - work.top - height) / 2, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        return;
    }
    // A window stored on a screen that is gone (or a hand-edited position) would open out of
    // reach, and a borderless one cannot be fetched back by the user: its title rows go onto
    // the nearest screen.
    const RECT logical = Bounds();
    const TPoint corner{logical.left, logical.top};
    const int logicalWidth = LogicalLength(width, Scale());
    const int logicalHeight = LogicalLength(height, Scale());
    const std::vector<TRect> areas = LogicalWorkAreas();
    const TPoint at =
        OnScreenPosition({corner.X, corner.Y, logicalWidth, logicalHeight}, m_titleHeight, areas);
    // Once the title bar is in reach, a window that fits its screen comes wholly into sight,
    // off the task bar too: a footer below the screen's edge is as good as lost to a new user.
    const TRect whole = WholeOnScreen({at.X, at.Y, logicalWidth, logicalHeight}, areas);
    if (whole.Left != corner.X || whole.Top != corner.Y)
        SetPosition(whole.Left, whole.Top);
}

void TFormWidget::Show()
{
    const bool wasVisible = IsWindowVisible(Handle()) != FALSE;
    FirstShowing();
    if (TApplicationImpl* app = Impl()) {
        SendMessageW(Handle(), WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(app->WindowIcon(true)));
        SendMessageW(Handle(), WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(app->WindowIcon(false)));
    }
    ShowWindow(Handle(), SW_SHOW);
    SetForegroundWindow(Handle());
    if (wasVisible || !Owner())
        return;
    // A failing show step is reported and the form is shown all the same.
    TForm& form = Form();
    if (form.OnShow && Application)
        Application->Guard([&form] { form.OnShow(&form); });
    else if (form.OnShow)
        form.OnShow(&form);
}

bool TFormWidget::Close()
{
    if (Owner() && Form().OnCloseQuery) {
        TForm& form = Form();
        bool canClose = false;
        const auto ask = [&] {
            canClose = true;
            form.OnCloseQuery(&form, canClose);
        };
        if (Application && !Application->Attempt(ask))
            canClose = false;
        else if (!Application)
            ask();
        if (!canClose)
            return false;
    }
    const bool modal = m_modal;
    m_modal = false;
    // The owner takes the activation back before this window goes.
    if (modal && m_ownerWindow)
        EnableWindow(m_ownerWindow, TRUE);
    ShowWindow(Handle(), SW_HIDE);
    if (Application && Owner() && Application->MainForm() == Owner())
        Application->Terminate();
    return true;
}

int TFormWidget::ShowModal()
{
    TApplicationImpl* app = Impl();
    TForm* main = Application ? Application->MainForm() : nullptr;
    HWND active = GetActiveWindow();
    if (!m_ownerWindow && main && &Widget(*main) != this) {
        m_ownerWindow = Widget(*main).Handle();
        SetWindowLongPtrW(Handle(), GWLP_HWNDPARENT, reinterpret_cast<LONG_PTR>(m_ownerWindow));
    }
    const bool ownerWasEnabled = m_ownerWindow && IsWindowEnabled(m_ownerWindow);
    if (ownerWasEnabled)
        EnableWindow(m_ownerWindow, FALSE);
    m_modal = true;
    Show();
    MSG message;
    while (m_modal && IsWindowVisible(Handle())) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            // The end of the run was asked for: the box goes, and the run ends after it.
            PostQuitMessage(static_cast<int>(message.wParam));
            break;
        }
        if (got < 0)
            break;
        if (app)
            app->Dispatch(message);
        else {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    }
    m_modal = false;
    if (ownerWasEnabled)
        EnableWindow(m_ownerWindow, TRUE);
    if (IsWindowVisible(Handle()))
        ShowWindow(Handle(), SW_HIDE);
    if (active && IsWindow(active))
        SetForegroundWindow(active);
    return 0;
}

bool TFormWidget::PreviewKey(WPARAM& key)
{
    if (!m_keyPreview || !Owner() || !Form().OnKeyDown)
        return false;
    if (key == VK_SHIFT || key == VK_CONTROL || key == VK_MENU || key == VK_LWIN || key == VK_RWIN)
        return false;
    // Windows' virtual-key codes already name a letter key by its place under layouts of
    // other scripts, and by its letter under Latin ones.
    auto code = static_cast<uint16_t>(key);
    TShiftState shift(0);
    {
        unsigned flags = 0;
        if (GetKeyState(VK_SHIFT) < 0)
            flags |= TShiftState::Shift;
        if (GetKeyState(VK_CONTROL) < 0)
            flags |= TShiftState::Ctrl;
        if (GetKeyState(VK_MENU) < 0)
            flags |= TShiftState::Alt;
        shift = TShiftState(flags);
    }
    Form().OnKeyDown(&Form(), code, shift);
    if (code == 0)
        return true;
    key = code;
    return false;
}

LRESULT TFormWidget::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CLOSE: (void)Close(); return 0;
    case WM_ACTIVATE:
        if (LOWORD(wParam) == WA_INACTIVE) {
            HWND focus = GetFocus();
            if (focus && IsChild(Handle(), focus))
                FocusChild = focus;
        } else if (FocusChild && IsWindow(FocusChild) && IsChild(Handle(), FocusChild)) {
            SetFocus(FocusChild);
            return 0;
        }
        break;
    case WM_SETFOCUS:
        if (FocusChild && IsWindow(FocusChild) && IsChild(Handle(), FocusChild))
            SetFocus(FocusChild);
        return 0;
    case WM_PAINT:
        if (!m_painted) {
            m_painted = true;
            PostMessageW(Handle(), WM_PM_FIRSTPAINT, 0, 0);
        }
        break;
    case WM_PM_FIRSTPAINT:
        if (Owner() && Form().OnFirstPaint) {
            TForm& form = Form();
            form.OnFirstPaint(&form);
        }
        return 0;
    case WM_SYSCOMMAND:
        if (OnMenuKey && (wParam & 0xFFF0) == SC_KEYMENU && lParam == L' ') {
            OnMenuKey();
            return 0;
        }
        if (OnMenuCommand) {
            const int id = (wParam & 0xFFF0) == SC_CLOSE ? SC::Close : static_cast<int>(wParam);
            if (OnMenuCommand(id))
                return 0;
        }
        break;
    case WM_GETMINMAXINFO: {
        // The smallest client area, with the frame around it.
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        const SIZE frame = DeviceSize(MinimumSize(), m_dpi);
        info->ptMinTrackSize.x = std::max<LONG>(info->ptMinTrackSize.x, frame.cx);
        info->ptMinTrackSize.y = std::max<LONG>(info->ptMinTrackSize.y, frame.cy);
        return 0;
    }
    case WM_PM_GETDPISCALEDSIZE: {
        // The size at the new density, for the system's suggestion at WM_DPICHANGED.
        RECT client;
        GetClientRect(Handle(), &client);
        const int scale = Scale();
        const SIZE logical =
            BoundedSize({LogicalLength(client.right, scale), LogicalLength(client.bottom, scale)});
        *reinterpret_cast<SIZE*>(lParam) = DeviceSize(logical, static_cast<UINT>(LOWORD(wParam)));
        return TRUE;
    }
    case WM_DPICHANGED: DpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam)); return 0;
    case WM_DROPFILES:
        if (OnDropFiles) {
            OnDropFiles(reinterpret_cast<HDROP>(wParam));
            return 0;
        }
        DragFinish(reinterpret_cast<HDROP>(wParam));
        return 0;
    case WM_QUERYENDSESSION:
        if (Application && Application->MainForm() == Owner())
            return Impl()->QueryEndSession() ? TRUE : FALSE;
        return TRUE;
    case WM_ENDSESSION:
        if (wParam && Application && Application->MainForm() == Owner())
            Impl()->EndSession();
        return 0;
    default: break;
    }
    return TNativeWidget::Message(message, wParam, lParam);
}
