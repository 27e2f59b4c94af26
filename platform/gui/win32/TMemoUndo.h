#pragma once

#include "TEditHistory.h"

#include <windows.h>

#include <cstddef>
#include <optional>
#include <string>

class TMemoWidget;

// The memo's own undo and redo, in place of the EDIT's, which keeps one edit and loses it when
// the text is put in anew. It keeps a copy of the EDIT's text and learns each edit from the
// message that made it: where the selection was before, where the caret is after, how long
// the text became, and, from the message, what went in (the character typed, the clipboard's
// text, the input method's result). Only when those do not agree is the whole text read and
// compared with the copy, so a key typed costs a few numbers, not a pass over the page.
class TMemoUndo {
public:
    explicit TMemoUndo(TMemoWidget& memo) : m_memo(memo) {}

    /// Hands `message` for the EDIT `edit` to the EDIT's own procedure and records the edit it
    /// makes, if any.
    LRESULT Pass(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
    /// The EDIT says its text changed.
    void Changed()
    {
        if (!m_applying)
            m_changed = true;
    }
    /// The program put `text` in: no edit. The history stays as it is, for the caller to set.
    void Reset(std::wstring text);

    bool Undo();
    bool Redo();
    bool CanUndo() const { return m_history.CanUndo(); }
    /// Brings the EDIT's own undo, which its context menu asks directly, in line with ours, so
    /// that the menu's Undo is there when ours can undo (it then sends WM_UNDO, which is ours).
    void MatchMenu();
    TEditHistory TakeHistory();
    void SetHistory(TEditHistory history) { m_history = std::move(history); }
    /// How many characters the text holds, counted as the Linux build's editor counts them:
    /// a line break as one, and one more for the end.
    size_t Characters() const;
    /// The text the history was made on, as a print, and whether it ends in a line break.
    uint64_t TextPrint() const { return m_text.Print(); }
    bool EndsInLineBreak() const { return m_text.EndsWith(L"\r\n"); }

private:
    void Announce(HWND edit, UINT message, WPARAM wParam, LPARAM lParam);
    void Expect(TEditKind kind, std::optional<std::wstring> inserted);
    void Sync(HWND edit);
    void Forget();
    void Apply(size_t at, size_t length, const std::wstring& text);

    TMemoWidget& m_memo;
    TEditHistory m_history;
    TGapText m_text; // the EDIT's text as the last edit left it
    int m_depth = 0; // messages to the EDIT under way, one inside another
    bool m_changed = false;
    bool m_composing = false; // between an input method's start and end of composition
    // What the messages under way announced: the selection before them, what they insert when
    // they are known to, and how the edit came about.
    bool m_captured = false;
    size_t m_selStart = 0;
    size_t m_selEnd = 0;
    bool m_announced = false;
    std::optional<std::wstring> m_inserted;
    TEditKind m_kind = TEditKind::Other;
    bool m_selectingAll = false;    // Ctrl+A, which some EDITs report as a change
    bool m_resultAnnounced = false; // an input method's result, which may come as characters
    // An input method's result that the EDIT left to come as characters, one message each,
    // and whether the first of them is still to come: they make a step of their own.
    std::wstring m_resultChars;
    bool m_resultFirst = false;
    bool m_applying = false;
};
