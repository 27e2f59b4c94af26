// The Win32 half of the GUI layer where the program's text meets the window system: the
// memo's bytes through the EDIT control (the stand-ins of bytes that are not UTF-8, NUL, every
// kind of line break), its selection counted in bytes, Tab kept out of the text, and the
// dock layout of real windows.
#include "TForm.h"
#include "TMemo.h"
#include "TPanel.h"
#include "win32/Widgets.h"

#include <gtest/gtest.h>

#include <imm.h>

#include <algorithm>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

namespace {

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

// The memo's rows as the EDIT lays them out, at its width now.
int Rows(HWND edit)
{
    return static_cast<int>(SendMessageW(edit, EM_GETLINECOUNT, 0, 0));
}

// Whether `text` is `expected`; where they part, when not (the texts are too long to show).
::testing::AssertionResult SameText(const std::string& text, const std::string& expected)
{
    if (text == expected)
        return ::testing::AssertionSuccess();
    const auto parted = std::mismatch(text.begin(), text.end(), expected.begin(), expected.end());
    const auto at = static_cast<size_t>(parted.first - text.begin());
    return ::testing::AssertionFailure()
           << "the text (" << text.size() << " bytes) is not the one expected (" << expected.size()
           << " bytes) from byte " << at << ": \"" << text.substr(at, 20) << "\" for \""
           << expected.substr(at, 20) << "\"";
}

// A memo whose lines wrap at its width.
class WindowsMemoWrap : public WindowsMemo {
protected:
    static constexpr int Wide = 300;
    static constexpr int Narrow = 150;

    /// Whether the memo's rows follow its width: more of them when it is narrower.
    bool Wraps()
    {
        const int wide = Rows(Editor());
        form.SetBounds(0, 0, Narrow, 200);
        const int narrow = Rows(Editor());
        form.SetBounds(0, 0, Wide, 200);
        return narrow > wide;
    }
    /// Types `text` into the memo key by key.
    void Type(std::wstring_view text)
    {
        for (const wchar_t c : text)
            SendMessageW(Editor(), WM_CHAR, c, 1);
    }
    DWORD Caret() const
    {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(Editor(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return end;
    }
    /// Whether the caret is in the memo's client area (EDIT may put it on the right edge).
    bool CaretShown() const
    {
        const LRESULT at = SendMessageW(Editor(), EM_POSFROMCHAR, Caret(), 0);
        RECT client;
        GetClientRect(Editor(), &client);
        const int x = static_cast<short>(LOWORD(at));
        const int y = static_cast<short>(HIWORD(at));
        return at != -1 && x >= 0 && x <= client.right && y >= 0 && y < client.bottom;
    }
};

TEST_F(WindowsMemoWrap, APageWithARunWordWrapCannotTakeScrollsSideways)
{
    std::string words;
    while (words.size() < 2000)
        words += "a few words ";
    struct TWrapCase {
        const char* Name;
        std::string Page;
        bool Wraps;
    };
    const TWrapCase cases[] = {
        {"prose", words + "\r\n", true},
        {"a run just short", std::string(4096, 'f') + "\r\n", true},
        {"a run too long", "x\r\n" + std::string(4097, 'f') + "\r\ny\r\n", false},
        {"long Japanese", std::string(3000, 'a') + "日本" + std::string(3000, 'b'), true},
        {"back to prose", words + "\r\n", true},
    };
    memo->SetFocus();
    for (const TWrapCase& c : cases) {
        memo->Lines().SetText(c.Page);
        EXPECT_EQ(Wraps(), c.Wraps) << c.Name;
        if (!c.Wraps) {
            EXPECT_EQ(Rows(Editor()), memo->Lines().Count() + 1)
                << c.Name << ": one row a line, and the last";
        }
        EXPECT_TRUE(SameText(memo->Lines().Text(), c.Page.ends_with("\r\n") ? c.Page : c.Page + "\r\n"))
            << c.Name;
    }
}

// The wrap follows the keys: a line that grows into such a run scrolls sideways from the key
// that makes it one, and a page that holds none any more wraps again at the next key. The
// text, the caret and the focus go on as typed, and the page stays changed.
TEST_F(WindowsMemoWrap, TypingARunInOrBreakingItSwitchesTheWrap)
{
    SetFocus(Editor());
    ASSERT_EQ(GetFocus(), Editor());
    std::string lines;
    for (int i = 0; i < 40; ++i)
        lines += "line\r\n";
    memo->Lines().SetText(lines + std::string(4095, 'k') + "\r\nlast\r\n");
    const DWORD runStart = 40 * 6;
    memo->SelectBytes(runStart + 4095, runStart + 4095);
    Type(L"k");
    EXPECT_TRUE(Wraps()) << "4096 in a row";
    Type(L"k");
    EXPECT_TRUE(CaretShown());
    EXPECT_FALSE(Wraps()) << "4097 in a row";
    EXPECT_TRUE(SameText(memo->Lines().Text(), lines + std::string(4097, 'k') + "\r\nlast\r\n"));
    EXPECT_EQ(Caret(), runStart + 4097);
    EXPECT_EQ(GetFocus(), Editor());
    EXPECT_TRUE(memo->Lines().Changed());

    SendMessageW(Editor(), EM_SETSEL, runStart + 2000, runStart + 2000);
    Type(L" ");
    EXPECT_FALSE(Wraps()) << "until the next key";
    Type(L"j");
    EXPECT_TRUE(CaretShown());
    EXPECT_TRUE(Wraps());
    EXPECT_TRUE(SameText(memo->Lines().Text(),
                         lines + std::string(2000, 'k') + " j" + std::string(2097, 'k') + "\r\nlast\r\n"));
    EXPECT_EQ(Caret(), runStart + 2002);
    EXPECT_EQ(GetFocus(), Editor());
    SendMessageW(Editor(), WM_UNDO, 0, 0);
    EXPECT_TRUE(SameText(memo->Lines().Text(),
                         lines + std::string(2000, 'k') + " " + std::string(2097, 'k') + "\r\nlast\r\n"))
        << "the key typed as the wrap changed is undone";
}

// The EDIT made anew while its form is not active (a search in another window flips to such a
// page) is the one that gets the focus back when the form is active again.
TEST_F(WindowsMemoWrap, TheFocusComesBackToTheMemoMadeAnewWhileItsFormWasNotActive)
{
    HWND window = Widget(form).Handle();
    SetFocus(Editor());
    SendMessageW(window, WM_ACTIVATE, WA_INACTIVE, 0);
    SetFocus(nullptr); // to the window that is active now
    memo->Lines().SetText(std::string(5000, 'f') + "\r\n");
    ASSERT_FALSE(Wraps());
    SendMessageW(window, WM_ACTIVATE, WA_ACTIVE, 0);
    EXPECT_EQ(GetFocus(), Editor());
}

// Taking out what parts two runs joins them, and the page scrolls sideways once they make one
// too long.
TEST_F(WindowsMemoWrap, JoiningTwoRunsIntoOneTooLongSwitchesTheWrap)
{
    struct TJoinCase {
        const char* Name;
        DWORD Start;
        DWORD End; // the selection before the key
        UINT Message;
        WPARAM Key;
    };
    const DWORD space = 2100;
    const TJoinCase cases[] = {
        {"Backspace", space + 1, space + 1, WM_CHAR, VK_BACK},
        {"Delete", space, space, WM_KEYDOWN, VK_DELETE},
        {"cut", space, space + 1, WM_CUT, 0},
    };
    for (const TJoinCase& c : cases) {
        memo->Lines().SetText(std::string(space, 'a') + " " + std::string(2100, 'b') + "\r\n");
        ASSERT_TRUE(Wraps()) << c.Name;
        SendMessageW(Editor(), EM_SETSEL, c.Start, c.End);
        SendMessageW(Editor(), c.Message, c.Key, 0);
        EXPECT_FALSE(Wraps()) << c.Name;
        EXPECT_TRUE(SameText(memo->Lines().Text(), std::string(space, 'a') + std::string(2100, 'b') + "\r\n"))
            << c.Name;
        EXPECT_EQ(Caret(), space) << c.Name;
    }
}

// A run pasted in is never laid out wrapped on its way in (that would take hours under Wine):
// the memo scrolls sideways before the paste, and the paste can be undone.
TEST_F(WindowsMemoWrap, PastingARunScrollsSidewaysBeforeItGoesIn)
{
    const std::wstring run(400 * 1000, L'p');
    ASSERT_TRUE(OpenClipboard(Widget(form).Handle()));
    EmptyClipboard();
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, (run.size() + 1) * sizeof(wchar_t));
    ASSERT_NE(data, nullptr);
    wcscpy(static_cast<wchar_t*>(GlobalLock(data)), run.c_str());
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
    const std::string pasted(run.size(), 'p');

    struct TPasteCase {
        const char* Name;
        std::function<void()> Paste;
        std::string Typed; // before the paste
    };
    bool pasteOnChange = false;
    memo->OnChange = [&](TObject*) {
        if (std::exchange(pasteOnChange, false))
            SendMessageW(Editor(), WM_PASTE, 0, 0);
    };
    const TPasteCase cases[] = {
        {"Ctrl+V", [&] { SendMessageW(Editor(), WM_CHAR, 0x16, 1); }, ""},
        {"WM_PASTE", [&] { SendMessageW(Editor(), WM_PASTE, 0, 0); }, ""},
        {"replaced by the program",
         [&] { SendMessageW(Editor(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(run.c_str())); }, ""},
        {"pasted while the EDIT handles a key",
         [&] {
             pasteOnChange = true;
             Type(L"-");
             MSG message;
             while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE))
                 DispatchMessageW(&message);
         },
         "-"},
    };
    for (const TPasteCase& c : cases) {
        memo->Lines().SetText("words\r\nto paste in\r\n");
        memo->SelectBytes(10, 10);
        c.Paste();
        EXPECT_FALSE(Wraps()) << c.Name;
        EXPECT_TRUE(SameText(memo->Lines().Text(), "words\r\nto " + c.Typed + pasted + "paste in\r\n"))
            << c.Name;
        EXPECT_EQ(Caret(), 10 + c.Typed.size() + run.size()) << c.Name;
        EXPECT_TRUE(memo->Lines().Changed()) << c.Name;
        SendMessageW(Editor(), WM_UNDO, 0, 0);
        EXPECT_TRUE(SameText(memo->Lines().Text(), "words\r\nto " + c.Typed + "paste in\r\n")) << c.Name;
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
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    EXPECT_EQ(memo->Lines().Text(), "かな\r\n");
    memo->CommitComposition(); // none open: nothing
    EXPECT_EQ(memo->Lines().Text(), "かな\r\n");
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
