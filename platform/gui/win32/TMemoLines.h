#pragma once

#include "TEditHistory.h"
#include "TStrings.h"

#include <windows.h>

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

class TMemoWidget;

// The EDIT control's text as a list of lines: the logical lines the user typed, never the
// rows that word wrap displays. A last empty line (text ending in a line break, or no text at
// all) is not counted. Lines are bytes: the EDIT holds UTF-16 with CR LF line breaks, and
// every byte that is not UTF-8 travels as its stand-in (see Utf16Text), NUL as U+DC00, which
// EDIT keeps unchanged.
class TMemoLines final : public TStrings {
public:
    explicit TMemoLines(TMemoWidget& memo) : m_memo(memo) {}

    int Count() const override;
    std::string Strings(int index) const override;
    void Clear() override;
    void Add(const std::string& line) override;
    void BeginUpdate() override;
    void EndUpdate() override;
    std::string Text() const override;
    void SetText(const std::string& text) override;
    bool Changed() const override;
    void MarkUnchanged() override;

    /// The stored text that comes in next is page `page`: the page shown keeps its caret,
    /// selection, scroll position and undo history (see TPageHistories), and `page` gets back
    /// its own when its bytes are those it was left with.
    void Expect(int page) { m_expected = page; }

    /// The EDIT's text as it holds it.
    std::wstring EditText() const;
    /// `text` of the EDIT as bytes; each line break, CR LF or lone, as `lineBreak`.
    static std::string ToBytes(std::wstring_view text, std::string_view lineBreak);
    /// `bytes` as the EDIT takes them.
    static std::wstring FromBytes(std::string_view bytes);

private:
    struct TState {
        DWORD Start = 0;
        DWORD End = 0;
        int TopLine = 0;
        size_t Print = 0;
        // The EDIT's text as it was left, which the history was made on: its print, and
        // whether its last line had a line break (the stored bytes always give it one).
        uint64_t UnitsPrint = 0;
        bool LastLineOpen = false;
    };
    void Put(std::wstring text, bool stored);
    void Flush();

    TMemoWidget& m_memo;
    int m_updates = 0;
    bool m_pending = false;
    bool m_pendingIsStored = false;
    std::wstring m_pendingText;
    std::unordered_map<int, TState> m_states;
    TPageHistories m_histories;
    int m_shown = -1;
    int m_expected = -1;
};
