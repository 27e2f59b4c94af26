#include "TMemoUndo.h"

#include "win32/TMemoLines.h"
#include "win32/Widgets.h"

#include <imm.h>

#include <algorithm>
#include <utility>

namespace {

bool Pressed(int key)
{
    return GetKeyState(key) < 0;
}

// The clipboard's text as a paste puts it in (up to its first NUL), or none when it cannot
// be read.
std::optional<std::wstring> ClipboardText(HWND edit)
{
    if (!OpenClipboard(edit))
        return std::nullopt;
    std::optional<std::wstring> text;
    if (HANDLE data = GetClipboardData(CF_UNICODETEXT)) {
        if (const auto* units = static_cast<const wchar_t*>(GlobalLock(data))) {
            const size_t most = GlobalSize(data) / sizeof(wchar_t);
            text = std::wstring(units, std::find(units, units + most, L'\0'));
            GlobalUnlock(data);
        }
    } else {
        text = std::wstring(); // nothing to paste
    }
    CloseClipboard();
    return text;
}

// The input method's result string for `edit`, when the message carries one.
std::optional<std::wstring> CompositionResult(HWND edit)
{
    HIMC context = ImmGetContext(edit);
    if (!context)
        return std::nullopt;
    std::optional<std::wstring> text;
    const LONG bytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
    if (bytes >= 0) {
        std::wstring result(static_cast<size_t>(bytes) / sizeof(wchar_t), L'\0');
        if (bytes > 0)
            ImmGetCompositionStringW(context, GCS_RESULTSTR, result.data(), static_cast<DWORD>(bytes));
        text = std::move(result);
    }
    ImmReleaseContext(edit, context);
    return text;
}

// Whether the input method still composes text in `edit`.
bool CompositionOpen(HWND edit)
{
    HIMC context = ImmGetContext(edit);
    if (!context)
        return false;
    const bool open = ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0) > 0;
    ImmReleaseContext(edit, context);
    return open;
}

// Whether `message` is the user doing something other than composing: a key the input method
// does not take, or a click.
bool TurnsAway(UINT message, WPARAM wParam)
{
    switch (message) {
    case WM_KEYDOWN: return wParam != VK_PROCESSKEY;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: return true;
    default: return false;
    }
}

// Messages by which the user or another program may change the EDIT's text.
bool MayEdit(UINT message)
{
    switch (message) {
    case WM_CHAR:
    case WM_IME_CHAR:
    case WM_UNICHAR:
    case WM_KEYDOWN:
    case WM_PASTE:
    case WM_CUT:
    case WM_CLEAR:
    case WM_SETTEXT:
    case EM_REPLACESEL:
    case WM_IME_STARTCOMPOSITION:
    case WM_IME_COMPOSITION:
    case WM_IME_ENDCOMPOSITION: return true;
    default: return false;
    }
}

} // namespace

LRESULT TMemoUndo::Pass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    WNDPROC procedure = m_memo.m_editorProcedure;
    if (edit != m_memo.Editor())
        return CallWindowProcW(procedure, edit, message, wParam, lParam);
    if (MayEdit(message)) {
        if (!m_captured) {
            DWORD start = 0;
            DWORD end = 0;
            CallWindowProcW(procedure, edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                            reinterpret_cast<LPARAM>(&end));
            m_selStart = start;
            m_selEnd = end;
            m_captured = true;
        }
        Announce(edit, message, wParam, lParam);
    }
    if (message == WM_IME_STARTCOMPOSITION)
        m_composing = true;
    ++m_depth;
    const LRESULT result = CallWindowProcW(procedure, edit, message, wParam, lParam);
    --m_depth;
    // A multi-line EDIT says nothing of a text set by another program.
    if (message == WM_SETTEXT && !m_memo.m_setting)
        m_changed = true;
    if (message == WM_IME_ENDCOMPOSITION)
        m_composing = false;
    if (m_depth > 0)
        return result;
    // The memo may have made its EDIT anew meanwhile (a new style, the text kept); the edit is
    // read from the one it has now.
    edit = m_memo.Editor();
    // An input method's composition is one edit from its start to its end: what it shows
    // meanwhile (the EDIT of Wine puts it in the text) is no edit. One whose end never came
    // is over once a key that is not the input method's, or a click, finds nothing composed.
    if (m_composing && TurnsAway(message, wParam) && !CompositionOpen(edit))
        m_composing = false;
    if (m_composing && (!m_changed || CompositionOpen(edit)))
        return result;
    if (m_changed)
        Sync(edit);
    Forget();
    return result;
}

void TMemoUndo::Expect(TEditKind kind, std::optional<std::wstring> inserted)
{
    if (!m_announced) {
        m_announced = true;
        m_kind = kind;
        m_inserted = std::move(inserted);
        return;
    }
    // More than one edit under way (an input method's results): they come one after another.
    m_kind = TEditKind::Other;
    if (m_inserted && inserted)
        *m_inserted += *inserted;
    else
        m_inserted.reset();
}

void TMemoUndo::Announce(HWND edit, UINT message, WPARAM wParam, LPARAM lParam)
{
    const bool selection = m_selStart != m_selEnd;
    const auto typed = [&](std::wstring text) {
        Expect(selection ? TEditKind::Other : TEditKind::Typed, std::move(text));
    };
    switch (message) {
    case WM_CHAR:
    case WM_IME_CHAR: {
        // The characters of a result announced already (DefWindowProc hands them over as
        // WM_IME_CHAR while the result's message is under way) are that result.
        if (m_resultAnnounced)
            break;
        const auto c = static_cast<wchar_t>(wParam);
        if (c == L'\b' && !Pressed(VK_CONTROL))
            Expect(selection ? TEditKind::Other : TEditKind::Erased, std::wstring());
        else if (c == L'\r' || c == L'\n')
            Expect(TEditKind::Other, std::wstring(L"\r\n"));
        else if (c >= L' ')
            typed(std::wstring(1, c));
        break;
    }
    case WM_UNICHAR:
        if (wParam > 0xFFFF && wParam <= 0x10FFFF) {
            const auto code = static_cast<unsigned>(wParam - 0x10000);
            typed(
                {static_cast<wchar_t>(0xD800 + (code >> 10)), static_cast<wchar_t>(0xDC00 + (code & 0x3FF))});
        } else if (wParam >= L' ' && wParam <= 0xFFFF) {
            typed(std::wstring(1, static_cast<wchar_t>(wParam)));
        }
        break;
    case WM_KEYDOWN:
        if (wParam == VK_DELETE && !Pressed(VK_SHIFT) && !Pressed(VK_CONTROL))
            Expect(selection ? TEditKind::Other : TEditKind::Erased, std::wstring());
        else if (wParam == VK_DELETE)
            Expect(TEditKind::Other, std::wstring());
        else if (wParam == VK_INSERT && Pressed(VK_SHIFT) && !Pressed(VK_CONTROL))
            Expect(TEditKind::Other, ClipboardText(edit));
        else if (wParam == 'A' && Pressed(VK_CONTROL))
            m_selectingAll = true;
        break;
    case WM_PASTE: Expect(TEditKind::Other, ClipboardText(edit)); break;
    case WM_CUT:
    case WM_CLEAR: Expect(TEditKind::Other, std::wstring()); break;
    case EM_REPLACESEL:
        if (lParam)
            Expect(TEditKind::Other, std::wstring(reinterpret_cast<const wchar_t*>(lParam)));
        break;
    case WM_IME_STARTCOMPOSITION:
        // It may take the selection away at once; its results come later.
        Expect(TEditKind::Other, std::wstring());
        break;
    case WM_IME_COMPOSITION:
        if (lParam & GCS_RESULTSTR) {
            std::optional<std::wstring> result = CompositionResult(edit);
            m_resultChars = result.value_or(std::wstring());
            m_resultFirst = true;
            m_resultAnnounced = true;
            Expect(TEditKind::Other, std::move(result));
        }
        break;
    default: break;
    }
}

void TMemoUndo::Forget()
{
    m_changed = false;
    m_captured = false;
    m_announced = false;
    m_inserted.reset();
    m_kind = TEditKind::Other;
    m_selectingAll = false;
    m_resultAnnounced = false;
}

void TMemoUndo::Sync(HWND edit)
{
    WNDPROC procedure = m_memo.m_editorProcedure;
    const size_t before = m_text.Size();
    const auto after = static_cast<size_t>(CallWindowProcW(procedure, edit, WM_GETTEXTLENGTH, 0, 0));
    DWORD start = 0;
    DWORD end = 0;
    CallWindowProcW(procedure, edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                    reinterpret_cast<LPARAM>(&end));
    if (m_selectingAll && after == before)
        return;
    // Every edit of the EDIT replaces the selection, or the character beside the caret, and
    // leaves the caret after what it put in. What went in is known from the message.
    size_t at = 0;
    size_t removed = 0;
    std::wstring inserted;
    bool found = false;
    if (m_captured && m_inserted && start == end) {
        at = std::min<size_t>(m_selStart, start);
        const size_t length = start - at;
        if (length == m_inserted->size() && before + length >= after) {
            removed = before + length - after;
            const bool fits = at + removed <= before;
            const bool selectionTaken = m_selStart != m_selEnd
                                            ? at == m_selStart && removed == m_selEnd - m_selStart
                                            : at + removed == m_selStart || at == m_selStart;
            found = fits && selectionTaken;
        }
    }
    if (found) {
        inserted = std::move(*m_inserted);
        TEditKind kind = m_kind;
        // The characters of an input method's result, come one by one, are one step, as the
        // result is when the EDIT takes it whole.
        if (!m_resultChars.empty() && inserted.size() == 1 && inserted[0] == m_resultChars[0]) {
            if (std::exchange(m_resultFirst, false))
                kind = TEditKind::Other;
            m_resultChars.erase(0, 1);
        } else {
            m_resultChars.clear();
        }
        std::wstring gone = m_text.Replace(at, removed, inserted);
        m_history.Record(at, std::move(gone), std::move(inserted), m_selStart, m_selEnd, kind);
        return;
    }
    m_resultChars.clear();
    // Otherwise the text is read whole and compared with the copy.
    std::wstring text(after + 1, L'\0');
    const auto got = static_cast<size_t>(
        CallWindowProcW(procedure, edit, WM_GETTEXT, after + 1, reinterpret_cast<LPARAM>(text.data())));
    text.resize(std::min(got, after));
    const std::wstring old = m_text.Flat();
    const size_t common = std::min(before, text.size());
    size_t head = 0;
    while (head < common && old[head] == text[head])
        ++head;
    size_t tail = 0;
    while (tail < common - head && old[before - 1 - tail] == text[text.size() - 1 - tail])
        ++tail;
    std::wstring gone = old.substr(head, before - head - tail);
    inserted = text.substr(head, text.size() - head - tail);
    m_text.Assign(std::move(text));
    if (!m_captured) {
        m_selStart = head;
        m_selEnd = head + gone.size();
    }
    m_history.Record(head, std::move(gone), std::move(inserted), m_selStart, m_selEnd, TEditKind::Other);
}

void TMemoUndo::Reset(std::wstring text)
{
    m_text.Assign(std::move(text));
    HWND edit = m_memo.Editor();
    if (static_cast<size_t>(GetWindowTextLengthW(edit)) != m_text.Size())
        m_text.Assign(m_memo.Lines().EditText()); // the EDIT took less than it was given
    Forget();
    m_composing = false;
    m_resultChars.clear();
}

TEditHistory TMemoUndo::TakeHistory()
{
    TEditHistory history = std::move(m_history);
    m_history.Clear();
    return history;
}

size_t TMemoUndo::Characters() const
{
    return m_text.Size() - m_text.CountPairs(L'\r', L'\n') + 1;
}

void TMemoUndo::Apply(size_t at, size_t length, const std::wstring& text)
{
    HWND edit = m_memo.Editor();
    WNDPROC procedure = m_memo.m_editorProcedure;
    m_applying = true;
    CallWindowProcW(procedure, edit, EM_SETSEL, at, static_cast<LPARAM>(at + length));
    // Text put back can hold a run that word wrap would take for ever to lay out, and text
    // taken out can join two: the wrap is chosen first, as for a paste.
    m_memo.FitWrapToEdit(text);
    edit = m_memo.Editor();
    // Not the EDIT's own undo: it is ours.
    CallWindowProcW(procedure, edit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text.c_str()));
    m_memo.FitWrapAfterEdit();
    m_applying = false;
    (void)m_text.Replace(at, length, text);
}

void TMemoUndo::MatchMenu()
{
    HWND edit = m_memo.Editor();
    WNDPROC procedure = m_memo.m_editorProcedure;
    const auto call = [&](UINT message, WPARAM wParam, LPARAM lParam) {
        return CallWindowProcW(procedure, edit, message, wParam, lParam);
    };
    const bool ours = m_history.CanUndo() && !m_composing;
    if (!ours) {
        call(EM_EMPTYUNDOBUFFER, 0, 0);
        return;
    }
    if (call(EM_CANUNDO, 0, 0) || (GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY))
        return;
    // A space put in at the end and taken out again leaves the text as it was and the EDIT
    // with something to undo. The caret, the lines in view and the modified flag come back.
    DWORD start = 0;
    DWORD end = 0;
    call(EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    const LRESULT top = call(EM_GETFIRSTVISIBLELINE, 0, 0);
    const LRESULT modified = call(EM_GETMODIFY, 0, 0);
    const auto length = static_cast<WPARAM>(m_text.Size());
    m_memo.m_setting = true;
    call(EM_SETSEL, length, static_cast<LPARAM>(length));
    call(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L" "));
    call(EM_SETSEL, length, static_cast<LPARAM>(length + 1));
    call(EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L""));
    m_memo.m_setting = false;
    call(EM_SETSEL, start, static_cast<LPARAM>(end));
    call(EM_LINESCROLL, 0, top - call(EM_GETFIRSTVISIBLELINE, 0, 0));
    call(EM_SETMODIFY, static_cast<WPARAM>(modified), 0);
}

bool TMemoUndo::Undo()
{
    HWND edit = m_memo.Editor();
    if ((GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) || m_composing)
        return false;
    const TEditStep* step = m_history.Undo();
    if (!step)
        return false;
    if (step->At + step->Inserted.size() > m_text.Size()) {
        m_history.Clear(); // not the text it was made on: it would undo into another
        return false;
    }
    Apply(step->At, step->Inserted.size(), step->Removed);
    // The replacement left the caret after what came back, in view; most often that is where
    // it was before the step (a key typed, taken back), and moving it there again would cost
    // the EDIT another look at the line.
    DWORD start = 0;
    DWORD end = 0;
    CallWindowProcW(m_memo.m_editorProcedure, edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start),
                    reinterpret_cast<LPARAM>(&end));
    if (start != step->SelStart || end != step->SelEnd)
        CallWindowProcW(m_memo.m_editorProcedure, edit, EM_SETSEL, step->SelStart,
                        static_cast<LPARAM>(step->SelEnd));
    return true;
}

bool TMemoUndo::Redo()
{
    HWND edit = m_memo.Editor();
    if ((GetWindowLongPtrW(edit, GWL_STYLE) & ES_READONLY) || m_composing)
        return false;
    const TEditStep* step = m_history.Redo();
    if (!step)
        return false;
    if (step->At + step->Removed.size() > m_text.Size()) {
        m_history.Clear();
        return false;
    }
    Apply(step->At, step->Removed.size(), step->Inserted); // the caret after it, in view
    return true;
}
