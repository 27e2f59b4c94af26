// The Win32 half of the GUI layer where the program's text meets the window system: the
// memo's bytes through the EDIT control (the stand-ins of bytes that are not UTF-8, NUL, every
// kind of line break), its selection counted in bytes, Tab kept out of the text, the dock
// layout of real windows, the same layout on screens of other densities, files dropped
// from the shell (WM_DROPFILES) onto a base form, and the notices that take no keys.
#include "Base.h"
#include "DropLayoutForm.h"
#include "TApplication.h"
#include "TForm.h"
#include "TImage.h"
#include "TLabel.h"
#include "TMemo.h"
#include "TPanel.h"
#include "TestSupport.h"
#include "win32/ApplicationImpl.h"
#include "win32/DisplayScale.h"
#include "win32/TEditHistory.h"
#include "win32/TMemoLines.h"
#include "win32/TNoticeWindow.h"
#include "win32/Widgets.h"

#include <gtest/gtest.h>

#include <imm.h>
#include <shlobj.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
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

    /// Presses `key` in the EDIT with Ctrl and Shift held as asked, as the message loop hands
    /// it over: the key, then the character it types, if any.
    void Key(WPARAM key, bool ctrl = false, bool shift = false, wchar_t typed = 0)
    {
        BYTE state[256] = {};
        state[VK_CONTROL] = ctrl ? 0x80 : 0;
        state[VK_SHIFT] = shift ? 0x80 : 0;
        SetKeyboardState(state);
        SendMessageW(Editor(), WM_KEYDOWN, key, 1);
        if (typed)
            SendMessageW(Editor(), WM_CHAR, typed, 1);
        BYTE none[256] = {};
        SetKeyboardState(none);
    }
    /// Plays `keys`: a letter or a space is typed; `|` is Enter, `#` Backspace, `~` Delete,
    /// `<` and `>` the arrows, `[` Shift+Left, `^` Ctrl+V and `%` Ctrl+X.
    void Play(const char* keys)
    {
        for (const char* k = keys; *k; ++k) {
            switch (*k) {
            case '|': Key(VK_RETURN, false, false, L'\r'); break;
            case '#': Key(VK_BACK, false, false, L'\b'); break;
            case '~': Key(VK_DELETE); break;
            case '<': Key(VK_LEFT); break;
            case '>': Key(VK_RIGHT); break;
            case '[': Key(VK_LEFT, false, true); break;
            case '^': Key('V', true, false, 0x16); break;
            case '%': Key('X', true, false, 0x18); break;
            default: SendMessageW(Editor(), WM_CHAR, static_cast<WPARAM>(*k), 1); break;
            }
        }
    }
    /// The selection as the EDIT gives it.
    std::pair<DWORD, DWORD> Selection() const
    {
        DWORD start = 0;
        DWORD end = 0;
        SendMessageW(Editor(), EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
        return {start, end};
    }
    /// The EDIT's text as bytes.
    std::string Shown() const { return TMemoLines::ToBytes(Widget(*memo).Lines().EditText(), "\r\n"); }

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
    // The two keys are one step of typing, the wrap's change between them none; the run they
    // broke comes back, and with it the lines that scroll sideways.
    SendMessageW(Editor(), WM_UNDO, 0, 0);
    EXPECT_TRUE(SameText(memo->Lines().Text(), lines + std::string(4097, 'k') + "\r\nlast\r\n"));
    EXPECT_FALSE(Wraps()) << "the run put back by the undo";
    EXPECT_EQ(GetFocus(), Editor());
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

void PutOnTheClipboard(const wchar_t* text)
{
    ASSERT_TRUE(OpenClipboard(nullptr));
    EmptyClipboard();
    const size_t bytes = (wcslen(text) + 1) * sizeof(wchar_t);
    HGLOBAL data = GlobalAlloc(GMEM_MOVEABLE, bytes);
    memcpy(GlobalLock(data), text, bytes);
    GlobalUnlock(data);
    SetClipboardData(CF_UNICODETEXT, data);
    CloseClipboard();
}

struct TUndoCase {
    const char* Keys;                // as Play takes them
    std::vector<std::string> Undone; // the text after each Ctrl+Z, the last one the empty page
    DWORD SelStart, SelEnd;          // the selection after the first Ctrl+Z
};

// Edits go into steps as the Linux build's editor makes them (see TEditHistory); Ctrl+Z takes
// them back one by one with the selection they had, Ctrl+Y and Ctrl+Shift+Z make them again.
TEST_F(WindowsMemo, UndoTakesBackTheStepsTheEditorWouldAndRedoMakesThemAgain)
{
    // clang-format off
    const TUndoCase cases[] = {
        {"abc def",        {""},                                              0, 0},
        {"ab|cd",          {"ab\r\n", "ab", ""},                              4, 4},
        {"abc<x",          {"abc", ""},                                       2, 2},
        {"abc<>d",         {""},                                              0, 0},
        {"abcdef###",      {"abcdef", ""},                                    6, 6},
        {"abcdef<<<<~~~",  {"abcdef", ""},                                    2, 2},
        {"ab#<~",          {"ab", ""},                                        2, 2},
        {"abcdef##xy",     {"abcd", "abcdef", ""},                            4, 4},
        {"abcdef<[[XY",    {"abcdef", ""},                                    3, 5},
        {"abcdef<[~~",     {"abcdf", "abcdef", ""},                           4, 4},
        {"ab|cd<<##",      {"abcd", "ab\r\ncd", "ab\r\n", "ab", ""},           2, 2},
        {"abc^d",          {"abc", ""},                                       3, 3},
        {"abc^|",          {"abcP\r\nQ", "abc", ""},                          7, 7},
        {"abcd[[%x",       {"ab", "abcd", ""},                                2, 2},
    };
    // clang-format on
    memo->SetFocus();
    for (const TUndoCase& c : cases) {
        PutOnTheClipboard(L"P\r\nQ");
        memo->Lines().SetText("");
        Play(c.Keys);
        const std::string done = Shown();
        for (size_t i = 0; i < c.Undone.size(); ++i) {
            EXPECT_TRUE(SendMessageW(Editor(), EM_CANUNDO, 0, 0)) << c.Keys << " " << i;
            Key('Z', true);
            EXPECT_EQ(Shown(), c.Undone[i]) << c.Keys << " after undo " << i + 1;
            if (i == 0) {
                EXPECT_EQ(Selection(), std::make_pair(c.SelStart, c.SelEnd)) << c.Keys;
            }
        }
        EXPECT_FALSE(SendMessageW(Editor(), EM_CANUNDO, 0, 0)) << c.Keys;
        Key('Z', true);
        EXPECT_EQ(Shown(), "") << c.Keys << ": nothing more to undo";
        for (size_t i = 0; i < c.Undone.size(); ++i)
            Key(i % 2 ? 'Z' : 'Y', true, i % 2 == 1);
        EXPECT_EQ(Shown(), done) << c.Keys << " redone";
    }
}

// The EDIT's own ways in (its context menu sends WM_UNDO) and an edit no message foretold go
// through the one history, which outlives the EDIT when the memo makes a new one.
TEST_F(WindowsMemo, EveryWayOfUndoingAndEditingSharesTheHistory)
{
    memo->Lines().SetText("start");
    SendMessageW(Editor(), EM_SETSEL, 5, 5);
    SendMessageW(Editor(), EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L" one"));
    SendMessageW(Editor(), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(L"start one two"));
    SendMessageW(Editor(), EM_SETSEL, 0, 5);
    SendMessageW(Editor(), WM_CLEAR, 0, 0);
    EXPECT_EQ(Shown(), " one two");
    memo->SetScrollBars(TScrollBars::None); // the EDIT made anew, with the text kept
    memo->Lines().MarkUnchanged();
    const char* const undone[] = {"start one two", "start one", "start"};
    for (const char* text : undone) {
        bool changed = false;
        memo->OnChange = [&](TObject*) { changed = true; };
        EXPECT_TRUE(SendMessageW(Editor(), WM_UNDO, 0, 0));
        EXPECT_EQ(Shown(), text);
        EXPECT_TRUE(changed) << "the page store learns of the undo: " << text;
    }
    memo->OnChange = nullptr;
    EXPECT_FALSE(SendMessageW(Editor(), EM_UNDO, 0, 0));
    EXPECT_TRUE(memo->Lines().Changed()) << "an undo is an edit";
    SendMessageW(Editor(), WM_CHAR, 0x19, 0); // Ctrl+Y's character on its own
    EXPECT_EQ(Shown(), "start one");
    memo->SetReadOnly(true);
    EXPECT_FALSE(SendMessageW(Editor(), WM_UNDO, 0, 0));
    EXPECT_EQ(Shown(), "start one") << "a read-only memo keeps its text";
}

// Each page keeps its own history over flips to other pages, and a flip adds nothing to any.
TEST_F(WindowsMemo, APageKeepsItsHistoryOverFlips)
{
    std::vector<std::string> pages = {"first\r\n", "second\r\n"};
    int shown = -1;
    const auto show = [&](int page) {
        if (shown >= 0)
            pages[static_cast<size_t>(shown)] = memo->Lines().Text(); // as the page store keeps it
        memo->SetPage(page);
        memo->Lines().SetText(pages[static_cast<size_t>(page)]);
        shown = page;
    };
    show(0);
    SendMessageW(Editor(), EM_SETSEL, 5, 5);
    Play(" page|x");
    show(1);
    SendMessageW(Editor(), EM_SETSEL, 0, 6);
    Play("2nd");
    show(0);
    EXPECT_EQ(Selection(), std::make_pair(DWORD{13}, DWORD{13})) << "the caret as it was left";
    Key('Z', true);
    EXPECT_EQ(Shown(), "first page\r\n\r\n");
    show(1);
    show(1); // shown again with the same bytes
    EXPECT_EQ(Selection(), std::make_pair(DWORD{3}, DWORD{3}));
    Key('Z', true);
    EXPECT_EQ(Shown(), "second\r\n");
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{6}));
    EXPECT_FALSE(SendMessageW(Editor(), EM_CANUNDO, 0, 0));
    show(0);
    Key('Y', true);
    EXPECT_EQ(Shown(), "first page\r\nx\r\n") << "what was undone before the flips is redone";
    Key('Z', true);
    Key('Z', true);
    Key('Z', true);
    EXPECT_EQ(Shown(), "first\r\n");
    EXPECT_FALSE(SendMessageW(Editor(), EM_CANUNDO, 0, 0)) << "the flips added nothing";
    // A page whose bytes changed while it was away starts a new history.
    Play("!");
    show(1);
    pages[0] = "changed\r\n";
    show(0);
    EXPECT_FALSE(SendMessageW(Editor(), EM_CANUNDO, 0, 0));
    EXPECT_EQ(Selection(), std::make_pair(DWORD{0}, DWORD{0}));
}

// A page comes back with the very text it was left with, the line end that the stored bytes
// give its last line left out again; one whose line breaks the store had to change (the
// EDIT keeps a lone LF pasted in) starts a new history.
TEST_F(WindowsMemo, APageComesBackWithTheTextItsHistoryWasMadeOn)
{
    struct TCase {
        const char* Keys;
        const char* Back; // the EDIT's text on coming back
        bool Kept;        // the history with it
    };
    const TCase cases[] = {
        {"abc", "abc", true},
        {"abc|", "abc\r\n", true},
        {"ab^", "abx\r\ny\r\n", false},
    };
    for (const TCase& c : cases) {
        PutOnTheClipboard(L"x\ny");
        memo->SetPage(0);
        memo->Lines().SetText("");
        Play(c.Keys);
        const std::string left = memo->Lines().Text();
        memo->SetPage(1);
        memo->Lines().SetText("other\r\n");
        memo->SetPage(0);
        memo->Lines().SetText(left);
        EXPECT_EQ(Shown(), c.Back) << c.Keys;
        EXPECT_EQ(memo->Lines().Text(), left) << c.Keys;
        EXPECT_EQ(SendMessageW(Editor(), EM_CANUNDO, 0, 0) != 0, c.Kept) << c.Keys;
    }
}

// The EDIT's context menu asks the EDIT itself whether to offer Undo; it offers it whenever
// the memo can undo, also on a page come back to, and the asking changes nothing.
TEST_F(WindowsMemo, TheContextMenuOffersUndoWhenTheMemoCan)
{
    const auto own = reinterpret_cast<WNDPROC>(GetClassLongPtrW(Editor(), GCLP_WNDPROC));
    const auto menuOffersUndo = [&] {
        // The menu is closed as soon as it is up.
        const UINT_PTR timer = SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR, DWORD) { EndMenu(); });
        SendMessageW(Editor(), WM_CONTEXTMENU, reinterpret_cast<WPARAM>(Editor()), MAKELPARAM(-1, -1));
        KillTimer(nullptr, timer);
        return CallWindowProcW(own, Editor(), EM_CANUNDO, 0, 0) != 0;
    };
    memo->SetPage(0);
    memo->Lines().SetText("one\r\n");
    SendMessageW(Editor(), EM_SETSEL, 3, 3);
    Play("x");
    const std::string page = memo->Lines().Text();
    memo->SetPage(1);
    memo->Lines().SetText("two\r\n");
    memo->SetPage(0);
    memo->Lines().SetText(page);
    memo->Lines().MarkUnchanged();
    EXPECT_TRUE(menuOffersUndo());
    EXPECT_EQ(Shown(), "onex\r\n");
    EXPECT_EQ(Selection(), std::make_pair(DWORD{4}, DWORD{4}));
    EXPECT_FALSE(memo->Lines().Changed());
    SendMessageW(Editor(), WM_UNDO, 0, 0);
    EXPECT_EQ(Shown(), "one\r\n");
    EXPECT_FALSE(menuOffersUndo());
}

// Of many pages left, those left last keep their histories; every page keeps its caret.
TEST_F(WindowsMemo, HistoriesAreKeptForThePagesLeftLast)
{
    constexpr int Pages = static_cast<int>(TPageHistories::KeptPages) + 4;
    std::vector<std::string> pages(Pages);
    int shown = -1;
    const auto show = [&](int page) {
        if (shown >= 0)
            pages[static_cast<size_t>(shown)] = memo->Lines().Text();
        memo->SetPage(page);
        memo->Lines().SetText(pages[static_cast<size_t>(page)]);
        shown = page;
    };
    for (int page = 0; page < Pages; ++page) {
        show(page);
        Play("abc<");
    }
    for (int page = Pages - 2; page >= 0; --page) {
        show(page);
        const bool kept = page >= Pages - 1 - static_cast<int>(TPageHistories::KeptPages);
        EXPECT_EQ(Selection(), std::make_pair(DWORD{2}, DWORD{2})) << page;
        EXPECT_EQ(SendMessageW(Editor(), EM_CANUNDO, 0, 0) != 0, kept) << page;
    }
}

// The histories kept stay within their count of pages and of characters, the page left last
// first; an older page that fits beside the rest keeps its own.
TEST(WindowsPageHistories, KeptHistoriesStayWithinTheirPagesAndCharacters)
{
    struct TVisit {
        int Page;
        size_t Characters; // of the page left; 0 to take the page's history out instead
        bool Kept;         // when taken: whether it had one
    };
    // clang-format off
    const TVisit visits[] = {
        {0, 4, true}, {1, 4, true}, {2, 4, true},  // 12 characters: page 0 goes
        {0, 0, false}, {1, 0, true}, {1, 4, true},
        {3, 1, true}, {4, 1, true},                // four pages: page 2 goes, though it fits
        {2, 0, false}, {4, 0, true}, {3, 0, true},
        {5, 11, true}, {5, 0, false}, {1, 0, true}, // larger than all there is room for
    };
    // clang-format on
    TPageHistories histories(3, 10);
    for (const TVisit& visit : visits) {
        if (visit.Characters > 0) {
            TEditHistory history;
            history.Record(0, L"", L"x", 0, 0, TEditKind::Typed);
            histories.Keep(visit.Page, std::move(history), visit.Characters);
        } else {
            EXPECT_EQ(histories.Take(visit.Page).CanUndo(), visit.Kept) << visit.Page;
        }
    }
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
    const auto compose = [&](const wchar_t* composed) {
        HIMC context = ImmGetContext(Editor());
        ASSERT_NE(context, nullptr);
        ImmSetOpenStatus(context, TRUE);
        ImmSetCompositionStringW(context, SCS_SETSTR, const_cast<wchar_t*>(composed),
                                 static_cast<DWORD>(wcslen(composed) * sizeof(wchar_t)), nullptr, 0);
        ImmReleaseContext(Editor(), context);
    };
    compose(L"かな");
    memo->CommitComposition();
    PumpMessages();
    EXPECT_EQ(memo->Lines().Text(), "かな\r\n");
    memo->CommitComposition(); // none open: nothing
    EXPECT_EQ(memo->Lines().Text(), "かな\r\n");
    SendMessageW(Editor(), WM_UNDO, 0, 0);
    EXPECT_EQ(memo->Lines().Text(), "") << "what was composed is one step";
    Key('Z', true, true);
    EXPECT_EQ(memo->Lines().Text(), "かな\r\n") << "and redone";
    // A key typed after a result joins it; the next result is a step of its own, and while
    // it is composed an undo waits.
    Play("x");
    compose(L"ね");
    PumpMessages();
    SendMessageW(Editor(), WM_UNDO, 0, 0);
    memo->CommitComposition();
    PumpMessages();
    EXPECT_EQ(memo->Lines().Text(), "かなxね\r\n");
    SendMessageW(Editor(), WM_UNDO, 0, 0);
    EXPECT_EQ(memo->Lines().Text(), "かなx\r\n");
    SendMessageW(Editor(), WM_UNDO, 0, 0);
    EXPECT_EQ(memo->Lines().Text(), "");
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

// Ctrl+Backspace (the EDIT gets it as the character 0x7F) takes out a word, never puts in a
// character; Ctrl+Z puts the word back.
TEST_F(WindowsMemo, CtrlBackspaceTakesOutTheWordBeforeTheCaret)
{
    struct TCase {
        const char* Text;
        DWORD Start;
        DWORD End;
        const char* Left;
    };
    const TCase cases[] = {
        {"hello world", 11, 11, "hello \r\n"},
        {"hello world  ", 13, 13, "hello \r\n"},
        {"a, b", 2, 2, "a b\r\n"},
        {"one\r\ntwo", 5, 5, "onetwo\r\n"},
        {"\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E text", 3, 3, " text\r\n"},
        {"keep the selection", 5, 9, "keep selection\r\n"},
        {"", 0, 0, ""},
    };
    for (const TCase& c : cases) {
        memo->Lines().SetText(c.Text);
        SendMessageW(Editor(), EM_SETSEL, c.Start, c.End);
        SendMessageW(Editor(), WM_CHAR, 0x7F, 0);
        EXPECT_EQ(memo->Lines().Text(), c.Left) << c.Text;
        SendMessageW(Editor(), WM_UNDO, 0, 0);
        EXPECT_EQ(memo->Lines().Text(), std::string(c.Text) + (*c.Text ? "\r\n" : "")) << c.Text;
    }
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

TEST(WindowsForm, AFormThatFitsItsScreenOpensWhollyOnIt)
{
    MONITORINFO info{};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromPoint({0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
    const RECT work = info.rcWork;
    TTestForm form;
    form.SetBorderStyle(TBorderStyle::None);
    form.SetSizeBounds({250, 52}, 22);
    // The title bar in reach, the rest below and right of the screen's edges.
    form.SetBounds(work.right - 100, work.bottom - 40, 251, 300);
    form.Show();
    EXPECT_EQ(form.Left(), work.right - 251);
    EXPECT_EQ(form.Top(), work.bottom - 300);
    EXPECT_EQ(form.Width(), 251);
    EXPECT_EQ(form.Height(), 300);
}

// A laptop's screen at 100 % and a monitor at 200 % on its right, their tops level.
const std::vector<TScaledScreen> MixedScreens = {{{0, 0, 1920, 1080}, 1}, {{1920, 0, 3840, 2160}, 2}};

TEST(WindowsScale, APlaceOnTheDesktopMeansTheSameSpotOnItsScreen)
{
    struct TPlace {
        const char* Name;
        TPoint Device;
        TPoint Logical;
    };
    const TPlace places[] = {
        {"on the laptop", {198, 346}, {198, 346}},
        {"the monitor's corner stays where it is", {1920, 0}, {1920, 0}},
        {"on the monitor", {2920, 800}, {2420, 400}},
        {"the monitor's last logical pixel", {5758, 2158}, {3839, 1079}},
        {"above the monitor, off every screen", {2920, -100}, {2420, -50}},
        {"left of the laptop, off every screen", {-300, 20}, {-300, 20}},
    };
    for (const TPlace& p : places) {
        EXPECT_EQ(ToLogical(p.Device, MixedScreens), p.Logical) << p.Name;
        EXPECT_EQ(ToDevice(p.Logical, MixedScreens), p.Device) << p.Name;
    }
    // The monitor is 1920 x 1080 logical pixels: a place in the gap that its density leaves
    // before the next screen goes by the nearest screen.
    EXPECT_EQ(ToDevice({3900, 500}, MixedScreens), (TPoint{5880, 1000}));
    EXPECT_EQ(LogicalArea(MixedScreens[1], {1920, 0, 3840, 2100}), (TRect{1920, 0, 1920, 1050}))
        << "a work area without a panel's 60 device rows";
}

// A form with a header of two pictures, a label and a panel with a border, as the skin's
// frame is made; each length of it is a whole number of device pixels at every density.
class WindowsDensity : public ::testing::Test {
protected:
    WindowsDensity()
    {
        form.SetBorderStyle(TBorderStyle::None);
        form.SetBounds(0, 0, 200, 100);
        form.SetFont("Courier New", 13);
        header = CreateDocked<TPanel>(&form, "header", TAlign::Top, 200, 22);
        box = new TImage(header, "box");
        box->SetPicture(Checks);
        box->SetAutoSize(true);
        box->SetAlign(TAlign::Left);
        caption = CreateDocked<TImage>(header, "caption", TAlign::Client, 10, 22);
        caption->SetPicture(Checks);
        caption->SetCenter(true);
        label = new TLabel(&form, "label");
        label->SetAutoSize(true);
        label->SetCaption("- 1 -");
        label->SetPosition({40, 50});
        body = CreateDocked<TPanel>(&form, "body", TAlign::Client, 10, 10);
        body->SetBorderWidth(5);
        inner = CreateDocked<TPanel>(body, "inner", TAlign::Client, 1, 1);
    }
    // The window system's own rectangle of a control, in device pixels of its form's client
    // area.
    RECT OnScreen(const TWinControl& control) const
    {
        RECT r;
        GetWindowRect(control.Native().Handle(), &r);
        MapWindowPoints(HWND_DESKTOP, Widget(form).Handle(), reinterpret_cast<POINT*>(&r), 2);
        return r;
    }
    // The window goes to a screen of `dpi`, where the system suggests a corner and a size.
    void MoveToDensity(UINT dpi)
    {
        RECT suggested{30, 40, 31, 41};
        SendMessageW(Widget(form).Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&suggested));
    }
    static int FontHeight(const TWinControl& control)
    {
        LOGFONTW font{};
        GetObjectW(control.Native().EffectiveFont(), sizeof font, &font);
        return -font.lfHeight;
    }
    // The device pixels `image` paints, row by row.
    static std::vector<uint32_t> Painted(const TImage& image)
    {
        RECT client;
        GetClientRect(image.Native().Handle(), &client);
        std::vector<uint32_t> pixels(static_cast<size_t>(client.right) * static_cast<size_t>(client.bottom));
        Widget(image).DrawInto(pixels, client.right, client.bottom, {0, 0});
        return pixels;
    }

    static constexpr uint32_t B = 0xFF000000u, W = 0xFFFFFFFFu;
    // 2 x 2 checks, black at the top left.
    const TPicture Checks{2, 2, {B, W, W, B}};
    TTestForm form;
    TPanel* header;
    TImage* box;
    TImage* caption;
    TLabel* label;
    TPanel* body;
    TPanel* inner;
};

TEST_F(WindowsDensity, OnAScreenOfTwiceTheDensityEveryLengthIsTwoDevicePixels)
{
    const RECT designed = OnScreen(*inner);
    const int labelWidth = label->Width();
    MoveToDensity(192);
    const auto bounds = [](const TWinControl& c) { return TRect{c.Left(), c.Top(), c.Width(), c.Height()}; };
    EXPECT_EQ(bounds(form), (TRect{30, 40, 200, 100})) << "the system's corner, the logical size";
    RECT client;
    GetClientRect(Widget(form).Handle(), &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 200);
    EXPECT_EQ(bounds(*inner), (TRect{5, 5, 190, 68})) << "every place as it was";
    const RECT r = OnScreen(*inner);
    EXPECT_EQ(r.left, 2 * designed.left);
    EXPECT_EQ(r.top, 2 * designed.top);
    EXPECT_EQ(r.right, 2 * designed.right);
    EXPECT_EQ(r.bottom, 2 * designed.bottom);
    EXPECT_EQ(OnScreen(*label).left, 80) << "a control placed by hand keeps its logical place";
    EXPECT_EQ(FontHeight(form), 26);
    EXPECT_NEAR(label->Width(), labelWidth, 1) << "the text at twice the size needs the same logical room";
    // The pictures' pixels become squares of 2 x 2 device pixels, those of a centred one too.
    const std::vector<uint32_t> boxed = Painted(*box); // 4 device pixels wide, 44 high
    ASSERT_EQ(boxed.size(), 4u * 44u);
    EXPECT_EQ(std::vector<uint32_t>(boxed.begin(), boxed.begin() + 16),
              (std::vector<uint32_t>{B, B, W, W, B, B, W, W, W, W, B, B, W, W, B, B}));
    const TRect at = caption->PictureRect();
    EXPECT_EQ(at, (TRect{98, 10, 2, 2})) << "centred in its 198 x 22";
    const std::vector<uint32_t> centred = Painted(*caption);
    const auto device = [&](int x, int y) { return centred[static_cast<size_t>(y * 2 * 198 + x)]; };
    EXPECT_EQ(device(2 * at.Left + 1, 2 * at.Top + 1), B);
    EXPECT_EQ(device(2 * at.Left + 2, 2 * at.Top + 1), W);

    MoveToDensity(96);
    EXPECT_EQ(OnScreen(*inner).right, designed.right);
    EXPECT_EQ(OnScreen(*label).left, 40);
    EXPECT_EQ(FontHeight(form), 13);
}

TEST_F(WindowsDensity, AtOneAndAHalfTimesTheFrameGoesToTwoAndTheTextToOneAndAHalf)
{
    MoveToDensity(144);
    EXPECT_EQ(OnScreen(*header).bottom, 44);
    EXPECT_EQ(FontHeight(form), 20);
    MoveToDensity(120);
    EXPECT_EQ(OnScreen(*header).bottom, 22);
    EXPECT_EQ(FontHeight(form), 16);
}

using TLines = std::vector<std::string>;

// What one intake of paths handed a base form.
struct TIntake {
    TLines Files;
    TLines Folders;
    TPoint Point;
    TObject* Target;
};

// A drop form that keeps what every intake handed it.
class TDropProbe final : public TDropLayoutForm {
public:
    TDropProbe() : TDropLayoutForm("DropProbe") {}
    std::string ClassName() const override { return "TDropProbe"; }
    void PathsReceived() override
    {
        intakes.push_back({Files->Lines(), Folders->Lines(), DropPoint, DropTarget});
    }

    std::vector<TIntake> intakes;
};

enum class TDropText { Wide, Ansi };

// The drop as the shell hands it over: a DROPFILES header with the point, then every path
// ending in a NUL, and one more NUL (two for no path at all, as an empty name ends the list).
HDROP MakeDrop(const TLines& paths, POINT at, TDropText text)
{
    std::wstring wide;
    std::string ansi;
    for (const std::string& path : paths) {
        wide += ToWide(path) + L'\0';
        ansi += path + '\0';
    }
    wide.append(paths.empty() ? 2 : 1, L'\0');
    ansi.append(paths.empty() ? 2 : 1, '\0');
    const bool isWide = text == TDropText::Wide;
    const size_t size = isWide ? wide.size() * sizeof(wchar_t) : ansi.size();
    HGLOBAL memory = GlobalAlloc(GHND, sizeof(DROPFILES) + size);
    auto* header = static_cast<DROPFILES*>(GlobalLock(memory));
    header->pFiles = sizeof(DROPFILES);
    header->pt = at;
    header->fNC = FALSE;
    header->fWide = isWide;
    std::copy_n(isWide ? reinterpret_cast<const char*>(wide.data()) : ansi.data(), size,
                reinterpret_cast<char*>(header + 1));
    GlobalUnlock(memory);
    return static_cast<HDROP>(memory);
}

void HandleMessages()
{
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// A path in the long form, which no MAX_PATH limits.
std::wstring LongForm(const std::string& path)
{
    return L"\\\\?\\" + ToWide(path);
}

class WindowsDrop : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const std::string& made : {folder, japaneseFolder, deep})
            ASSERT_TRUE(CreateDirectoryW(LongForm(made).c_str(), nullptr)) << made;
        for (const std::string& file : {fileA, fileB, fileC, japaneseFile, shortcut, longFile}) {
            HANDLE handle =
                CreateFileW(LongForm(file).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
            ASSERT_NE(handle, INVALID_HANDLE_VALUE) << file;
            CloseHandle(handle);
        }
        form = std::make_unique<TDropProbe>();
        form->SetBorderStyle(TBorderStyle::None);
        form->SetBounds(40, 40, 300, 200);
        form->DoCreate();
    }
    // Only a form on the screen has controls under a point. The showing takes the command
    // line: the first intake.
    void Show()
    {
        form->Show();
        HandleMessages();
        ASSERT_EQ(form->intakes.size(), 1u);
    }
    void TearDown() override
    {
        if (form)
            form->DoDestroy();
        form.reset();
        // Beyond MAX_PATH, only the long form reaches them.
        DeleteFileW(LongForm(longFile).c_str());
        RemoveDirectoryW(LongForm(deep).c_str());
    }

    // Drops `paths` on the middle of `onto` as the shell does: on the innermost window there,
    // or the nearest that holds it and takes files, with the point in that window's client
    // area. The intake it made, if any.
    std::optional<TIntake> Drop(TWinControl& onto, const TLines& paths, TDropText text = TDropText::Wide)
    {
        RECT client;
        GetClientRect(Widget(onto).Handle(), &client);
        POINT at{client.right / 2, client.bottom / 2};
        MapWindowPoints(Widget(onto).Handle(), nullptr, &at, 1);
        HWND under = Widget(*form).Handle();
        for (;;) {
            POINT inside = at;
            ScreenToClient(under, &inside);
            HWND child = ChildWindowFromPointEx(under, inside, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
            if (!child || child == under)
                break;
            under = child;
        }
        while (under && !(GetWindowLongPtrW(under, GWL_EXSTYLE) & WS_EX_ACCEPTFILES))
            under = GetParent(under);
        EXPECT_EQ(under, Widget(*form).Handle()) << "the form takes the drops over its controls";
        if (!under)
            return std::nullopt;
        ScreenToClient(under, &at);
        const size_t before = form->intakes.size();
        PostMessageW(under, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop(paths, at, text)), 0);
        HandleMessages();
        EXPECT_LE(form->intakes.size(), before + 1) << "one drop, one intake at most";
        if (form->intakes.size() == before)
            return std::nullopt;
        EXPECT_EQ(form->intakes.back().Point, (TPoint{at.x, at.y}));
        return form->intakes.back();
    }

    TTempDir dir;
    TAppFileBaseScope fileBase{dir.File("probe")};
    TParamsScope params{{}};
    // The shell's own spelling of paths: backslashes, one between two names.
    std::string In(const std::string& name) const
    {
        std::string path = dir.File(name);
        std::replace(path.begin(), path.end(), '/', '\\');
        const auto doubled = [](char a, char b) { return a == '\\' && b == '\\'; };
        path.erase(std::unique(path.begin() + 1, path.end(), doubled), path.end());
        return path;
    }
    const std::string folder = In("folder");
    const std::string fileA = In("a.txt");
    const std::string fileB = In("b c.txt");
    const std::string fileC = In("c");
    const std::string missing = In("missing");
    const std::string japaneseFolder = In("日本語のフォルダ");
    const std::string japaneseFile = In("メモ.txt");
    const std::string shortcut = In("a.txt.lnk");
    // Far beyond MAX_PATH, in two names that each stay within a name's limit.
    const std::string deep = In(std::string(200, 'd'));
    const std::string longFile = deep + "\\" + std::string(200, 'f') + ".txt";
    std::unique_ptr<TDropProbe> form;
};

TEST_F(WindowsDrop, ADropIsSortedIntoFilesAndFoldersWithThePointAndTheControlUnderIt)
{
    struct TDropCase {
        const char* Name;
        TWinControl* Onto;
        TLines Paths;
        TLines Files;
        TLines Folders;
        TObject* Target;
        TDropText Text = TDropText::Wide;
    };
    TDropProbe& f = *form;
    const TDropCase cases[] = {
        {"files and a folder on the memo",
         f.memo,
         {fileA, folder, fileB, fileC},
         {fileA, fileB, fileC},
         {folder},
         f.memo},
        {"on a label in a disabled panel", f.inner, {fileA}, {fileA}, {}, &f},
        {"on no control", &f, {folder}, {}, {folder}, &f},
        {"a name that names nothing among others",
         f.memo,
         {missing, fileC, folder},
         {fileC},
         {folder},
         f.memo},
        {"only a name that names nothing", f.memo, {missing}, {}, {}, f.memo},
        {"a path far beyond MAX_PATH", f.memo, {longFile}, {longFile}, {}, f.memo},
        {"Japanese names", f.memo, {japaneseFile, japaneseFolder}, {japaneseFile}, {japaneseFolder}, f.memo},
        {"a shortcut is a file of its own", f.memo, {shortcut}, {shortcut}, {}, f.memo},
        {"a folder with a backslash after it", f.memo, {folder + "\\"}, {}, {folder + "\\"}, f.memo},
        {"from a program that drops ANSI paths",
         f.memo,
         {fileA, folder},
         {fileA},
         {folder},
         f.memo,
         TDropText::Ansi},
    };
    Show();
    for (const TDropCase& c : cases) {
        SCOPED_TRACE(c.Name);
        const std::optional<TIntake> intake = Drop(*c.Onto, c.Paths, c.Text);
        ASSERT_TRUE(intake);
        EXPECT_EQ(intake->Files, c.Files);
        EXPECT_EQ(intake->Folders, c.Folders);
        EXPECT_EQ(intake->Target, c.Target);
    }
}

TEST_F(WindowsDrop, LinksAreFollowedAndALinkToNothingIsNoPath)
{
    const std::string toFolder = In("folder link");
    const std::string toFile = In("file link");
    const std::string toNothing = In("dangling link");
    if (!MakeLink(folder, toFolder) || !MakeLink(fileA, toFile) || !MakeLink(missing, toNothing))
        GTEST_SKIP() << "this system makes no symbolic links for this user";
    const std::optional<TIntake> intake = Drop(*form->memo, {toFolder, toFile, toNothing});
    ASSERT_TRUE(intake);
    EXPECT_EQ(intake->Files, TLines{toFile});
    EXPECT_EQ(intake->Folders, TLines{toFolder});
}

TEST_F(WindowsDrop, OnlyDropsOfPathsAreTakenAndOnlyWhileTheFormIsRegistered)
{
    EXPECT_FALSE(Drop(*form->memo, {})) << "a drop of no paths";

    const HWND window = Widget(*form).Handle();
    form->DoDestroy();
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_EXSTYLE) & WS_EX_ACCEPTFILES);
    // A drop that was on its way when the form stopped taking them is let go unread.
    PostMessageW(window, WM_DROPFILES, reinterpret_cast<WPARAM>(MakeDrop({fileA}, {1, 1}, TDropText::Wide)),
                 0);
    HandleMessages();
    EXPECT_TRUE(form->intakes.empty());
    form.reset();
}

} // namespace
