#pragma once

#include <windows.h>

#include <string>

// A notice of the program's own: the error icon, the text and an OK button in a small window
// above its owner. It is shown, and stays, without ever being activated, so the keys stay
// with the window the user types into and no key can dismiss it unread; a click on OK or on
// the close box closes it. It runs in the thread's own message loop and holds nothing up.
class TNoticeWindow final {
public:
    /// Shows `text` under the caption `title`, centred over `owner` (null for none) and kept
    /// above it; `bigIcon` and `smallIcon` are the window's own (null for none).
    TNoticeWindow(const std::wstring& title, const std::wstring& text, HWND owner, HICON bigIcon,
                  HICON smallIcon);
    /// Closes the window if the user has not.
    ~TNoticeWindow();
    TNoticeWindow(const TNoticeWindow&) = delete;
    TNoticeWindow& operator=(const TNoticeWindow&) = delete;

    /// True until the window is closed.
    bool Open() const { return m_window != nullptr; }
    HWND Handle() const { return m_window; }
    /// The OK button's window.
    HWND Button() const { return m_button; }

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    static LRESULT CALLBACK ButtonProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT ButtonMessage(HWND button, UINT message, WPARAM wParam, LPARAM lParam);
    /// Places the icon, the text and the button; the size of the client area they take.
    SIZE Layout(HWND owner);
    void Paint(HDC dc);

    std::wstring m_text;
    HWND m_window = nullptr;
    HWND m_button = nullptr;
    WNDPROC m_buttonProcedure = nullptr;
    HFONT m_font = nullptr;
    HICON m_errorIcon = nullptr;
    POINT m_iconAt{0, 0};
    RECT m_textRect{0, 0, 0, 0};
    bool m_pressed = false; // the mouse holds the OK button down
};
