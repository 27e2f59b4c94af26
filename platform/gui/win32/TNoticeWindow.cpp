/*
 * Shows a small error notice in its own popup window and lets the mouse close it without the
 * notice ever being activated. The constructor makes the window and its OK button, has Layout
 * measure the text and place the parts, then sizes the frame around the result and shows it. Paint
 * later draws with the positions Layout stored, so the two must agree on font and text format.
 * Window messages reach the object through the pointer kept in each window's user data. However
 * the window comes to be destroyed, WM_NCDESTROY clears the handles, and that is what makes Open()
 * false.
 */
#include "win32/TNoticeWindow.h"

#include "win32/Widgets.h"

#include <windowsx.h>

#include <algorithm>

namespace {

constexpr const wchar_t* NoticeClass = L"pagememo.Notice";
constexpr const wchar_t* OkText = L"OK";
// Used both to create the window and to work out its frame size; if the two differed, the client
// area would not come out as Layout asked.
constexpr DWORD NoticeStyle = WS_POPUP | WS_CAPTION | WS_SYSMENU;
// Never activated: not when it is shown, not by a click, and not by a window manager's offer
// of the focus, which Wine hands on to the window that has it.
constexpr DWORD NoticeExStyle = WS_EX_NOACTIVATE | WS_EX_DLGMODALFRAME;
// Shared by the measuring in Layout and the drawing in Paint, so the lines break at the same
// places in both. DT_NOPREFIX keeps an ampersand in the text as it is.
constexpr UINT TextFormat = DT_WORDBREAK | DT_EDITCONTROL | DT_NOPREFIX | DT_EXPANDTABS;
// In pixels at 96 dots an inch.
constexpr int Margin = 12;
constexpr int ButtonWidth = 88;
constexpr int ButtonHeight = 26;
// The text wraps at the screen's width divided by this.
constexpr int TextWidthDivisor = 2;

// Turns a length at 96 dots an inch into device pixels, rounded to the nearest: 88 at 144 dpi
// gives 132, and 26 at 120 dpi gives 32.5, so 33.
int Scaled(int pixels, int dpi)
{
    return MulDiv(pixels, dpi, 96);
}

// The caller owns the font and must delete it. Null means the system gave none; Layout and Paint
// then both fall back to the stock GUI font, which is not ours to delete.
HFONT MessageFont()
{
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    if (SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0))
        return CreateFontIndirectW(&metrics.lfMessageFont);
    return nullptr;
}

// The work area of the screen that shows most of `window`, or of the one under the mouse.
RECT WorkArea(HWND window)
{
    HMONITOR monitor = nullptr;
    if (window) {
        monitor = MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
    } else {
        POINT cursor{0, 0};
        GetCursorPos(&cursor);
        monitor = MonitorFromPoint(cursor, MONITOR_DEFAULTTOPRIMARY);
    }
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(monitor, &info))
        return info.rcWork;
    // With no monitor information the whole primary screen serves, taskbar included.
    return {0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

bool RegisterNoticeClass(WNDPROC procedure)
{
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class brush may be given as a system colour's index plus one; the system then paints the
    // background itself.
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_3DFACE + 1);
    wc.lpszClassName = NoticeClass;
    return RegisterClassExW(&wc) != 0;
}

} // namespace

TNoticeWindow::TNoticeWindow(const std::wstring& title, const std::wstring& text, HWND owner, HICON bigIcon,
                             HICON smallIcon)
    : m_text(text), m_font(MessageFont()), m_errorIcon(LoadIconW(nullptr, IDI_ERROR))
{
    // The static registers the class once, at the first notice; later notices reuse it.
    static const bool registered = RegisterNoticeClass(Procedure);
    (void)registered;
    // Made hidden and with no size, because Layout needs a window whose device context it can
    // measure with. `this` travels to Procedure in the creation parameters.
    m_window = CreateWindowExW(NoticeExStyle, NoticeClass, title.c_str(), NoticeStyle, 0, 0, 0, 0, owner,
                               nullptr, GetModuleHandleW(nullptr), this);
    if (!m_window)
        return;
    SendMessageW(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(bigIcon));
    SendMessageW(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(smallIcon));
    m_button = CreateWindowExW(0, L"BUTTON", OkText, WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 0, 0, 0, 0,
                               m_window, nullptr, GetModuleHandleW(nullptr), nullptr);
    if (m_button) {
        SendMessageW(m_button, WM_SETFONT, reinterpret_cast<WPARAM>(m_font), FALSE);
        // The object's pointer has to be in place before the procedure is replaced, as
        // ButtonProcedure looks it up for each message. The button's former procedure is kept, for
        // ButtonMessage to pass on what it does not handle.
        SetWindowLongPtrW(m_button, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
        m_buttonProcedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(m_button, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(ButtonProcedure)));
    }
    const SIZE client = Layout(owner);
    RECT frame{0, 0, client.cx, client.cy};
    AdjustWindowRectEx(&frame, NoticeStyle, FALSE, NoticeExStyle);
    // A short text must not cut off the title, so the caption's width is the least the window
    // takes.
    const int width = std::max<int>(frame.right - frame.left, CaptionWidth(m_window));
    const int height = frame.bottom - frame.top;
    // Over the middle of its owner, and whole on the screen.
    const RECT work = WorkArea(owner);
    RECT around = work;
    if (owner)
        GetWindowRect(owner, &around);
    // The inner max keeps the upper limit from falling below the lower one, which std::clamp
    // requires, when the notice is wider than the work area; its left edge then stays in view. On
    // a work area from 0 to 1920, a notice 400 wide over an owner from 1700 to 2100 would start at
    // 1700 and is moved to 1520.
    const int left = std::clamp<int>((around.left + around.right - width) / 2, work.left,
                                     std::max<int>(work.left, work.right - width));
    const int top = std::clamp<int>((around.top + around.bottom - height) / 2, work.top,
                                    std::max<int>(work.top, work.bottom - height));
    SetWindowPos(m_window, nullptr, left, top, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(m_window, SW_SHOWNOACTIVATE);
}

TNoticeWindow::~TNoticeWindow()
{
    // Null when the window is already gone. The font goes after the window, since the button uses
    // it until then; the error icon is a shared system one and is not destroyed.
    if (m_window)
        DestroyWindow(m_window);
    if (m_font)
        DeleteObject(m_font);
}

SIZE TNoticeWindow::Layout(HWND owner)
{
    HDC dc = GetDC(m_window);
    const int dpi = GetDeviceCaps(dc, LOGPIXELSY);
    const int margin = Scaled(Margin, dpi);
    const RECT work = WorkArea(owner);
    // DT_CALCRECT takes this width as the limit for wrapping and sets the rectangle to what the
    // text really needs, so a short text gives a narrow notice.
    RECT text{0, 0, std::max<LONG>(1, (work.right - work.left) / TextWidthDivisor), 0};
    HGDIOBJ old = SelectObject(dc, m_font ? m_font : GetStockObject(DEFAULT_GUI_FONT));
    DrawTextW(dc, m_text.c_str(), -1, &text, TextFormat | DT_CALCRECT);
    SelectObject(dc, old);
    ReleaseDC(m_window, dc);

    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int iconHeight = GetSystemMetrics(SM_CYICON);
    const int textWidth = text.right - text.left;
    const int textHeight = text.bottom - text.top;
    // The icon and the text are each centred on the taller of the two: with an icon of 32 and a
    // text of 16 pixels, the text starts 8 pixels below the margin.
    const int body = std::max(iconHeight, textHeight);
    m_iconAt = {margin, margin + (body - iconHeight) / 2};
    const int textLeft = margin + iconWidth + margin;
    const int textTop = margin + (body - textHeight) / 2;
    m_textRect = {textLeft, textTop, textLeft + textWidth, textTop + textHeight};

    const int buttonWidth = Scaled(ButtonWidth, dpi);
    const int buttonHeight = Scaled(ButtonHeight, dpi);
    const int width = std::max(textLeft + textWidth + margin, buttonWidth + 2 * margin);
    const int buttonTop = margin + body + margin;
    if (m_button)
        MoveWindow(m_button, (width - buttonWidth) / 2, buttonTop, buttonWidth, buttonHeight, FALSE);
    return {width, buttonTop + buttonHeight + margin};
}

void TNoticeWindow::Paint(HDC dc)
{
    if (m_errorIcon)
        DrawIconEx(dc, m_iconAt.x, m_iconAt.y, m_errorIcon, GetSystemMetrics(SM_CXICON),
                   GetSystemMetrics(SM_CYICON), 0, nullptr, DI_NORMAL);
    HGDIOBJ old = SelectObject(dc, m_font ? m_font : GetStockObject(DEFAULT_GUI_FONT));
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    RECT text = m_textRect;
    DrawTextW(dc, m_text.c_str(), -1, &text, TextFormat);
    SelectObject(dc, old);
}

LRESULT CALLBACK TNoticeWindow::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* create = reinterpret_cast<CREATESTRUCTW*>(lParam);
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
    }
    // Some messages come before WM_NCCREATE has stored the pointer, and WM_NCDESTROY clears it
    // again; without it the default procedure answers.
    auto* self = reinterpret_cast<TNoticeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    // The click still goes through to the button or the close box, but does not activate the
    // notice.
    case WM_MOUSEACTIVATE: return MA_NOACTIVATE;
    case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(hwnd, &paint);
        self->Paint(dc);
        EndPaint(hwnd, &paint);
        return 0;
    }
    case WM_CLOSE: DestroyWindow(hwnd); return 0;
    // The last message a window gets, also when it goes because its owner was destroyed. Clearing
    // the handles here keeps the destructor from destroying the window a second time.
    case WM_NCDESTROY:
        SetWindowLongPtrW(hwnd, GWLP_USERDATA, 0);
        self->m_window = nullptr;
        self->m_button = nullptr;
        break;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

LRESULT CALLBACK TNoticeWindow::ButtonProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TNoticeWindow*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    return self->ButtonMessage(hwnd, message, wParam, lParam);
}

LRESULT TNoticeWindow::ButtonMessage(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    // The system's button takes the focus when it is pressed, and with it the activation for
    // the notice: the press is followed here instead, with the mouse captured, and the button
    // only drawn pressed or not.
    const auto inside = [button, lParam] {
        // With the mouse captured the position can lie outside the button, even at negative
        // coordinates, so it is read as signed.
        RECT client;
        GetClientRect(button, &client);
        return PtInRect(&client, {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
    };
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        m_pressed = true;
        SetCapture(button);
        SendMessageW(button, BM_SETSTATE, TRUE, 0);
        return 0;
    case WM_MOUSEMOVE:
        if (!m_pressed)
            break;
        SendMessageW(button, BM_SETSTATE, inside(), 0);
        return 0;
    case WM_LBUTTONUP:
        if (m_pressed) {
            // Cleared before the capture is released, because ReleaseCapture sends
            // WM_CAPTURECHANGED at once and that branch would take the press as broken off.
            m_pressed = false;
            ReleaseCapture();
            SendMessageW(button, BM_SETSTATE, FALSE, 0);
            // Posted, not sent: closing destroys this button, which must not happen while its own
            // message is still being handled. Letting go outside the button cancels the click.
            if (inside())
                PostMessageW(GetParent(button), WM_CLOSE, 0, 0);
        }
        return 0;
    // Something else took the mouse in mid-press: the press is dropped and the button drawn
    // released.
    case WM_CAPTURECHANGED:
        if (m_pressed) {
            m_pressed = false;
            SendMessageW(button, BM_SETSTATE, FALSE, 0);
        }
        break;
    default: break;
    }
    return CallWindowProcW(m_buttonProcedure, button, message, wParam, lParam);
}
