#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// A print of UTF-16 units, to tell one text from another: `units` hashed on from `print`, so
/// that a text in two pieces has the print of the whole.
uint64_t PrintOfUnits(std::wstring_view units, uint64_t print = 0xCBF29CE484222325u);

/// How an edit came about, which decides whether it joins the step before it.
enum class TEditKind {
    Typed,  // a character typed where nothing was selected: no line break, nothing removed
    Erased, // one character taken by Backspace or Delete where nothing was selected
    Other,  // anything else: a line break, a paste, a cut, a selection typed over, an IME result
};

/// One undo step of the memo's text, in UTF-16 units of the EDIT's text.
struct TEditStep {
    size_t At = 0;         // where the change starts
    std::wstring Removed;  // what was there
    std::wstring Inserted; // what is there now
    size_t SelStart = 0;   // the selection before the step
    size_t SelEnd = 0;
    TEditKind Kind = TEditKind::Other;
};

// A page's undo and redo history, grouped into steps as the Linux build's editor groups them:
// characters typed one after another make one step, wherever the caret went in between, as
// long as each goes in where the one before ended; so do the characters that Backspace and
// Delete take one after another next to each other. A line break, typed or taken, is a step
// of its own. A paste, a cut, a selection typed over or deleted, and an input method's result
// each start a new step, and characters typed right after one join it. A new edit after an
// undo drops what could have been redone.
class TEditHistory {
public:
    /// Records an edit: `removed` at `at` became `inserted`, with [selStart, selEnd) selected
    /// before it.
    void Record(size_t at, std::wstring removed, std::wstring inserted, size_t selStart, size_t selEnd,
                TEditKind kind);
    bool CanUndo() const { return m_done > 0; }
    bool CanRedo() const { return m_done < m_steps.size(); }
    /// The step to take back (its Inserted goes, its Removed comes back, then its selection is
    /// restored), or null for none; it is then the next to redo.
    const TEditStep* Undo();
    /// The step to make again, or null for none.
    const TEditStep* Redo();
    void Clear();

private:
    bool Joins(const TEditStep& last, size_t at, const std::wstring& removed, TEditKind kind) const;

    std::vector<TEditStep> m_steps;
    size_t m_done = 0;                       // the steps before this one are done, the rest undone
    size_t m_open = static_cast<size_t>(-1); // the step recorded last, while it may grow
};

// A copy of a text that is edited in place: the units on either side of a gap, which sits
// where the last edit was, so that edits one after another in one place move nothing else.
class TGapText {
public:
    void Assign(std::wstring text);
    size_t Size() const { return m_units.size() - (m_gapEnd - m_gapStart); }
    /// Replaces the `length` units at `at` with `text`; gives back the units replaced.
    std::wstring Replace(size_t at, size_t length, const std::wstring& text);
    /// The whole text in one piece.
    std::wstring Flat() const;
    /// How many times `pair` (two units) occurs.
    size_t CountPairs(wchar_t first, wchar_t second) const;
    /// The print of the whole text (PrintOfUnits).
    uint64_t Print() const;
    bool EndsWith(std::wstring_view end) const;

private:
    void MoveGap(size_t at);

    std::wstring m_units;
    size_t m_gapStart = 0;
    size_t m_gapEnd = 0;
};

// The histories of the pages left, as the Linux build keeps its pages' documents: for the
// KeptPages pages left most recently, as long as their texts hold no more than KeptCharacters
// in all; beyond that the page left longest ago loses its history (an older, smaller one may
// still fit beside the rest).
class TPageHistories {
public:
    static constexpr size_t KeptPages = 16;
    static constexpr size_t KeptCharacters = size_t{16} * 1024 * 1024;

    explicit TPageHistories(size_t pages = KeptPages, size_t characters = KeptCharacters)
        : m_pages(pages), m_characters(characters)
    {
    }

    /// Keeps `history` for page `page`, left just now with a text of `characters` characters.
    void Keep(int page, TEditHistory history, size_t characters);
    /// Takes out page `page`'s history: empty when none is kept.
    TEditHistory Take(int page);

private:
    struct TKept {
        int Page;
        TEditHistory History;
        size_t Characters;
    };
    size_t m_pages;
    size_t m_characters;
    std::vector<TKept> m_kept; // the page left last first
};
