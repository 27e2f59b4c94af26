#pragma once

#include "TApplication.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class TActivationChannel;
class TForm;
class TNoticeWindow;

// The Win32 application behind TApplication, which it serves: see there. Every window
// procedure and timer runs inside a catch that shows the error box and goes on, so no
// exception ever crosses the message loop.
class TApplicationImpl final {
public:
    /// Puts argv in UTF-8. The program's name is the class of every window under X11; here
    /// the windows are of classes of our own, and it goes unused.
    TApplicationImpl(int& argc, char** argv, const std::string& /*name*/, TApplication& owner)
        : TApplicationImpl(argc, argv, owner)
    {
    }
    ~TApplicationImpl();
    TApplicationImpl(const TApplicationImpl&) = delete;
    TApplicationImpl& operator=(const TApplicationImpl&) = delete;
    /// What the application object's end does: the forms are destroyed.
    void Shutdown() { DestroyForms(); }

    const std::string& Title() const { return m_title; }
    void SetTitle(const std::string& title) { m_title = title; }
    const std::string& ExeName() const { return m_exeName; }
    const TPicture& Icon() const { return m_icon; }
    void SetIcon(const std::string& path);
    /// The icon for a window's frame (`big`) or its title and task bar button; null for none.
    HICON WindowIcon(bool big) const { return big ? m_bigIcon : m_smallIcon; }

    // The calls of TApplication, one for one: TApplication.h says what each does.
    void Adopt(TForm* form);
    void Defer(std::function<void()> create) { m_deferred.push_back(std::move(create)); }
    TForm* MainForm() const { return m_forms.empty() ? nullptr : m_forms.front(); }
    int Run();
    void Terminate();
    bool DestroyForms();
    bool EndingBySignal() const { return m_endedBySignal; }
    bool DestroyingForms() const { return m_destroyingForms; }
    bool Attempt(const std::function<void()>& step);
    void ShowException(const std::string& message);
    void ShowNotice(const std::string& message);
    void PrintException(const std::string& message);
    using TErrorSink = std::function<void(const std::string&)>;
    TErrorSink SetErrorSink(TErrorSink sink) { return std::exchange(m_errorSink, std::move(sink)); }
    std::chrono::steady_clock::time_point LastInput() const { return m_lastInput; }
    void ListenForSecondStarts(int folder);

    /// Runs `step` from the message loop, once the message at hand is done.
    void Post(std::function<void()> step);
    /// Handles one message of the loop: the key preview, then the window it is for.
    void Dispatch(MSG& message);
    /// The first frame of the main form is on the screen.
    void FirstPaint() { CreateDeferredForms(); }
    /// The session is ending: the work is saved as a polite signal has it written (true
    /// from WM_QUERYENDSESSION, to go on), and at WM_ENDSESSION the program ends.
    bool QueryEndSession();
    void EndSession();

private:
    TApplicationImpl(int& argc, char** argv, TApplication& owner);
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void CreateDeferredForms();
    /// The notices still open go, each shown again as the plain box.
    void ShowUnreadNotices();
    void ShowErrorBox(const std::string& text);
    void PoliteEnd();
    void BringForward();

    TApplication& m_owner;
    std::string m_title;
    std::string m_exeName;
    TPicture m_icon;
    HICON m_bigIcon = nullptr;
    HICON m_smallIcon = nullptr;
    std::vector<TForm*> m_forms;
    std::vector<std::function<void()>> m_deferred;
    bool m_running = false;
    bool m_destroyingForms = false;
    bool m_endedBySignal = false;
    TErrorSink m_errorSink;
    std::chrono::steady_clock::time_point m_lastInput{};
    HWND m_window = nullptr; // a message-only window for the posted steps
    std::vector<std::function<void()>> m_posted;
    std::unique_ptr<TActivationChannel> m_secondStarts;
    std::vector<std::string> m_arguments; // argv as UTF-8, from the wide command line
    // The notices shown, closed by the user or not yet.
    struct TNotice {
        std::string Message;
        std::unique_ptr<TNoticeWindow> Window;
    };
    std::vector<TNotice> m_notices;
};
