#include "TApplication.h"

#include "ErrorText.h"
#include "SysUtils.h"
#include "TActivationChannel.h"
#include "TForm.h"
#include "win32/ApplicationImpl.h"
#include "win32/TNoticeWindow.h"
#include "win32/Widgets.h"

#include <imm.h>
#include <shellapi.h>

#include <cstdio>
#include <cstdlib>

namespace {

constexpr const wchar_t* ApplicationClass = L"pagememo.Application";
constexpr UINT WM_PM_POSTED = WM_APP + 2;
// The deferred forms come at the latest this long after the start, first paint or not.
constexpr UINT DeferredFormsLatestMs = 1000;
constexpr UINT_PTR DeferredFormsTimer = 1;
// A second start's request is looked for this often.
constexpr UINT SecondStartsMs = 200;
constexpr UINT_PTR SecondStartsTimer = 2;

// Cancels the input method's composition in `window`, if one is open; true when it did.
bool CancelComposition(HWND window)
{
    HIMC context = ImmGetContext(window);
    if (!context)
        return false;
    const bool open = ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0) > 0;
    if (open)
        ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_CANCEL, 0);
    ImmReleaseContext(window, context);
    return open;
}

// The box that holds `owner` disabled (an error box, say): a window of ours that it owns and
// that takes the activation, which a notice never does.
HWND ModalBoxOf(HWND owner)
{
    struct TSearch {
        HWND Owner;
        HWND Found;
    } search{owner, nullptr};
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM data) -> BOOL {
            auto* found = reinterpret_cast<TSearch*>(data);
            if (GetWindow(hwnd, GW_OWNER) != found->Owner || !IsWindowVisible(hwnd) ||
                !IsWindowEnabled(hwnd) || (GetWindowLongPtrW(hwnd, GWL_EXSTYLE) & WS_EX_NOACTIVATE))
                return TRUE;
            found->Found = hwnd;
            return FALSE;
        },
        reinterpret_cast<LPARAM>(&search));
    return search.Found;
}

// A key held down a moment too long repeats into the error box that its press brought up:
// the repeats never dismiss the box unread.
LRESULT CALLBACK DropKeyRepeats(int code, WPARAM wParam, LPARAM lParam)
{
    constexpr LPARAM WasDown = LPARAM{1} << 30;
    const auto* message = reinterpret_cast<const MSG*>(lParam);
    if (code == MSGF_DIALOGBOX && (message->lParam & WasDown) &&
        (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN || message->message == WM_CHAR ||
         message->message == WM_SYSCHAR))
        return 1;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

} // namespace

TApplicationImpl::TApplicationImpl(int& argc, char** argv, TApplication& owner)
    : m_owner(owner), m_exeName(ExecutablePath())
{
    // The C library's argv is in the ANSI code page; the wide command line has every path
    // as it is. Our arguments go on as UTF-8.
    int count = 0;
    if (LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count)) {
        for (int i = 0; i < count; ++i)
            m_arguments.push_back(FromWide(wide[i]));
        LocalFree(wide);
        const int kept = std::min(argc, count);
        for (int i = 0; i < kept; ++i)
            argv[i] = m_arguments[static_cast<size_t>(i)].data();
        argv[kept] = nullptr;
        argc = kept;
    }
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = Procedure;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = ApplicationClass;
    RegisterClassExW(&wc);
    m_window = CreateWindowExW(0, ApplicationClass, L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                               GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(m_window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

TApplicationImpl::~TApplicationImpl()
{
    ShowUnreadNotices();
    for (HICON icon : {m_bigIcon, m_smallIcon})
        if (icon)
            DestroyIcon(icon);
    if (m_window) {
        SetWindowLongPtrW(m_window, GWLP_USERDATA, 0);
        DestroyWindow(m_window);
    }
}

LRESULT CALLBACK TApplicationImpl::Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* self = reinterpret_cast<TApplicationImpl*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!self)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_PM_POSTED: {
        std::vector<std::function<void()>> steps;
        steps.swap(self->m_posted);
        for (const auto& step : steps)
            self->Attempt(step);
        return 0;
    }
    case WM_TIMER:
        if (wParam == DeferredFormsTimer) {
            KillTimer(hwnd, DeferredFormsTimer);
            self->Attempt([self] { self->CreateDeferredForms(); });
        } else if (wParam == SecondStartsTimer && self->m_secondStarts) {
            if (!self->m_secondStarts->TakeRequests().empty())
                self->Attempt([self] { self->BringForward(); });
        }
        return 0;
    default: break;
    }
    return DefWindowProcW(hwnd, message, wParam, lParam);
}

void TApplicationImpl::Post(std::function<void()> step)
{
    m_posted.push_back(std::move(step));
    if (m_posted.size() == 1)
        PostMessageW(m_window, WM_PM_POSTED, 0, 0);
}

void TApplicationImpl::SetIcon(const std::string& path)
{
    TPicture picture = LoadResourcePicture(path);
    if (picture.Empty())
        return;
    m_icon = std::move(picture);
    for (HICON icon : {m_bigIcon, m_smallIcon})
        if (icon)
            DestroyIcon(icon);
    m_bigIcon = IconOf(m_owner.Icon(GetSystemMetrics(SM_CXICON)));
    m_smallIcon = IconOf(m_owner.Icon(GetSystemMetrics(SM_CXSMICON)));
}

void TApplicationImpl::Adopt(TForm* form)
{
    m_forms.push_back(form);
    Attempt([form] { form->DoCreate(); });
}

void TApplicationImpl::Dispatch(MSG& message)
{
    if (message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN || message.message == WM_CHAR ||
        message.message == WM_IME_COMPOSITION)
        m_lastInput = std::chrono::steady_clock::now();
    // Keys go to the form's preview before TranslateMessage makes characters of them; keys of
    // an input method's composition (VK_PROCESSKEY) are the input method's. So is Esc while a
    // composition is open, where the input method lets it through: it cancels the
    // composition, and neither closes the window nor reaches the text.
    if (message.message == WM_KEYDOWN && message.wParam == VK_ESCAPE && CancelComposition(message.hwnd))
        return;
    if ((message.message == WM_KEYDOWN || message.message == WM_SYSKEYDOWN) &&
        message.wParam != VK_PROCESSKEY) {
        HWND root = GetAncestor(message.hwnd, GA_ROOT);
        if (auto* form = dynamic_cast<TFormWidget*>(TNativeWidget::FromHandle(root))) {
            // A key whose handler failed goes no further: what it was to do has not been done,
            // and the box says so.
            bool taken = false;
            if (!Attempt([&] { taken = form->PreviewKey(message.wParam); }) || taken)
                return;
        }
    }
    // Tab goes from control to control of the form, in the order they were made.
    if (message.message == WM_KEYDOWN && message.wParam == VK_TAB && GetKeyState(VK_CONTROL) >= 0) {
        HWND root = GetAncestor(message.hwnd, GA_ROOT);
        if (TNativeWidget::FromHandle(root)) {
            if (HWND next = GetNextDlgTabItem(root, GetFocus(), GetKeyState(VK_SHIFT) < 0))
                SetFocus(next);
            return;
        }
    }
    TranslateMessage(&message);
    DispatchMessageW(&message);
}

int TApplicationImpl::Run()
{
    if (TForm* main = MainForm()) {
        main->OnFirstPaint = [this](TObject*) { Post([this] { CreateDeferredForms(); }); };
        Attempt([main] { main->Show(); });
    }
    SetTimer(m_window, DeferredFormsTimer, DeferredFormsLatestMs, nullptr);
    m_running = true;
    MSG message;
    int result = 0;
    while (true) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            result = static_cast<int>(message.wParam);
            break;
        }
        if (got < 0)
            break;
        Dispatch(message);
    }
    m_running = false;
    ShowUnreadNotices();
    // What was posted and not yet run (an error box, say) runs now.
    std::vector<std::function<void()>> steps;
    steps.swap(m_posted);
    for (const auto& step : steps)
        Attempt(step);
    CreateDeferredForms();
    return result;
}

void TApplicationImpl::PoliteEnd()
{
    if (!m_running)
        return;
    m_endedBySignal = true;
    if (TForm* main = MainForm()) {
        main->Close();
        // A main form that stays open (its pages could not be written) keeps the program.
        if (main->Visible())
            m_endedBySignal = false;
    } else {
        Terminate();
    }
}

bool TApplicationImpl::QueryEndSession()
{
    if (m_owner.OnSaveRequest)
        Attempt([this] { m_owner.OnSaveRequest(&m_owner); });
    return true;
}

void TApplicationImpl::EndSession()
{
    // The system ends the process once this returns: the pages and the settings are written
    // now, as on a polite signal, and the process ends with them done.
    PoliteEnd();
    // Nobody is left to read a notice still open: its text goes where the session keeps what
    // the program says.
    for (TNotice& notice : std::exchange(m_notices, {}))
        if (notice.Window->Open())
            PrintException(notice.Message);
    const bool done = DestroyForms();
    std::fflush(nullptr);
    std::exit(done ? 0 : 1);
}

void TApplicationImpl::ListenForSecondStarts(int folder)
{
    m_secondStarts = std::make_unique<TActivationChannel>(folder);
    if (m_secondStarts->Listening())
        SetTimer(m_window, SecondStartsTimer, SecondStartsMs, nullptr);
}

void TApplicationImpl::BringForward()
{
    TForm* main = MainForm();
    if (!main || !m_running || !main->Visible())
        return;
    // A modal box of ours comes forward in its place.
    HWND target = Widget(*main).Handle();
    if (!IsWindowEnabled(target))
        if (HWND box = ModalBoxOf(target))
            target = box;
    for (TForm* form : m_forms)
        if (form != main && form->Visible() && Widget(*form).Modal())
            target = Widget(*form).Handle();
    if (IsIconic(target))
        ShowWindow(target, SW_RESTORE);
    SetForegroundWindow(target);
}

void TApplicationImpl::Terminate()
{
    PostQuitMessage(0);
}

bool TApplicationImpl::DestroyForms()
{
    bool done = true;
    m_destroyingForms = true;
    while (!m_forms.empty()) {
        TForm* form = m_forms.back();
        done = Attempt([form] { form->DoDestroy(); }) && done;
        m_forms.pop_back();
        delete form;
    }
    m_destroyingForms = false;
    return done;
}

void TApplicationImpl::ShowNotice(const std::string& message)
{
    if (m_errorSink || !m_running) {
        ShowException(message);
        return;
    }
    std::erase_if(m_notices, [](const TNotice& notice) { return !notice.Window->Open(); });
    HWND owner = nullptr;
    if (TForm* main = MainForm(); main && main->Visible())
        owner = Widget(*main).Handle();
    m_notices.push_back(
        {message, std::make_unique<TNoticeWindow>(ToWide(m_title), ToWide(WithFullStop(message)), owner,
                                                  m_bigIcon, m_smallIcon)});
}

void TApplicationImpl::ShowUnreadNotices()
{
    // A notice the user has not closed goes with the run; its text comes again as the plain
    // box, so none goes unread.
    std::vector<std::string> unread;
    for (TNotice& notice : std::exchange(m_notices, {}))
        if (notice.Window->Open())
            unread.push_back(notice.Message);
    for (const std::string& message : unread)
        ShowException(message);
}

void TApplicationImpl::ShowErrorBox(const std::string& text)
{
    HWND owner = nullptr;
    if (TForm* main = MainForm(); main && main->Visible())
        owner = Widget(*main).Handle();
    HHOOK hook = SetWindowsHookExW(WH_MSGFILTER, DropKeyRepeats, nullptr, GetCurrentThreadId());
    MessageBoxW(owner, ToWide(text).c_str(), ToWide(m_title).c_str(), MB_OK | MB_ICONERROR);
    if (hook)
        UnhookWindowsHookEx(hook);
}

TPicture TApplication::Icon(int size) const
{
    const TPicture& icon = m_impl->Icon();
    if (icon.Empty() || size <= 0)
        return {};
    // Nearest neighbour, as every picture of the skin is scaled.
    TPicture scaled;
    scaled.Width = size;
    scaled.Height = size;
    scaled.Pixels.resize(static_cast<size_t>(size) * static_cast<size_t>(size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            scaled.Pixels[static_cast<size_t>(y * size + x)] =
                icon.Pixels[static_cast<size_t>(y * icon.Height / size) * static_cast<size_t>(icon.Width) +
                            static_cast<size_t>(x * icon.Width / size)];
    return scaled;
}
