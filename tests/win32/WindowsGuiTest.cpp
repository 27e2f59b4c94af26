// The Win32 half of the GUI layer where the program's text meets the window system: the
// memo's bytes through the EDIT control (the stand-ins of bytes that are not UTF-8, NUL, every
// kind of line break), its selection counted in bytes, Tab kept out of the text, and the
// dock layout of real windows.
#include "TForm.h"
#include "TMemo.h"
#include "TPanel.h"
#include "win32/TEditHistory.h"
#include "win32/TMemoLines.h"
#include "win32/Widgets.h"

#include <gtest/gtest.h>

#include <imm.h>

#include <string>
#include <vector>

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
    const auto pump = [] {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
    };
    compose(L"かな");
    memo->CommitComposition();
    pump();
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
    pump();
    SendMessageW(Editor(), WM_UNDO, 0, 0);
    memo->CommitComposition();
    pump();
    EXPECT_EQ(memo->Lines().Text(), "かなxね\r\n");
    SendMessageW(Editor(), WM_UNDO, 0, 0);
    EXPECT_EQ(memo->Lines().Text(), "かなx\r\n");
    SendMessageW(Editor(), WM_UNDO, 0, 0);
    EXPECT_EQ(memo->Lines().Text(), "");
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
