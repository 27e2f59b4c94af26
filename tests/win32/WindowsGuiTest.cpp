// The Win32 half of the GUI layer where the program's text meets the window system: the
// memo's bytes through the EDIT control (the stand-ins of bytes that are not UTF-8, NUL, every
// kind of line break), its selection counted in bytes, Tab kept out of the text, and the
// dock layout of real windows.
#include "TApplication.h"
#include "TForm.h"
#include "TMemo.h"
#include "TPanel.h"
#include "win32/ApplicationImpl.h"
#include "win32/TNoticeWindow.h"
#include "win32/Widgets.h"

#include <gtest/gtest.h>

#include <imm.h>

#include <string>
#include <vector>

namespace {

void PumpMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// The messages of the next `ms` milliseconds: what the window manager does in answer to a
// window coming up arrives in that time.
void PumpMessagesFor(DWORD ms)
{
    const ULONGLONG end = GetTickCount64() + ms;
    for (ULONGLONG now = GetTickCount64(); now < end; now = GetTickCount64()) {
        MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(end - now), QS_ALLINPUT);
        PumpMessages();
    }
}

class TTestForm final : public TForm {
public:
    TTestForm() : TForm("TestForm") {}
    std::string ClassName() const override { return "TTestForm"; }
};

class WindowsMemo : public ::testing::Test {
protected:
    WindowsMemo() : memo(new TMemo(&form, "memo"))
    {
        form.SetBounds(0, 0, 300, 200);
        memo->SetAlign(TAlign::Client);
    }
    HWND Editor() const { return Widget(*memo).Editor(); }

    TTestForm form;
    TMemo* memo; // the form's
};

struct TTextCase {
    const char* Name;
    std::string In;
    std::string Out; // Lines().Text() after SetText(In)
};

TEST_F(WindowsMemo, StoredBytesComeBackAsTheyWentInWithEveryLineEndingInCrLf)
{
    using namespace std::string_literals;
    const TTextCase cases[] = {
        {"empty", "", ""},
        {"one line", "abc", "abc\r\n"},
        {"CR LF lines", "a\r\nb\r\n", "a\r\nb\r\n"},
        {"LF and CR", "a\nb\rc", "a\r\nb\r\nc\r\n"},
        {"empty lines kept", "\r\n\r\nx\r\n\r\n", "\r\n\r\nx\r\n\r\n"},
        {"Japanese", "日本語のメモ\r\n", "日本語のメモ\r\n"},
        {"outside the BMP", "\xF0\x9F\x98\x80\r\n", "\xF0\x9F\x98\x80\r\n"},
        {"stray bytes", "\x80\xFF\xC3(\r\n", "\x80\xFF\xC3(\r\n"},
        {"cut sequence at the end", "ok\xE6\x97", "ok\xE6\x97\r\n"},
        {"an encoded surrogate", "\xED\xA0\x80\r\n", "\xED\xA0\x80\r\n"},
        {"NUL", "a\0b\r\n"s, "a\0b\r\n"s},
        {"paragraph separator", "\xE2\x80\xA9\r\n", "\xE2\x80\xA9\r\n"},
    };
    for (const TTextCase& c : cases) {
        memo->Lines().SetText(c.In);
        EXPECT_EQ(memo->Lines().Text(), c.Out) << c.Name;
        EXPECT_FALSE(memo->Lines().Changed()) << c.Name;
    }
}

TEST_F(WindowsMemo, APageWithARunWordWrapCannotTakeScrollsSideways)
{
    const auto wraps = [&] { return (GetWindowLongPtrW(Editor(), GWL_STYLE) & ES_AUTOHSCROLL) == 0; };
    struct TWrapCase {
        const char* Name;
        std::string Page;
        bool Wraps;
    };
    const TWrapCase cases[] = {
        {"prose", "a few words\r\n", true},
        {"a run just short", std::string(4096, 'f') + "\r\n", true},
        {"a run too long", "x\r\n" + std::string(4097, 'f') + "\r\ny\r\n", false},
        {"long Japanese", std::string(3000, 'a') + "日本" + std::string(3000, 'b'), true},
        {"back to prose", "words\r\n", true},
    };
    memo->SetFocus();
    for (const TWrapCase& c : cases) {
        memo->Lines().SetText(c.Page);
        EXPECT_EQ(wraps(), c.Wraps) << c.Name;
        EXPECT_EQ(memo->Lines().Text(), c.Page.ends_with("\r\n") ? c.Page : c.Page + "\r\n") << c.Name;
    }
}

TEST_F(WindowsMemo, StandInsSurviveTypingAroundThem)
{
    memo->Lines().SetText("\x80x\xFF");
    SendMessageW(Editor(), EM_SETSEL, 1, 1);
    SendMessageW(Editor(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"日"));
    EXPECT_EQ(memo->Lines().Text(), "\x80日x\xFF\r\n");
    EXPECT_TRUE(memo->Lines().Changed());
    memo->Lines().MarkUnchanged();
    EXPECT_FALSE(memo->Lines().Changed());
}

TEST_F(WindowsMemo, UndoStopsAtTheTextPutIn)
{
    memo->Lines().SetText("page one");
    SendMessageW(Editor(), EM_SETSEL, 0, -1);
    SendMessageW(Editor(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"typed"));
    memo->SetPage(1);
    memo->Lines().SetText("page two");
    SendMessageW(Editor(), WM_UNDO, 0, 0);
    EXPECT_EQ(memo->Lines().Text(), "page two\r\n");
}

TEST_F(WindowsMemo, LinesAreTheLogicalLines)
{
    memo->Lines().SetText("one\r\ntwo\r\n\r\n");
    ASSERT_EQ(memo->Lines().Count(), 3);
    EXPECT_EQ(memo->Lines().Strings(1), "two");
    EXPECT_EQ(memo->Lines().Strings(2), "");
    memo->Lines().Clear();
    memo->Lines().Add("x");
    memo->Lines().Add("\xFF");
    EXPECT_EQ(memo->Lines().Text(), "x\r\n\xFF\r\n");
}

TEST_F(WindowsMemo, SelectionIsCountedInBytesOfTheText)
{
    // "a" 1, "é" 2, CR LF 2, "日" 3, U+1F600 4, a stray byte 1, "z" 1.
    memo->Lines().SetText("a\xC3\xA9\r\n日\xF0\x9F\x98\x80\xFFz");
    const size_t start = 1 + 2 + 2;
    const size_t end = start + 3 + 4 + 1;
    memo->SelectBytes(start, end);
    const TByteRange selection = memo->SelectionBytes();
    EXPECT_EQ(selection.Start, start);
    EXPECT_EQ(selection.End, end);
    EXPECT_EQ(memo->SelectedText(), "日\xF0\x9F\x98\x80\xFF");
    memo->SelectBytes(0, 5);
    EXPECT_EQ(memo->SelectedText(), "a\xC3\xA9\n") << "a line break is LF in the selected text";
}

TEST_F(WindowsMemo, CommittingTheCompositionPutsItsTextIn)
{
    form.Show();
    memo->SetFocus();
    memo->Lines().SetText("");
    HIMC context = ImmGetContext(Editor());
    ASSERT_NE(context, nullptr);
    ImmSetOpenStatus(context, TRUE);
    const wchar_t composed[] = L"かな";
    ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(composed),
                             sizeof composed - sizeof(wchar_t), nullptr, 0);
    ImmReleaseContext(Editor(), context);
    memo->CommitComposition();
    PumpMessages();
    EXPECT_EQ(memo->Lines().Text(), "かな\r\n");
    memo->CommitComposition(); // none open: nothing
    EXPECT_EQ(memo->Lines().Text(), "かな\r\n");
}

TEST_F(WindowsMemo, EscCancelsAnOpenCompositionAndClosesTheFormOnlyWhenNoneIsOpen)
{
    int argc = 1;
    char name[] = "WindowsGuiTest";
    char* argv[] = {name, nullptr};
    TApplication application(argc, argv, "pagememo");
    // Esc closes the form, as it does the program's own.
    form.SetKeyPreview(true);
    form.OnKeyDown = [this](TObject*, uint16_t& key, TShiftState) {
        if (key == VK::Escape)
            form.Close();
    };
    const auto composing = [this] {
        HIMC context = ImmGetContext(Editor());
        const LONG bytes = ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0);
        ImmReleaseContext(Editor(), context);
        return bytes > 0;
    };
    struct TCase {
        const char* Name;
        const wchar_t* Composition; // open when Esc comes, if any
        bool Closes;
    };
    for (const TCase& c : {TCase{"a composition open", L"かな", false}, TCase{"none open", nullptr, true}}) {
        form.Show();
        memo->SetFocus();
        memo->Lines().SetText("kept");
        if (c.Composition) {
            HIMC context = ImmGetContext(Editor());
            ImmSetOpenStatus(context, TRUE);
            ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(c.Composition),
                                     static_cast<DWORD>(wcslen(c.Composition) * sizeof(wchar_t)), nullptr, 0);
            ImmReleaseContext(Editor(), context);
            ASSERT_TRUE(composing()) << c.Name;
        }
        PostMessageW(Editor(), WM_KEYDOWN, VK_ESCAPE, 0x00010001);
        PostMessageW(Editor(), WM_KEYUP, VK_ESCAPE, 0xC0010001);
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
            application.Impl().Dispatch(message);
        EXPECT_FALSE(composing()) << c.Name;
        EXPECT_EQ(form.Visible(), !c.Closes) << c.Name;
        EXPECT_EQ(memo->Lines().Text(), "kept\r\n") << c.Name << ": the text is as it was";
    }
}

TEST_F(WindowsMemo, TabIsNeverText)
{
    memo->Lines().SetText("ab");
    SendMessageW(Editor(), EM_SETSEL, 1, 1);
    SendMessageW(Editor(), WM_CHAR, L'\t', 0);
    EXPECT_EQ(memo->Lines().Text(), "ab\r\n");
}

TEST_F(WindowsMemo, ReplacingTheTextRunsOnChange)
{
    int changes = 0;
    memo->OnChange = [&](TObject*) { ++changes; };
    memo->Lines().SetText("x");
    EXPECT_EQ(changes, 1);
}

// A notice over a form that has the keys: it must leave them there when it comes up and while
// the mouse closes it.
class WindowsNotice : public ::testing::Test {
protected:
    static constexpr DWORD SettleMs = 300;
    WindowsNotice() : memo(new TMemo(&form, "memo"))
    {
        form.SetBounds(100, 100, 300, 200);
        memo->SetAlign(TAlign::Client);
        form.Show();
        memo->SetFocus();
        PumpMessages();
    }
    HWND Form() const { return Widget(form).Handle(); }
    HWND Editor() const { return Widget(*memo).Editor(); }
    // A press of the left button at `from` and its release at `to`, both on the screen, as the
    // mouse gives them.
    static void Click(POINT from, POINT to)
    {
        SetCursorPos(from.x, from.y);
        INPUT press{};
        press.type = INPUT_MOUSE;
        press.mi.dwFlags = MOUSEEVENTF_LEFTDOWN;
        SendInput(1, &press, sizeof press);
        PumpMessages();
        SetCursorPos(to.x, to.y);
        INPUT release = press;
        release.mi.dwFlags = MOUSEEVENTF_LEFTUP;
        SendInput(1, &release, sizeof release);
        PumpMessages();
    }
    static POINT Centre(HWND window)
    {
        RECT r;
        GetWindowRect(window, &r);
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    TTestForm form;
    TMemo* memo; // the form's
};

TEST_F(WindowsNotice, ComesUpAboveItsOwnerAndLeavesTheKeysWhereTheyAre)
{
    ASSERT_EQ(GetFocus(), Editor());
    TNoticeWindow notice(L"テンプレート", L"ファイルを作成できません.", Form(), nullptr, nullptr);
    PumpMessagesFor(SettleMs);
    ASSERT_TRUE(notice.Open());
    EXPECT_TRUE(IsWindowVisible(notice.Handle()));
    EXPECT_EQ(GetWindow(notice.Handle(), GW_OWNER), Form());
    wchar_t caption[32] = {};
    GetWindowTextW(notice.Handle(), caption, 32);
    EXPECT_STREQ(caption, L"テンプレート");
    EXPECT_EQ(GetActiveWindow(), Form());
    EXPECT_EQ(GetFocus(), Editor());
}

TEST_F(WindowsNotice, AClickOnOkClosesItAndTheKeysStayWithTheForm)
{
    struct TCase {
        const char* Name;
        bool ReleasedOnOk;
    };
    for (const TCase c : {TCase{"released on OK", true}, TCase{"released beside it", false}}) {
        TNoticeWindow notice(L"テンプレート", L"ファイルを作成できません.", Form(), nullptr, nullptr);
        PumpMessages();
        ASSERT_TRUE(notice.Open()) << c.Name;
        const POINT ok = Centre(notice.Button());
        RECT button;
        GetWindowRect(notice.Button(), &button);
        Click(ok, c.ReleasedOnOk ? ok : POINT{button.right + 4, ok.y});
        EXPECT_EQ(notice.Open(), !c.ReleasedOnOk) << c.Name;
        EXPECT_EQ(GetActiveWindow(), Form()) << c.Name;
        EXPECT_EQ(GetFocus(), Editor()) << c.Name;
    }
}

TEST_F(WindowsNotice, TheCloseBoxClosesIt)
{
    TNoticeWindow notice(L"テンプレート", L"ファイルを作成できません.", Form(), nullptr, nullptr);
    SendMessageW(notice.Handle(), WM_SYSCOMMAND, SC_CLOSE, 0);
    PumpMessages();
    EXPECT_FALSE(notice.Open());
    EXPECT_EQ(GetFocus(), Editor());
}

TEST_F(WindowsNotice, IsSizedToItsTextAndAlwaysWhollyOnTheScreen)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(Form(), MONITOR_DEFAULTTONEAREST), &info);
    const RECT& work = info.rcWork;
    // Its owner in a corner, half off the screen.
    form.SetBounds(work.right - 150, work.bottom - 100, 300, 200);
    const auto size = [](HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        return SIZE{r.right - r.left, r.bottom - r.top};
    };
    TNoticeWindow shortNotice(L"テンプレート", L"短い.", Form(), nullptr, nullptr);
    // A path without a break point and a line of Japanese, which has no spaces either.
    const std::wstring path = L"C:\\" + std::wstring(300, L'x') + L"\\pagememo.dat";
    TNoticeWindow longNotice(L"テンプレート",
                             L"ファイル " + path + L" を作成できません.\n" + std::wstring(200, L'頁'), Form(),
                             nullptr, nullptr);
    const SIZE small = size(shortNotice.Handle());
    const SIZE large = size(longNotice.Handle());
    EXPECT_LT(small.cx, large.cx);
    EXPECT_LT(small.cy, large.cy);
    EXPECT_LT(large.cx, (work.right - work.left) * 3 / 4) << "the long lines wrap";
    RECT r;
    GetWindowRect(longNotice.Handle(), &r);
    EXPECT_GE(r.left, work.left);
    EXPECT_GE(r.top, work.top);
    EXPECT_LE(r.right, work.right);
    EXPECT_LE(r.bottom, work.bottom);
}

// The exit never takes a notice away unread: one still open when the run ends goes, and its
// text comes again as the plain error box.
TEST(WindowsApplication, ANoticeStillOpenWhenTheRunEndsIsShownAgain)
{
    struct TCase {
        const char* Name;
        bool ClosedFirst; // by the user, before the end
    };
    for (const TCase c : {TCase{"left open", false}, TCase{"closed first", true}}) {
        int argc = 1;
        char name[] = "WindowsGuiTest";
        char* argv[] = {name, nullptr};
        TApplication application(argc, argv, "pagememo");
        application.SetTitle("テンプレート");
        std::vector<std::string> boxes;
        application.Impl().Post([&] {
            application.ShowNotice("ファイルを作成できません");
            HWND notice = FindWindowW(L"pagememo.Notice", L"テンプレート");
            ASSERT_NE(notice, nullptr) << c.Name;
            if (c.ClosedFirst)
                SendMessageW(notice, WM_SYSCOMMAND, SC_CLOSE, 0);
            application.SetErrorSink([&](const std::string& text) { boxes.push_back(text); });
            application.Terminate();
        });
        application.Run();
        EXPECT_EQ(FindWindowW(L"pagememo.Notice", nullptr), nullptr)
            << c.Name << ": the notice went with the run";
        EXPECT_EQ(boxes, c.ClosedFirst ? std::vector<std::string>{}
                                       : std::vector<std::string>{"ファイルを作成できません."})
            << c.Name;
    }
}

TEST(WindowsDock, ControlsDockInTheClientAreaInTheOrderMade)
{
    TTestForm form;
    form.SetBorderStyle(TBorderStyle::None);
    form.SetBounds(0, 0, 200, 100);
    auto* top = CreateDocked<TPanel>(&form, "top", TAlign::Top, 10, 20);
    auto* left = CreateDocked<TPanel>(&form, "left", TAlign::Left, 30, 10);
    auto* client = CreateDocked<TPanel>(&form, "client", TAlign::Client, 10, 10);
    client->SetBorderWidth(5);
    auto* inner = CreateDocked<TPanel>(client, "inner", TAlign::Client, 1, 1);
    const auto bounds = [](const TWinControl& c) { return TRect{c.Left(), c.Top(), c.Width(), c.Height()}; };
    EXPECT_EQ(bounds(*top), (TRect{0, 0, 200, 20}));
    EXPECT_EQ(bounds(*left), (TRect{0, 20, 30, 80}));
    EXPECT_EQ(bounds(*client), (TRect{30, 20, 170, 80}));
    EXPECT_EQ(bounds(*inner), (TRect{5, 5, 160, 70}));
    form.SetBounds(0, 0, 100, 60);
    EXPECT_EQ(bounds(*client), (TRect{30, 20, 70, 40}));
}

TEST(WindowsForm, AFormStoredOffEveryScreenOpensWithItsTitleOnOne)
{
    TTestForm form;
    form.SetBorderStyle(TBorderStyle::None);
    form.SetSizeBounds({250, 52}, 22);
    form.SetBounds(-20000, 90000, 251, 300);
    form.Show();
    const POINT title{form.Left() + 40, form.Top() + 10};
    EXPECT_NE(MonitorFromPoint(title, MONITOR_DEFAULTTONULL), nullptr) << form.Left() << "," << form.Top();
    form.SetHeight(22);
    EXPECT_EQ(form.Height(), 22) << "rolled up to its title bar";
    form.SetHeight(30);
    EXPECT_EQ(form.Height(), 52) << "otherwise the whole frame shows";
}

} // namespace
