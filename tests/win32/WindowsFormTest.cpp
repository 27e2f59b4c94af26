// The Win32 half's forms as the user meets them: keys typed on the keyboard (through the
// system's input queue and the application's own loop) reach the form's key preview before
// the EDIT, a key the form takes goes no further, the error box of a failing handler comes
// up and the loop goes on after it, and the main window flips its pages through the real
// EDIT control.
#include "About.h"
#include "Exception.h"
#include "Find.h"
#include "FramePieces.h"
#include "Main.h"
#include "ShellExecute.h"
#include "SysUtils.h"
#include "TApplication.h"
#include "TCheckBox.h"
#include "TEdit.h"
#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TPanel.h"
#include "TTimer.h"
#include "TestSupport.h"
#include "iMemo.h"
#include "win32/ApplicationImpl.h"
#include "win32/Widgets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A form with a panel across its top and a memo below it.
class TProbeForm final : public TForm {
public:
    TProbeForm() : TForm("ProbeForm")
    {
        SetBounds(100, 100, 300, 200);
        panel = CreateDocked<TPanel>(this, "panel", TAlign::Top, 10, 30);
        memo = CreateDocked<TMemo>(this, "memo", TAlign::Client, 10, 10);
        SetKeyPreview(true);
    }
    std::string ClassName() const override { return "TProbeForm"; }
    HWND Editor() const { return Widget(*memo).Editor(); }

    TPanel* panel;
    TMemo* memo;
};

// Hands every message in the queue to the application's dispatch, as its loop does.
void Pump()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
        Application->Impl().Dispatch(message);
}

INPUT KeyInput(WORD key, DWORD flags)
{
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = key;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = flags;
    return input;
}

// Presses `keys` down in order and lets them go in reverse, as fingers do (the modifiers
// first), through the system's input queue to the window that has the focus; then the loop
// takes what they made.
void Press(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    for (WORD key : keys)
        inputs.push_back(KeyInput(key, 0));
    for (auto key = keys.end(); key != keys.begin();)
        inputs.push_back(KeyInput(*--key, KEYEVENTF_KEYUP));
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Pump();
}

// Types lower-case letters, each on its own key.
void Type(std::string_view letters)
{
    for (const char letter : letters)
        Press({static_cast<WORD>(letter - 'a' + 'A')});
}

// Strikes `keys` one after the other, each down and up, all queued before the program takes
// any of them: typed ahead of whatever the first of them makes happen.
void TypeAhead(std::initializer_list<WORD> keys)
{
    std::vector<INPUT> inputs;
    for (WORD key : keys) {
        inputs.push_back(KeyInput(key, 0));
        inputs.push_back(KeyInput(key, KEYEVENTF_KEYUP));
    }
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
    Pump();
}

// A key press as the window system posts it to `window`: the key's scan code and a repeat
// count of one.
void PostKey(HWND window, WORD key)
{
    const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key, MAPVK_VK_TO_VSC)) << 16;
    PostMessageW(window, WM_KEYDOWN, key, scan | 1);
}

// Clicks by the system's own mouse input, at points of a control's client area. Each event
// has a time stamp of its own, a click later than the double-click time after the last, so
// that only DoubleClick makes a double-click, however quickly the test runs.
class TMouse {
public:
    void Click(const TWinControl& control, POINT at, TMouseButton button = TMouseButton::Left)
    {
        m_time += GetDoubleClickTime() + 1;
        Send(control, at, button, {m_time, m_time + 1});
    }
    // Two presses and releases of the left button, as quickly as a user makes them.
    void DoubleClick(const TWinControl& control, POINT at)
    {
        m_time += GetDoubleClickTime() + 1;
        Send(control, at, TMouseButton::Left, {m_time, m_time + 1, m_time + 2, m_time + 3});
    }

private:
    static void Send(const TWinControl& control, POINT at, TMouseButton button,
                     std::initializer_list<DWORD> times)
    {
        ClientToScreen(Widget(control).Handle(), &at);
        SetCursorPos(at.x, at.y);
        const DWORD down = button == TMouseButton::Right ? MOUSEEVENTF_RIGHTDOWN : MOUSEEVENTF_LEFTDOWN;
        const DWORD up = button == TMouseButton::Right ? MOUSEEVENTF_RIGHTUP : MOUSEEVENTF_LEFTUP;
        std::vector<INPUT> inputs;
        bool pressed = false;
        for (const DWORD time : times) {
            INPUT input{};
            input.type = INPUT_MOUSE;
            input.mi.dwFlags = pressed ? up : down;
            input.mi.time = time;
            inputs.push_back(input);
            pressed = !pressed;
        }
        SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
        Pump();
    }

    DWORD m_time = GetTickCount();
};

// The key presses that reach an EDIT, seen on their way into it.
class TEditKeys {
public:
    explicit TEditKeys(HWND edit) : m_edit(edit)
    {
        s_current = this;
        m_next = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&TEditKeys::Procedure)));
    }
    ~TEditKeys()
    {
        SetWindowLongPtrW(m_edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_next));
        s_current = nullptr;
    }
    TEditKeys(const TEditKeys&) = delete;
    TEditKeys& operator=(const TEditKeys&) = delete;

    std::vector<WPARAM> Pressed;

private:
    static LRESULT CALLBACK Procedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_KEYDOWN)
            s_current->Pressed.push_back(wParam);
        return CallWindowProcW(s_current->m_next, hwnd, message, wParam, lParam);
    }

    static inline TEditKeys* s_current = nullptr;
    HWND m_edit;
    WNDPROC m_next = nullptr;
};

class WindowsKeyPreview : public ::testing::Test {
protected:
    void SetUp() override
    {
        form.Show();
        form.memo->SetFocus();
        Pump();
        ASSERT_EQ(GetForegroundWindow(), Widget(form).Handle()) << "the keys typed would go elsewhere";
        ASSERT_EQ(GetFocus(), form.Editor());
    }
    std::string Text() const { return form.memo->Lines().Text(); }

    TProbeForm form;
};

TEST_F(WindowsKeyPreview, TheFormSeesEachKeyBeforeTheEditAndTheEditStillGetsIt)
{
    std::string before; // the text when the form saw the last key
    form.OnKeyDown = [&](TObject*, uint16_t&, TShiftState) { before = Text(); };
    Type("ab");
    EXPECT_EQ(before, "a\r\n");
    EXPECT_EQ(Text(), "ab\r\n");
}

TEST_F(WindowsKeyPreview, TheFormSeesTheKeyWithItsModifiersAndNeverALoneModifier)
{
    struct TSeen {
        uint16_t Key;
        unsigned Shift;
        bool operator==(const TSeen&) const = default;
    };
    struct TCase {
        const char* Name;
        std::initializer_list<WORD> Keys;
        TSeen Seen;
    };
    const TCase cases[] = {
        {"a letter", {'A'}, {'A', 0}},
        {"Shift and a letter", {VK_SHIFT, 'A'}, {'A', TShiftState::Shift}},
        {"Ctrl and a letter", {VK_CONTROL, 'N'}, {'N', TShiftState::Ctrl}},
        {"Ctrl, Shift and a letter",
         {VK_CONTROL, VK_SHIFT, 'P'},
         {'P', TShiftState::Ctrl | TShiftState::Shift}},
        {"a function key", {VK_F3}, {VK_F3, 0}},
        {"Esc", {VK_ESCAPE}, {VK_ESCAPE, 0}},
    };
    std::vector<TSeen> seen;
    form.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState shift) {
        seen.push_back({key, shift.Flags()});
    };
    for (const TCase& c : cases) {
        seen.clear();
        Press(c.Keys);
        EXPECT_EQ(seen, std::vector<TSeen>{c.Seen}) << c.Name;
    }
}

TEST_F(WindowsKeyPreview, AKeyTheFormTakesNeverReachesTheEdit)
{
    form.OnKeyDown = [](TObject*, uint16_t& key, TShiftState) {
        if (key == 'X')
            key = 0;
    };
    const TEditKeys edit(form.Editor());
    Type("axb");
    EXPECT_EQ(Text(), "ab\r\n");
    EXPECT_EQ(edit.Pressed, (std::vector<WPARAM>{'A', 'B'}));
}

// A key of an input method's composition is the input method's: it passes the form by, even
// one that takes every key, and goes on to the EDIT as it came.
TEST_F(WindowsKeyPreview, AKeyOfTheInputMethodPassesTheFormBy)
{
    std::vector<uint16_t> seen;
    form.OnKeyDown = [&](TObject*, uint16_t& key, TShiftState) {
        seen.push_back(key);
        key = 0;
    };
    const TEditKeys edit(form.Editor());
    PostKey(form.Editor(), VK_PROCESSKEY);
    PostKey(form.Editor(), 'A');
    Pump();
    EXPECT_EQ(seen, std::vector<uint16_t>{'A'});
    EXPECT_EQ(edit.Pressed, std::vector<WPARAM>{VK_PROCESSKEY});
}

// Every message box the thread opens while this exists, as the user sees it. `whileUp` runs
// as each box comes up (what it sends the box is handled by the box); once the box has
// handled all that, it is closed with OK, if it is still there, and `then` runs: what that
// posts is handled after the box has gone.
class TBoxWatch {
public:
    struct TBox {
        std::string Title;
        std::string Text;
        bool ErrorIcon = false;
        HWND Owner = nullptr;
        bool UpUntilClosed = false; // nothing sent to it while it was up took it away
    };

    explicit TBoxWatch(std::function<void()> then, std::function<void(HWND box)> whileUp = {})
        : m_then(std::move(then)), m_whileUp(std::move(whileUp))
    {
        s_current = this;
        m_hook = SetWindowsHookExW(WH_CBT, &TBoxWatch::Hook, nullptr, GetCurrentThreadId());
    }
    ~TBoxWatch()
    {
        UnhookWindowsHookEx(m_hook);
        s_current = nullptr;
    }
    TBoxWatch(const TBoxWatch&) = delete;
    TBoxWatch& operator=(const TBoxWatch&) = delete;

    std::vector<TBox> Boxes;

private:
    static std::string TextOf(HWND window)
    {
        std::wstring text(static_cast<size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
        text.resize(static_cast<size_t>(GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
        return FromWide(text);
    }
    static BOOL CALLBACK Part(HWND child, LPARAM data)
    {
        auto& box = *reinterpret_cast<TBox*>(data);
        wchar_t name[16];
        if (!GetClassNameW(child, name, 16) || std::wstring_view(name) != L"Static")
            return TRUE;
        if (GetWindowLongPtrW(child, GWL_STYLE) & SS_ICON)
            box.ErrorIcon = reinterpret_cast<HICON>(SendMessageW(child, STM_GETICON, 0, 0)) ==
                            LoadIconA(nullptr, IDI_ERROR);
        else if (GetWindowTextLengthW(child) > 0)
            box.Text = TextOf(child);
        return TRUE;
    }
    static LRESULT CALLBACK Hook(int code, WPARAM wParam, LPARAM lParam)
    {
        const auto window = reinterpret_cast<HWND>(wParam);
        wchar_t name[16];
        if (code == HCBT_ACTIVATE && s_current && GetClassNameW(window, name, 16) &&
            std::wstring_view(name) == L"#32770" &&
            std::find(s_current->m_seen.begin(), s_current->m_seen.end(), window) ==
                s_current->m_seen.end()) {
            s_current->m_seen.push_back(window);
            TBox box;
            box.Title = TextOf(window);
            box.Owner = GetWindow(window, GW_OWNER);
            EnumChildWindows(window, &TBoxWatch::Part, reinterpret_cast<LPARAM>(&box));
            s_current->Boxes.push_back(box);
            if (s_current->m_whileUp)
                s_current->m_whileUp(window);
            // A timer comes once nothing else is waiting: the box has handled what was sent.
            s_current->m_up = window;
            SetTimer(nullptr, 0, USER_TIMER_MINIMUM, &TBoxWatch::Close);
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static void CALLBACK Close(HWND, UINT, UINT_PTR id, DWORD)
    {
        KillTimer(nullptr, id);
        if (!s_current)
            return;
        const HWND box = s_current->m_up;
        s_current->Boxes.back().UpUntilClosed = IsWindow(box) && IsWindowVisible(box);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
        if (s_current->m_then)
            s_current->m_then();
    }

    static inline TBoxWatch* s_current = nullptr;
    HHOOK m_hook = nullptr;
    std::function<void()> m_then;
    std::function<void(HWND box)> m_whileUp;
    std::vector<HWND> m_seen;
    HWND m_up = nullptr; // the box last come up
};

// Runs the application's loop with a probe form as its main form, from its showing until
// it closes, and frees the form after it.
class WindowsErrorBox : public ::testing::Test {
protected:
    ~WindowsErrorBox() override { Application->DestroyForms(); }

    // The loop, for at most a few seconds: a form that nothing closes closes then.
    void Run()
    {
        constexpr UINT LongestRunMs = 5000;
        const UINT_PTR timer = SetTimer(nullptr, 0, LongestRunMs, [](HWND, UINT, UINT_PTR, DWORD) {
            if (TForm* main = Application->MainForm())
                main->Close();
        });
        form->memo->SetFocus();
        Application->Run();
        KillTimer(nullptr, timer);
    }

    TProbeForm* form = nullptr; // the application's
};

TEST_F(WindowsErrorBox, AFailingHandlerShowsTheErrorBoxAndTheLoopGoesOn)
{
    struct TCase {
        const char* Name;
        std::function<void(TProbeForm&, TTimer&)> Arm; // makes the next event fail
        const char* Box;
    };
    const TCase cases[] = {
        {"a key",
         [](TProbeForm& probe, TTimer&) {
             probe.OnKeyDown = [](TObject*, uint16_t& key, TShiftState) {
                 if (key == 'X')
                     throw Exception("key failed");
             };
             PostKey(probe.Editor(), 'X');
         },
         "key failed."},
        {"a click",
         [](TProbeForm& probe, TTimer&) {
             probe.panel->OnClick = [](TObject*) { throw Exception("click failed."); };
             const HWND panel = Widget(*probe.panel).Handle();
             PostMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
             PostMessageW(panel, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
         },
         "click failed."},
        {"a timer",
         [](TProbeForm&, TTimer& timer) {
             timer.OnTimer = [](TObject*) { throw Exception("timer failed"); };
             timer.Restart();
         },
         "timer failed."},
        {"no standard exception",
         [](TProbeForm& probe, TTimer&) {
             probe.panel->OnClick = [](TObject*) { throw 42; };
             const HWND panel = Widget(*probe.panel).Handle();
             PostMessageW(panel, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(2, 2));
             PostMessageW(panel, WM_LBUTTONUP, 0, MAKELPARAM(2, 2));
         },
         "unknown error."},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Application->DestroyForms();
        Application->CreateForm(form);
        TTimer timer(1, 1);
        c.Arm(*form, timer);
        // Once the box has gone: a key typed into the memo, then the end of the run.
        TBoxWatch watch([this] {
            PostKey(form->Editor(), 'B');
            PostMessageW(Widget(*form).Handle(), WM_CLOSE, 0, 0);
        });
        Run();
        ASSERT_EQ(watch.Boxes.size(), 1u);
        const TBoxWatch::TBox& box = watch.Boxes[0];
        EXPECT_EQ(box.Title, "テンプレート");
        EXPECT_EQ(box.Text, c.Box);
        EXPECT_TRUE(box.ErrorIcon);
        EXPECT_TRUE(box.UpUntilClosed);
        EXPECT_EQ(box.Owner, Widget(*form).Handle()) << "the box is the main form's";
        EXPECT_EQ(form->memo->Lines().Text(), "b\r\n") << "the key after the box, and no other";
    }
}

// A key held down a moment too long: its repeats reach the error box that its press brought
// up, and must not dismiss it unread.
TEST_F(WindowsErrorBox, AHeldKeysRepeatsNeverDismissTheBox)
{
    Application->CreateForm(form);
    form->OnKeyDown = [](TObject*, uint16_t& key, TShiftState) {
        if (key == VK_ESCAPE)
            throw Exception("esc failed");
    };
    PostKey(form->Editor(), VK_ESCAPE);
    bool held = false;
    TBoxWatch watch(
        [this] {
            PostKey(form->Editor(), 'B');
            PostMessageW(Widget(*form).Handle(), WM_CLOSE, 0, 0);
        },
        [&held](HWND box) {
            if (std::exchange(held, true))
                return;
            // The keyboard repeats the key that is still down: each press says it was down
            // before. Posted, since injected ones can lose that: Wine takes the X server's
            // word that no key is down whenever one of its windows gets the focus.
            constexpr LPARAM WasDown = LPARAM{1} << 30;
            const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(VK_ESCAPE, MAPVK_VK_TO_VSC)) << 16;
            for (int repeat = 0; repeat < 3; ++repeat)
                PostMessageW(box, WM_KEYDOWN, VK_ESCAPE, WasDown | scan | 1);
        });
    Run();
    ASSERT_FALSE(watch.Boxes.empty());
    EXPECT_EQ(watch.Boxes[0].Text, "esc failed.");
    EXPECT_TRUE(watch.Boxes[0].UpUntilClosed) << "the held key dismissed the box";
    EXPECT_EQ(watch.Boxes.size(), 1u);
    EXPECT_EQ(form->memo->Lines().Text(), "b\r\n");
}

// The main window, the application's main form, on page and settings files of its own,
// created, shown and destroyed by the application object; error boxes are collected instead
// of shown.
class WindowsMainForm : public ::testing::Test {
protected:
    void TearDown() override { Destroy(); }

    TMainForm& Open()
    {
        Application->CreateForm(form);
        MainForm = form;
        form->Show();
        Pump();
        EXPECT_EQ(GetForegroundWindow(), Widget(*form).Handle()) << "the keys typed would go elsewhere";
        EXPECT_EQ(GetFocus(), Widget(*form->memBody).Editor());
        return *form;
    }
    void Destroy()
    {
        if (!form)
            return;
        Application->DestroyForms();
        form = nullptr;
        MainForm = nullptr;
        FindForm = nullptr;
        Pump(); // the end of the run that closing the main form asks for
    }
    std::string Text() const { return form->memBody->Lines().Text(); }
    std::string Label() const { return form->lblPage->Caption(); }
    TByteRange Selection() const { return form->memBody->SelectionBytes(); }
    // Where `name`, a window of the form's, lies in the form's client area.
    RECT Placed(std::string_view name) const
    {
        const TNativeWidget* widget = Named(Widget(*form), name);
        if (!widget)
            return {};
        RECT placed;
        GetWindowRect(widget->Handle(), &placed);
        MapWindowPoints(nullptr, Widget(*form).Handle(), reinterpret_cast<POINT*>(&placed), 2);
        return placed;
    }
    static const TNativeWidget* Named(const TNativeWidget& widget, std::string_view name)
    {
        if (widget.Name() == name)
            return &widget;
        for (const TNativeWidget* child : widget.Children())
            if (const TNativeWidget* found = Named(*child, name))
                return found;
        return nullptr;
    }

    TTempDir dir;
    TMainForm* form = nullptr;
    TMouse mouse;
    std::vector<std::string> errors;
    TAppFileBaseScope fileBase{dir.File("pagememo")};
    TErrorSinkScope errorSink{[this](const std::string& text) { errors.push_back(text); }};
};

// The keys of the main window act by their virtual keys, whatever the layout makes of them,
// and none of the keys it takes leaves a character in the page.
TEST_F(WindowsMainForm, OnlyCtrlStepsAndTheKeysItTakesLeaveNothingInThePage)
{
    struct TCase {
        const char* Name;
        std::initializer_list<WORD> Before;
        std::initializer_list<WORD> Keys;
        const char* Label;
        const char* Text;
    };
    const TCase cases[] = {
        {"Ctrl+N", {}, {VK_CONTROL, 'N'}, "- 2 -", ""},
        {"Ctrl+Shift+N", {}, {VK_CONTROL, VK_SHIFT, 'N'}, "- 2 -", ""},
        {"N", {}, {'N'}, "- 1 -", "n\r\n"},
        {"P", {}, {'P'}, "- 1 -", "p\r\n"},
        {"Ctrl+P on the first page", {}, {VK_CONTROL, 'P'}, "- 1 -", ""},
        {"Ctrl+Shift+P after Ctrl+N", {VK_CONTROL, 'N'}, {VK_CONTROL, VK_SHIFT, 'P'}, "- 1 -", ""},
        {"Ctrl+A over a letter", {'Q'}, {VK_CONTROL, 'A'}, "- 1 -", "q\r\n"},
        {"Tab", {}, {VK_TAB}, "- 1 -", ""},
        {"Shift+Tab", {}, {VK_SHIFT, VK_TAB}, "- 1 -", ""},
        {"Ctrl+Tab", {}, {VK_CONTROL, VK_TAB}, "- 1 -", ""},
        {"Ctrl+Shift+Tab", {}, {VK_CONTROL, VK_SHIFT, VK_TAB}, "- 1 -", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Open();
        if (c.Before.size() > 0)
            Press(c.Before);
        Press(c.Keys);
        EXPECT_EQ(Label(), c.Label);
        EXPECT_EQ(Text(), c.Text);
        EXPECT_EQ(GetFocus(), Widget(*form->memBody).Editor()) << "the keys after it still go into the page";
        Destroy();
        std::remove(dir.File("pagememo.dat").c_str());
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(WindowsMainForm, EachPageKeepsItsTextAndCaretAcrossFlips)
{
    Open();
    Type("first");
    Press({VK_SHIFT, VK_LEFT});
    Press({VK_SHIFT, VK_LEFT});
    Press({VK_CONTROL, 'N'});
    EXPECT_EQ(Label(), "- 2 -");
    EXPECT_EQ(Text(), "");
    Type("second");
    Press({VK_LEFT});
    Press({VK_LEFT});
    Press({VK_CONTROL, 'P'});
    EXPECT_EQ(Label(), "- 1 -");
    EXPECT_EQ(Text(), "first\r\n");
    EXPECT_EQ(Selection().Start, 3u);
    EXPECT_EQ(Selection().End, 5u);
    Press({VK_CONTROL, 'N'});
    EXPECT_EQ(Label(), "- 2 -");
    EXPECT_EQ(Text(), "second\r\n");
    EXPECT_EQ(Selection().Start, 4u);
    EXPECT_EQ(Selection().End, 4u);
    Type("x"); // at the caret the page came back with
    Press({VK_CONTROL, 'P'});
    Type("y"); // over the selection
    Destroy();
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), "firy\r\n\x01\r\nsecoxnd\r\n\x01\r\n");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// A long page left and come back to shows the same lines, with the same selection.
TEST_F(WindowsMainForm, ALongPageComesBackScrolledAsItWasLeft)
{
    std::string first;
    for (int i = 0; i < 300; ++i)
        first += "line " + std::to_string(i) + "\r\n";
    WriteBytes(dir.File("pagememo.dat"), first + "\x01\r\ntwo\r\n\x01\r\n");
    Open();
    const HWND edit = Widget(*form->memBody).Editor();
    const size_t lineStart = first.find("line 150");
    form->memBody->SelectBytes(lineStart, lineStart + 4);
    SendMessageW(edit, EM_LINESCROLL, 0, 140 - SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0));
    const LRESULT scrolled = SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0);
    ASSERT_GT(scrolled, 0);
    Press({VK_CONTROL, 'N'});
    EXPECT_EQ(Text(), "two\r\n");
    Press({VK_CONTROL, 'P'});
    EXPECT_EQ(SendMessageW(edit, EM_GETFIRSTVISIBLELINE, 0, 0), scrolled);
    EXPECT_EQ(Selection().Start, lineStart);
    EXPECT_EQ(Selection().End, lineStart + 4);
    EXPECT_EQ(form->memBody->SelectedText(), "line");
}

// Esc, and the system's own close (Alt+F4, as the task bar's close would send it), close the
// window; the close writes the pages as typed, and no key of it goes into the page.
TEST_F(WindowsMainForm, EscAndTheSystemsCloseCloseTheWindowAndWriteThePagesAsTyped)
{
    struct TCase {
        const char* Name;
        std::initializer_list<WORD> Keys;
    };
    const TCase cases[] = {{"Esc", {VK_ESCAPE}}, {"Alt+F4", {VK_MENU, VK_F4}}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        Open();
        Type("kept");
        Press(c.Keys);
        EXPECT_FALSE(form->Visible());
        EXPECT_EQ(Text(), "kept\r\n");
        EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), "kept\r\n\x01\r\n");
        Destroy();
        std::remove(dir.File("pagememo.dat").c_str());
    }
    EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(WindowsMainForm, PageIconStepsBackOnItsLeftElevenColumnsWithAnyButton)
{
    Open();
    mouse.Click(*form->imgPage, {11, 5});
    EXPECT_EQ(Label(), "- 2 -");
    mouse.Click(*form->imgPage, {10, 5});
    EXPECT_EQ(Label(), "- 1 -");
    mouse.Click(*form->imgPage, {23, 20}, TMouseButton::Right);
    EXPECT_EQ(Label(), "- 2 -");
    mouse.DoubleClick(*form->imgPage, {15, 5}); // each press a step
    EXPECT_EQ(Label(), "- 4 -");
    EXPECT_EQ(MemoList->PageCount(), 4);
}

TEST_F(WindowsMainForm, ShadeRollsUpToTheTitleAndDownTo300AndTheCloseBoxTakesADoubleClick)
{
    Open();
    for (const int expected : {22, 300, 22, 300}) {
        mouse.Click(*form->imgShade, {8, 8});
        EXPECT_EQ(form->Height(), expected);
        EXPECT_EQ(form->Width(), 251);
    }
    mouse.DoubleClick(*form->imgShade, {8, 8}); // the second press of a double-click is no click
    EXPECT_EQ(form->Height(), 22);
    mouse.Click(*form->imgShade, {8, 8});
    mouse.Click(*form->imgClose, {8, 8});
    EXPECT_TRUE(form->Visible());
    mouse.DoubleClick(*form->imgClose, {8, 8});
    EXPECT_FALSE(form->Visible());
}

TEST_F(WindowsMainForm, EveryPieceLiesWhereTheFrameNeedsItAtAnySize)
{
    Open();
    for (const SIZE size : {SIZE{251, 300}, SIZE{400, 517}}) {
        form->SetBounds(form->Left(), form->Top(), size.cx, size.cy);
        const int W = size.cx, H = size.cy;
        const auto at = [](int v, int extent) { return v < 0 ? extent + v : v; };
        for (const TFramePiece& p : FramePieces) {
            const RECT placed = Placed(p.Name);
            const RECT expected{at(p.X0, W), at(p.Y0, H), at(p.X1, W) + 1, at(p.Y1, H) + 1};
            EXPECT_TRUE(EqualRect(&placed, &expected))
                << p.Name << " at " << W << "x" << H << ": " << placed.left << "," << placed.top << " - "
                << placed.right << "," << placed.bottom;
        }
    }
}

// The geometry as stored, or brought into range: a window that fits the screen shows whole
// (moved, never resized), and one that shows whole stays exactly where it was.
TEST_F(WindowsMainForm, StoredGeometryIsRestoredAndBroughtWhollyOntoTheScreen)
{
    RECT work;
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    struct TCase {
        const char* Name;
        std::string Settings;
        RECT Expected; // left, top, width, height
    };
    const TCase cases[] = {
        {"as stored", "[TMainForm]\r\nTop=40\r\nLeft=30\r\nWidth=300\r\nHeight=200\r\n", {30, 40, 300, 200}},
        {"hex, a unit, too narrow and the left edge off the screen",
         "[tmainform]\r\nTop=0x64\r\nLeft=-20\r\nWidth=200\r\nHeight=346px\r\n",
         {work.left, 100, 250, 300}},
        {"the footer below the screen",
         "[TMainForm]\r\nTop=" + std::to_string(work.bottom - 100) + "\r\nLeft=30\r\nHeight=300\r\n",
         {30, work.bottom - 300, 251, 300}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        WriteBytes(dir.File("pagememo.ini"), c.Settings);
        Open();
        EXPECT_EQ(form->Left(), c.Expected.left);
        EXPECT_EQ(form->Top(), c.Expected.top);
        EXPECT_EQ(form->Width(), c.Expected.right);
        EXPECT_EQ(form->Height(), c.Expected.bottom);
        Destroy();
    }
}

// Alt+Space pops the window menu up at the window's corner and goes no further; an item
// chosen from it with the keys carries out its command, and the keys go back to the page.
TEST_F(WindowsMainForm, AltSpacePopsTheWindowMenuUpAndItsItemsCarryOutTheirCommands)
{
    std::vector<std::string> opened;
    const TShellOpenerScope opener{[&](const std::string& target, const std::string&) {
        opened.push_back(target);
        return true;
    }};
    Open();
    Type("a");
    // The menu runs a loop of its own: a timer in it looks at the menu and chooses its last
    // item, the folder that holds the executable.
    static RECT shownAt;
    shownAt = {};
    const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, [](HWND, UINT, UINT_PTR id, DWORD) {
        const HWND menu = FindWindowW(L"#32768", nullptr);
        if (!menu || !IsWindowVisible(menu))
            return;
        KillTimer(nullptr, id);
        GetWindowRect(menu, &shownAt);
        INPUT keys[] = {KeyInput(VK_END, 0), KeyInput(VK_END, KEYEVENTF_KEYUP), KeyInput(VK_RETURN, 0),
                        KeyInput(VK_RETURN, KEYEVENTF_KEYUP)};
        SendInput(4, keys, sizeof(INPUT));
    });
    Press({VK_MENU, VK_SPACE});
    KillTimer(nullptr, timer);
    EXPECT_EQ(shownAt.left, form->Left());
    EXPECT_EQ(shownAt.top, form->Top());
    EXPECT_EQ(opened, std::vector<std::string>{ExtractFilePath(ApplicationExeName())});
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(GetFocus(), Widget(*form->memBody).Editor());
    Type("b");
    EXPECT_EQ(Text(), "ab\r\n") << "no space typed, and the keys after the menu in the page";
}

// The about image shows the about box modally over the main window; once Esc has closed it,
// the keys go into the page again.
TEST_F(WindowsMainForm, TheAboutImageShowsTheBoxModallyAndTheKeysComeBackToThePage)
{
    TAboutBox about;
    about.DoCreate();
    AboutBox = &about;
    Open();
    Type("a");
    struct TSeen {
        TAboutBox* Box;
        HWND Main;
        bool Modal = false;
        bool MainDisabled = false;
    };
    static TSeen seen;
    seen = {&about, Widget(*form).Handle()};
    // The box runs a loop of its own: a timer in it looks at the box and presses Esc.
    const UINT_PTR timer = SetTimer(nullptr, 0, USER_TIMER_MINIMUM, [](HWND, UINT, UINT_PTR id, DWORD) {
        if (!seen.Box->Visible())
            return;
        KillTimer(nullptr, id);
        seen.Modal = Widget(*seen.Box).Modal();
        seen.MainDisabled = !IsWindowEnabled(seen.Main);
        INPUT keys[] = {KeyInput(VK_ESCAPE, 0), KeyInput(VK_ESCAPE, KEYEVENTF_KEYUP)};
        SendInput(2, keys, sizeof(INPUT));
    });
    mouse.Click(*form->imgAbout, {5, 5});
    KillTimer(nullptr, timer);
    AboutBox = nullptr;
    EXPECT_TRUE(seen.Modal);
    EXPECT_TRUE(seen.MainDisabled);
    EXPECT_FALSE(about.Visible());
    EXPECT_TRUE(IsWindowEnabled(Widget(*form).Handle()));
    EXPECT_EQ(GetForegroundWindow(), Widget(*form).Handle());
    EXPECT_EQ(GetFocus(), Widget(*form->memBody).Editor());
    Type("b");
    EXPECT_EQ(Text(), "ab\r\n");
    Destroy();
    about.DoDestroy();
}

// Three pages; "needle" only on page 3 (twice) and, in full-width capitals, on page 1.
const std::string FindPages = "first page\r\nＮＥＥＤＬＥ\r\n\x01\r\nsecond page\r\n\x01\r\n"
                              "third\r\nthe needle and\r\nneedle\r\n\x01\r\n";

// The find box over the main window, through the keys: it opens with the selection, finds
// from its field, leaves the main window free, and Esc closes it alone.
TEST_F(WindowsMainForm, TheFindBoxFindsFromTheKeysAndEscClosesItAlone)
{
    WriteBytes(dir.File("pagememo.dat"), FindPages);
    Open();
    TFindForm* box = nullptr;
    Application->CreateForm(box); // as Ctrl+F makes it
    FindForm = box;
    const auto field = [box] { return Widget(*box->edtFind).Inner(); };
    const auto fieldSelection = [&] {
        DWORD start = 0, end = 0;
        SendMessageW(field(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return std::pair<DWORD, DWORD>(start, end);
    };
    form->memBody->SelectBytes(6, 10);
    Press({VK_CONTROL, 'F'});
    ASSERT_TRUE(box->Visible());
    EXPECT_EQ(box->Word(), "page");
    EXPECT_EQ(GetFocus(), field());
    EXPECT_EQ(fieldSelection(), (std::pair<DWORD, DWORD>(0, 4)));
    EXPECT_TRUE(IsWindowEnabled(Widget(*form).Handle())) << "the box leaves the main window free";

    Type("needle");
    EXPECT_EQ(box->Word(), "needle");
    box->chkCase->SetChecked(true); // the full-width capitals on page 1 no longer match
    Press({VK_RETURN});
    EXPECT_EQ(Label(), "- 3 -");
    EXPECT_EQ(Selection().Start, 11u);
    EXPECT_EQ(Selection().End, 17u);
    Press({VK_F3});
    EXPECT_EQ(Selection().Start, 23u);
    Press({VK_SHIFT, VK_RETURN});
    EXPECT_EQ(Selection().Start, 11u);

    Press({VK_ESCAPE});
    EXPECT_FALSE(box->Visible());
    EXPECT_TRUE(form->Visible());
    EXPECT_EQ(GetForegroundWindow(), Widget(*form).Handle());
    EXPECT_EQ(GetFocus(), Widget(*form->memBody).Editor()) << "the keys go back to the page";
    Press({VK_F3}); // the main window's keys keep their meaning
    EXPECT_EQ(Selection().Start, 23u);
    Press({VK_CONTROL, 'N'});
    EXPECT_EQ(Label(), "- 4 -");
    EXPECT_TRUE(errors.empty()) << errors.front();
}

// Keys typed right after Esc, before the box has gone, go where the focus goes: a letter
// replaces the match in the page, and the box keeps its word.
TEST_F(WindowsMainForm, KeysTypedAheadOfTheFindBoxsClosingGoToThePage)
{
    WriteBytes(dir.File("pagememo.dat"), FindPages);
    Open();
    TFindForm* box = nullptr;
    Application->CreateForm(box);
    FindForm = box;
    Press({VK_CONTROL, 'F'});
    Type("needle");
    box->chkCase->SetChecked(true);
    Press({VK_RETURN});
    ASSERT_EQ(Label(), "- 3 -");
    TypeAhead({VK_ESCAPE, 'X'});
    EXPECT_FALSE(box->Visible());
    EXPECT_EQ(Text(), "third\r\nthe x and\r\nneedle\r\n");
    EXPECT_EQ(box->Word(), "needle");
}

// An about box, shown as the main window's about image shows it, with a shell opener that
// only takes notes.
class WindowsAboutBox : public ::testing::Test {
protected:
    WindowsAboutBox() { box.DoCreate(); }
    ~WindowsAboutBox() override { box.DoDestroy(); }

    TAboutBox box;
    std::vector<std::string> opened;
    TShellOpenerScope opener{[this](const std::string& target, const std::string&) {
        opened.push_back(target);
        return true;
    }};
};

TEST_F(WindowsAboutBox, TheLayoutPlacesEveryComponent)
{
    box.Show();
    EXPECT_EQ(box.Width(), 305);
    EXPECT_EQ(box.Height(), 226);
    EXPECT_EQ(box.Caption(), "バージョン情報");
    EXPECT_TRUE(GetWindowLongPtrW(Widget(box).Handle(), GWL_EXSTYLE) & WS_EX_TOPMOST);
    struct TCase {
        const char* Name;
        TWinControl* Control;
        RECT Bounds; // left, top, width, height in the parent
    };
    const TCase cases[] = {
        {"Panel1", box.Panel1, {0, 0, 305, 49}},  {"ImgExe", box.ImgExe, {16, 8, 33, 33}},
        {"Label1", box.Label1, {0, 49, 305, 20}}, {"Label2", box.Label2, {0, 69, 305, 20}},
        {"LblURL", box.LblURL, {0, 89, 305, 39}}, {"Panel2", box.Panel2, {0, 128, 305, 98}},
        {"Memo1", box.Memo1, {5, 5, 295, 88}},
    };
    for (const TCase& c : cases) {
        const TWinControl& control = *c.Control;
        EXPECT_EQ(control.Left(), c.Bounds.left) << c.Name;
        EXPECT_EQ(control.Top(), c.Bounds.top) << c.Name;
        EXPECT_EQ(control.Width(), c.Bounds.right) << c.Name;
        EXPECT_EQ(control.Height(), c.Bounds.bottom) << c.Name;
    }
    EXPECT_EQ(box.LblCopy->Left(), 72);
    EXPECT_EQ(box.LblCopy->Top(), 16);
    EXPECT_EQ(box.LblCopy->Caption(), "WindowsFormTest");
    const auto editStyle = GetWindowLongPtrW(Widget(*box.Memo1).Editor(), GWL_STYLE);
    EXPECT_TRUE(editStyle & ES_READONLY);
    EXPECT_TRUE(editStyle & ES_CENTER);
    EXPECT_FALSE(editStyle & WS_VSCROLL);
    box.Close();
}

TEST_F(WindowsAboutBox, EscClosesTheModalBoxFromTheReadOnlyMemo)
{
    const std::string note = box.Memo1->Lines().Text();
    bool shownModally = false;
    // Runs in the modal loop, once it has begun.
    Application->Impl().Post([&] {
        shownModally = box.Visible() && Widget(box).Modal();
        EXPECT_EQ(GetFocus(), Widget(*box.Memo1).Editor());
        Type("x");
        Press({VK_TAB});
        Press({VK_RETURN});
        EXPECT_TRUE(box.Visible()) << "only Esc closes";
        Press({VK_ESCAPE});
        if (box.Visible()) {
            ADD_FAILURE() << "Esc left the box open";
            box.Close();
        }
    });
    box.ShowModal();
    EXPECT_TRUE(shownModally);
    EXPECT_FALSE(box.Visible());
    EXPECT_EQ(box.Memo1->Lines().Text(), note);
}

// The close button of the box's frame, as the window system sends it, ends the modal run too.
TEST_F(WindowsAboutBox, TheFramesCloseButtonEndsTheModalBox)
{
    static bool leftOpen;
    leftOpen = false;
    static TAboutBox* open;
    open = &box;
    // A box that the close leaves open is closed later, and the test fails.
    const UINT_PTR timer = SetTimer(nullptr, 0, 3000, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        leftOpen = true;
        open->Close();
    });
    Application->Impl().Post([this] { PostMessageW(Widget(box).Handle(), WM_SYSCOMMAND, SC_CLOSE, 0); });
    box.ShowModal();
    KillTimer(nullptr, timer);
    EXPECT_FALSE(leftOpen);
    EXPECT_FALSE(box.Visible());
}

TEST_F(WindowsAboutBox, TheBoxOpensCentredThenWhereItWasLeftAndAClickOnTheAddressOpensIt)
{
    box.Show();
    RECT frame;
    GetWindowRect(Widget(box).Handle(), &frame);
    MONITORINFO screen{};
    screen.cbSize = sizeof screen;
    GetMonitorInfoW(MonitorFromWindow(Widget(box).Handle(), MONITOR_DEFAULTTOPRIMARY), &screen);
    const RECT& work = screen.rcWork;
    EXPECT_LE(std::abs((frame.left + frame.right) - (work.left + work.right)), 2);
    EXPECT_LE(std::abs((frame.top + frame.bottom) - (work.top + work.bottom)), 2);
    TMouse mouse;
    mouse.Click(*box.LblURL, {box.LblURL->Width() / 2, box.LblURL->Height() / 2});
    EXPECT_EQ(opened, std::vector<std::string>{"https://pagememo.example/"});
    box.Close();
    box.SetPosition({10, 20});
    box.Show();
    EXPECT_EQ(box.Left(), 10);
    EXPECT_EQ(box.Top(), 20);
    box.Close();
}

} // namespace

// The tests share one application object, made before any test runs, as the program has it
// (this main stands in for GoogleTest's).
int main(int argc, char** argv)
{
    ::testing::InitGoogleTest(&argc, argv);
    TApplication app(argc, argv, "pagememo");
    app.SetTitle("テンプレート");
    return RUN_ALL_TESTS();
}
