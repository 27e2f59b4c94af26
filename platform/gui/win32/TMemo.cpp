#include "TMemo.h"

#include "UnbrokenRun.h"
#include "Utf16Text.h"
#include "win32/TMemoLines.h"
#include "win32/TMemoUndo.h"
#include "win32/Widgets.h"

#include <imm.h>

#include <algorithm>

namespace {

constexpr WPARAM CtrlZ = 0x1A;
constexpr WPARAM CtrlY = 0x19;

constexpr DWORD EditorStyle =
    WS_VSCROLL | ES_MULTILINE | ES_WANTRETURN | ES_AUTOVSCROLL | ES_NOHIDESEL | WS_TABSTOP;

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
    constexpr DWORD NoWrap = WS_HSCROLL | ES_AUTOHSCROLL;
    const bool unbroken =
        HasUnbrokenRun(std::u16string_view(reinterpret_cast<const char16_t*>(text.data()), text.size()));
    Restyle(unbroken ? NoWrap : 0, unbroken ? 0 : NoWrap, false);
}

void TMemoWidget::Restyle(DWORD add, DWORD remove, bool keepText)
{
    const DWORD style = (m_style | add) & ~remove;
    if (style == m_style)
        return;
    m_style = style;
    HWND old = Inner();
    const std::wstring text = keepText ? m_lines->EditText() : std::wstring();
    const bool readOnly = (GetWindowLongPtrW(old, GWL_STYLE) & ES_READONLY) != 0;
    const bool focused = GetFocus() == old;
    MakeEditor(m_style);
    DestroyWindow(old);
    m_setting = true;
    SetWindowTextW(Inner(), text.c_str());
    m_setting = false;
    SendMessageW(Inner(), EM_SETREADONLY, readOnly, 0);
    if (focused)
        SetFocus(Inner());
}

void TMemoWidget::SetMargin(int pixels)
{
    m_margin = pixels;
    SendMessageW(Inner(), EM_SETMARGINS, EC_LEFTMARGIN | EC_RIGHTMARGIN, MAKELPARAM(pixels, pixels));
}

void TMemoWidget::Notified(WORD code)
{
    if (code != EN_CHANGE || m_setting)
        return;
    m_undo->Changed();
    if (auto* memo = dynamic_cast<TMemo*>(Owner()); memo && memo->OnChange)
        memo->OnChange(memo);
}

LRESULT CALLBACK TMemoWidget::EditorProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* memo = reinterpret_cast<TMemoWidget*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (!memo)
        return DefWindowProcW(hwnd, message, wParam, lParam);
    // Tab is never text here: the key goes to the form, not into the page.
    if (message == WM_CHAR && wParam == L'\t')
        return 0;
    if (message == WM_GETDLGCODE)
        return CallWindowProcW(memo->m_editorProcedure, hwnd, message, wParam, lParam) & ~DLGC_WANTTAB;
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
    return memo->m_undo->Pass(hwnd, message, wParam, lParam);
}
