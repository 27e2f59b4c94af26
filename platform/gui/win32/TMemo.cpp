#include "TMemo.h"

#include "UnbrokenRun.h"
#include "Utf16Text.h"
#include "win32/TMemoLines.h"
#include "win32/TMemoUndo.h"
#include "win32/Widgets.h"

#include <imm.h>

#include <algorithm>
#include <cwchar>
#include <string>
#include <string_view>
#include <utility>

namespace {

constexpr WPARAM CtrlY = 0x19;

constexpr DWORD EditorStyle =
    WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_NOHIDESEL | WS_TABSTOP;
// The styles of lines that scroll sideways instead of wrapping.
constexpr DWORD NoWrap = WS_HSCROLL | ES_AUTOHSCROLL;
// A paste that waits until the EDIT is out of its own handling of a message.
constexpr UINT WM_PM_PASTE = WM_APP + 4;
constexpr WPARAM CtrlV = 0x16;
constexpr WPARAM CtrlX = 0x18;
constexpr WPARAM CtrlZ = 0x1A;
constexpr WPARAM CtrlBackspace = 0x7F;

std::u16string_view Units(std::wstring_view text)
{
    return {reinterpret_cast<const char16_t*>(text.data()), text.size()};
}

// The text on the clipboard, as a paste puts it in.
std::wstring ClipboardText(HWND owner)
{
    std::wstring text;
    if (!IsClipboardFormatAvailable(CF_UNICODETEXT) || !OpenClipboard(owner))
        return text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            text.assign(units, wcsnlen(units, GlobalSize(data) / sizeof(wchar_t)));
            GlobalUnlock(data);
        }
    }
    CloseClipboard();
    return text;
}

// The text that `message` to the EDIT `edit` puts in place of its selection, when it is one
// that puts text in: a key typed, a paste, a replacement by the program.
bool TextGoingIn(HWND edit, UINT message, WPARAM wParam, LPARAM lParam, std::wstring& text)
{
    if (message == EM_REPLACESEL) {
        text = lParam ? reinterpret_cast<const wchar_t*>(lParam) : L"";
        return true;
    }
    const bool shiftInsert = message == WM_KEYDOWN && wParam == VK_INSERT && GetKeyState(VK_SHIFT) < 0 &&
                             GetKeyState(VK_CONTROL) >= 0;
    const bool paste = message == WM_PASTE || (message == WM_CHAR && wParam == CtrlV) || shiftInsert;
    const bool typed = message == WM_CHAR && wParam != CtrlBackspace && (wParam >= L' ' || wParam == L'\r');
    if ((!paste && !typed) || (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) != 0)
        return false;
    if (paste)
        text = ClipboardText(edit);
    else
        text = wParam == L'\r' ? std::wstring(L"\r\n") : std::wstring(1, static_cast<wchar_t>(wParam));
    return true;
}

// How many bytes of Lines().Text() the units of `text` from `i` on make, and how many units
// that is (two for a pair of surrogates and for CR LF).
size_t StepBytes(std::wstring_view text, size_t i, size_t& units)
{
    const wchar_t c = text[i];
    units = 1;
    if (c == L'\r' && i + 1 < text.size() && text[i + 1] == L'\n') {
        units = 2;
        return 2;
    }
    if (c == L'\r' || c == L'\n')
        return 2; // a lone one reads as CR LF
    if (c < 0x80 || c == ByteStandInBase || (c >= ByteStandInBase + 0x80 && c <= ByteStandInBase + 0xFF))
        return 1;
    if (c < 0x800)
        return 2;
    if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 && text[i + 1] <= 0xDFFF) {
        units = 2;
        return 4;
    }
    return 3;
}

// The bytes of `text` up to UTF-16 position `units`, as Lines().Text() counts them.
size_t BytesBefore(std::wstring_view text, size_t units)
{
    size_t bytes = 0;
    size_t step = 0;
    for (size_t i = 0; i < std::min(units, text.size()); i += step)
        bytes += StepBytes(text, i, step);
    return bytes;
}

// The UTF-16 position in `text` where byte `offset` of its bytes falls (the first unit whose
// bytes reach it).
DWORD UnitsBefore(std::wstring_view text, size_t offset)
{
    size_t bytes = 0;
    size_t i = 0;
    size_t step = 0;
    while (i < text.size() && bytes < offset) {
        bytes += StepBytes(text, i, step);
        i += step;
    }
    return static_cast<DWORD>(i);
}

// Whether `message` to the EDIT may take text out: a key that deletes, cuts or undoes.
bool MayTakeTextOut(UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_CHAR: return wParam == VK_BACK || wParam == CtrlX || wParam == CtrlZ || wParam == CtrlBackspace;
    case WM_KEYDOWN: return wParam == VK_DELETE;
    case WM_CUT:
    case WM_CLEAR:
    case WM_UNDO:
    case EM_UNDO: return true;
    default: return false;
    }
}

// The EDIT's first `units` units, or all of its text when it holds fewer.
std::wstring TextUpTo(HWND edit, size_t units)
{
    const auto length = static_cast<size_t>(std::max(GetWindowTextLengthW(edit), 0));
    std::wstring text(std::min(units, length) + 1, L'\0');
    const int got = GetWindowTextW(edit, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<size_t>(std::max(got, 0)));
    return text;
}

// The EDIT's selection, in UTF-16 units.
std::pair<DWORD, DWORD> Selection(HWND edit)
{
    DWORD start = 0;
    DWORD end = 0;
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    return {start, end};
}

// Where the word before `caret` in `text` starts, as Ctrl+Backspace takes it out: the blanks
// before the caret and then the word (letters and digits, or a run of other marks) before
// them; at the start of a line, its line break.
size_t WordStartBefore(std::wstring_view text, size_t caret)
{
    size_t at = std::min(caret, text.size());
    if (at > 0 && text[at - 1] == L'\n')
        return at >= 2 && text[at - 2] == L'\r' ? at - 2 : at - 1;
    const auto blank = [](wchar_t c) { return c == L' ' || c == L'\t' || c == 0x3000; };
    const auto letter = [](wchar_t c) { return IsCharAlphaNumericW(c) || (c >= 0xD800 && c <= 0xDFFF); };
    while (at > 0 && blank(text[at - 1]))
        --at;
    if (at == 0 || text[at - 1] == L'\n' || text[at - 1] == L'\r')
        return at;
    const bool word = letter(text[at - 1]);
    while (at > 0 && !blank(text[at - 1]) && text[at - 1] != L'\n' && text[at - 1] != L'\r' &&
           letter(text[at - 1]) == word)
        --at;
    return at;
}

} // namespace

TMemo::TMemo(TWinControl* parent, const char* name) : TControl(new TMemoWidget(parent, name)) {}

TStrings& TMemo::Lines()
{
    return Widget(*this).Lines();
}

void TMemo::SelectAll()
{
    SendMessageW(Widget(*this).Editor(), EM_SETSEL, 0, -1);
}

void TMemo::CommitComposition()
{
    HWND edit = Widget(*this).Editor();
    if (HIMC context = ImmGetContext(edit)) {
        ImmNotifyIME(context, NI_COMPOSITIONSTR, CPS_COMPLETE, 0);
        ImmReleaseContext(edit, context);
    }
}

TByteRange TMemo::SelectionBytes() const
{
    DWORD start = 0;
    DWORD end = 0;
    HWND edit = Widget(*this).Editor();
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = Widget(*this).Lines().EditText();
    return {BytesBefore(text, start), BytesBefore(text, end)};
}

void TMemo::SelectBytes(size_t start, size_t end)
{
    HWND edit = Widget(*this).Editor();
    const std::wstring text = Widget(*this).Lines().EditText();
    SendMessageW(edit, EM_SETSEL, UnitsBefore(text, start), UnitsBefore(text, end));
    SendMessageW(edit, EM_SCROLLCARET, 0, 0);
}

std::string TMemo::SelectedText() const
{
    DWORD start = 0;
    DWORD end = 0;
    HWND edit = Widget(*this).Editor();
    SendMessageW(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const std::wstring text = Widget(*this).Lines().EditText();
    if (start >= end || start >= text.size())
        return {};
    return TMemoLines::ToBytes(std::wstring_view(text).substr(start, end - start), "\n");
}

void TMemo::SetPage(int page)
{
    Widget(*this).Lines().Expect(page);
}

void TMemo::SetReadOnly(bool on)
{
    SendMessageW(Widget(*this).Editor(), EM_SETREADONLY, on, 0);
}

void TMemo::SetCentered(bool on)
{
    Widget(*this).Restyle(on ? ES_CENTER : 0, on ? 0 : ES_CENTER);
}

void TMemo::SetScrollBars(TScrollBars bars)
{
    const bool vertical = bars == TScrollBars::Vertical;
    Widget(*this).Restyle(vertical ? WS_VSCROLL : 0, vertical ? 0 : WS_VSCROLL);
}

void TMemo::SetMargin(int pixels)
{
    Widget(*this).SetMargin(pixels);
}

TMemoWidget::TMemoWidget(TWinControl* parent, const char* name)
    : TControlWidget(parent, name), m_lines(std::make_unique<TMemoLines>(*this)),
      m_undo(std::make_unique<TMemoUndo>(*this)), m_style(EditorStyle)
{
    MakeEditor(m_style);
}

TMemoWidget::~TMemoWidget()
{
    // The EDIT goes with this window's base, after this part of it: it gets its own
    // procedure back first.
    if (HWND edit = Inner()) {
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_editorProcedure));
        SetWindowLongPtrW(edit, GWLP_USERDATA, 0);
    }
}

void TMemoWidget::MakeEditor(DWORD style)
{
    HWND edit = CreateInner(L"EDIT", style);
    // The default limit is 32 K characters; the pages' own limits are the store's business.
    SendMessageW(edit, EM_SETLIMITTEXT, 0, 0);
    SetWindowLongPtrW(edit, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    m_editorProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(edit, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(EditorProcedure)));
    if (m_margin >= 0)
        SetMargin(m_margin);
}

void TMemoWidget::FitWrapToText(std::wstring_view text)
{
    const bool unbroken = HasUnbrokenRun(Units(text));
    Restyle(unbroken ? NoWrap : 0, unbroken ? 0 : NoWrap, false);
}

bool TMemoWidget::UnwrappedAfterEdit(std::wstring_view inserted) const
{
    const auto [start, end] = Selection(Inner());
    if (Unwrapped()) {
        // Lines that scroll sideways go on doing so while the text holds a run, even one that
        // this edit is about to break: an EDIT that wrapped would lay the run out before the
        // edit, and it would not hold the edit's undo. They wrap again at the next edit.
        const std::wstring text = m_lines->EditText();
        return HasUnbrokenRun(Units(text)) || HasUnbrokenRunAtEdit(Units(text), start, end, Units(inserted));
    }
    // Wrapped lines hold no such run, so an edit can make one only where it is made.
    const std::wstring text = TextUpTo(Inner(), end + UnbrokenRunLimit + 1);
    return HasUnbrokenRunAtEdit(Units(text), start, end, Units(inserted));
}

bool TMemoWidget::RunAtSelection() const
{
    const auto [start, end] = Selection(Inner());
    const std::wstring text = TextUpTo(Inner(), end + UnbrokenRunLimit + 1);
    const std::wstring_view selected =
        std::wstring_view(text).substr(std::min<size_t>(start, text.size()), end - start);
    return HasUnbrokenRunAtEdit(Units(text), start, end, Units(selected));
}

void TMemoWidget::Restyle(DWORD add, DWORD remove, bool keepText)
{
    const DWORD style = (m_style | add) & ~remove;
    if (style == m_style)
        return;
    m_style = style;
    HWND old = Inner();
    const std::wstring text = keepText ? m_lines->EditText() : std::wstring();
    const auto [start, end] = Selection(old);
    const auto firstRow = static_cast<WPARAM>(SendMessageW(old, EM_GETFIRSTVISIBLELINE, 0, 0));
    const auto firstShown =
        static_cast<WPARAM>(std::max<LRESULT>(SendMessageW(old, EM_LINEINDEX, firstRow, 0), 0));
    const bool modified = SendMessageW(old, EM_GETMODIFY, 0, 0) != 0;
    const bool readOnly = (GetWindowLongPtrW(old, GWL_STYLE) & ES_READONLY) != 0;
    const bool focused = GetFocus() == old;
    MakeEditor(m_style);
    // The form gives the focus back to the control that had it when it is activated again.
    TNativeWidget* root = this;
    while (root->Parent())
        root = root->Parent();
    if (auto* form = dynamic_cast<TFormWidget*>(root); form && form->FocusChild == old)
        form->FocusChild = Inner();
    DestroyWindow(old);
    HWND edit = Inner();
    m_setting = true;
    SetWindowTextW(edit, text.c_str());
    m_setting = false;
    if (keepText) {
        SendMessageW(edit, EM_SETSEL, start, end);
        if (firstShown > 0)
            SendMessageW(edit, EM_LINESCROLL, 0, SendMessageW(edit, EM_LINEFROMCHAR, firstShown, 0));
        SendMessageW(edit, EM_SETMODIFY, modified, 0);
    }
    SendMessageW(edit, EM_SETREADONLY, readOnly, 0);
    if (focused)
        SetFocus(edit);
}

void TMemoWidget::SetMargin(int pixels)
{
    m_margin = pixels;
    const int device = pixels * Scale();
    SendMessageW(Inner(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(device, device));
}

void TMemoWidget::Rescaled()
{
    if (m_margin >= 0)
        SetMargin(m_margin);
}

LRESULT TMemoWidget::Message(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PM_PASTE) {
        SendMessageW(Inner(), WM_PASTE, 0, 0);
        return 0;
    }
    return TControlWidget::Message(message, wParam, lParam);
}

void TMemoWidget::Notified(WORD code)
{
    if (code != EN_CHANGE || m_setting)
        return;
    m_undo->Changed();
    if (auto* memo = dynamic_cast<TMemo*>(Owner()); memo && memo->OnChange)
        memo->OnChange(memo);
}

void TMemoWidget::FitWrapToEdit(std::wstring_view inserted)
{
    if (m_editorCalls != 0)
        return;
    const bool unwrapped = UnwrappedAfterEdit(inserted);
    if (unwrapped != Unwrapped())
        Restyle(unwrapped ? NoWrap : 0, unwrapped ? 0 : NoWrap);
}

void TMemoWidget::FitWrapAfterEdit()
{
    if (m_editorCalls == 0 && !Unwrapped() && RunAtSelection())
        Restyle(NoWrap, 0);
}

LRESULT TMemoWidget::EditorMessage(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Word wrap lays out a run without break points in time that grows with the square of
    // its length, after every key in it too (a megabyte takes hours under Wine). The wrap is
    // chosen before text goes in, and EDIT takes it only when it is made.
    std::wstring inserted;
    if (!m_fitted && TextGoingIn(edit, message, wParam, lParam, inserted)) {
        const bool unwrapped = UnwrappedAfterEdit(inserted);
        if (unwrapped != Unwrapped() && m_editorCalls == 0) {
            Restyle(unwrapped ? NoWrap : 0, unwrapped ? 0 : NoWrap);
            m_fitted = true;
            const LRESULT result = SendMessageW(Inner(), message, wParam, lParam);
            m_fitted = false;
            return result;
        }
        // A paste from inside the EDIT's handling of another message (its context menu's): the
        // EDIT cannot be made anew under its own feet, so the paste waits until it is out.
        if (unwrapped != Unwrapped() && message == WM_PASTE) {
            PostMessageW(Handle(), WM_PM_PASTE, 0, 0);
            return 0;
        }
    }
    const bool mayJoin = !Unwrapped() && m_editorCalls == 0 && MayTakeTextOut(message, wParam);
    ++m_editorCalls;
    const LRESULT result = m_undo->Pass(edit, message, wParam, lParam);
    --m_editorCalls;
    // Text taken out can join two runs into one, which word wrap still lays out quickly, as
    // neither was long; the lines scroll sideways from then on.
    if (mayJoin && RunAtSelection())
        Restyle(NoWrap, 0);
    return result;
}

LRESULT CALLBACK TMemoWidget::EditorProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* memo = reinterpret_cast<TMemoWidget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!memo)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Tab is never text here: the key goes to the form, not into the page.
    if (message == WM_CHAR && wParam == L'\t')
        return 0;
    // Ctrl+Backspace takes out the word before the caret (or the selection), as editors do;
    // the EDIT itself would put its character in as text.
    if (message == WM_CHAR && wParam == CtrlBackspace) {
        if ((GetWindowLongPtrW(hwnd, GWL_STYLE) & ES_READONLY) == 0) {
            const auto [start, end] = Selection(hwnd);
            if (start == end)
                SendMessageW(hwnd, EM_SETSEL, WordStartBefore(TextUpTo(hwnd, end), end), end);
            SendMessageW(hwnd, WM_CLEAR, 0, 0);
        }
        return 0;
    }
    if (message == WM_GETDLGCODE)
        return memo->EditorMessage(hwnd, message, wParam, lParam) & ~DLGC_WANTTAB;
    // Undo and redo are the memo's own, for the keys and for the EDIT's context menu alike.
    const bool control = GetKeyState(VK_CONTROL) < 0;
    switch (message) {
    case WM_UNDO:
    case EM_UNDO: return memo->m_undo->Undo();
    case EM_CANUNDO: return memo->m_undo->CanUndo();
    case WM_CONTEXTMENU: memo->m_undo->MatchMenu(); break;
    case WM_KEYDOWN:
        // By the key, whatever the layout types with it: Ctrl+Z, Ctrl+Y and Ctrl+Shift+Z.
        if (control && GetKeyState(VK_MENU) >= 0 && (wParam == 'Z' || wParam == 'Y')) {
            if (wParam == 'Y' || GetKeyState(VK_SHIFT) < 0)
                memo->m_undo->Redo();
            else
                memo->m_undo->Undo();
            return 0;
        }
        break;
    case WM_CHAR:
        // The characters of those keys are never text; sent on their own, they still undo and
        // redo.
        if (wParam == CtrlZ || wParam == CtrlY) {
            if (!control && wParam == CtrlZ && GetKeyState(VK_SHIFT) >= 0)
                memo->m_undo->Undo();
            else if (!control)
                memo->m_undo->Redo();
            return 0;
        }
        break;
    default: break;
    }
    return memo->EditorMessage(hwnd, message, wParam, lParam);
}
