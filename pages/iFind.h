#pragma once

#include <bitset>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Finding a word in page text: a page's characters as UTF-8, as the store gives them out (a
// page of a legacy file decoded), so match places are places in the text the editor holds.
//
// Text and word are compared as units: one character each, folded so that full-width and
// half-width forms are the same (Ａ = A, ｶﾀｶﾅ = カタカナ, ｶﾞ = ガ, １２３ = 123, the
// ideographic space = a space) and, unless asked otherwise, so that case does not count.
// Hiragana and katakana stay apart. A line end (CR LF, a lone CR or LF) is one unit, so a
// word may run across lines. A byte that is not part of valid UTF-8 is a unit that matches
// nothing, and a word holding one is never found.
//
// Finding takes time in proportion to the text whatever the word: a quick scan for the bytes a
// match can begin with serves ordinary text, and where its tries would cost more than the
// text's length (a word that repeats itself over text that nearly matches it everywhere) the
// rest is searched as folded text, a block at a time, by memmem's linear search.

enum class TCaseSense { Ignore, Match };

/// `c` with its width folded and, unless `caseSense` is Match, its case.
char32_t FoldCharacter(char32_t c, TCaseSense caseSense);

/// Where a match lies in the text: bytes [Start, End).
struct TMatch {
    size_t Start = 0;
    size_t End = 0;
    friend bool operator==(const TMatch&, const TMatch&) = default;
};

// A word compiled for finding: its folded units and a quick test of the bytes a match can
// begin with, so most of the text is passed over many bytes at a time.
class TFindPattern {
public:
    TFindPattern(std::string_view word, TCaseSense caseSense);

    /// True when the pattern can match nothing: an empty word, or one with invalid bytes.
    bool MatchesNothing() const { return m_units.empty(); }

    /// The first match that starts at or after byte `from`.
    std::optional<TMatch> FindNext(std::string_view text, size_t from = 0) const;
    /// The match that begins exactly at byte `at`, if one does: where it ends.
    std::optional<size_t> MatchAt(std::string_view text, size_t at) const;
    /// The last match that starts before byte `before`.
    std::optional<TMatch> FindLast(std::string_view text, size_t before = std::string_view::npos) const;

    /// FindNext and FindLast by the search of the folded text alone, which FindNext and
    /// FindLast fall back on; they give the same matches.
    std::optional<TMatch> FindNextFolded(std::string_view text, size_t from = 0) const;
    std::optional<TMatch> FindLastFolded(std::string_view text, size_t before = std::string_view::npos) const;

private:
    // One test of a byte: it passes when (byte | Mask) == Value.
    struct TByteTest {
        uint8_t Mask = 0;
        uint8_t Value = 0;
    };
    using TByteSet = std::bitset<256>;
    static constexpr size_t MaxTests = 4;
    // The bytes of a match's start that the quick scan tests: a kana's first two bytes are
    // those of nearly every kana, its third tells them apart.
    static constexpr size_t Tested = 3;
    // A character as text may hold it for a unit of the word: its bytes, and whether it is
    // a kana that stands for the unit only with a sound mark after it.
    struct TOriginal {
        std::string Bytes;
        bool TakesMark = false;
    };

    void BuildFilter();
    void AddPrefixes(const std::vector<std::vector<TOriginal>>& originals, size_t unit, size_t offset);
    std::vector<TOriginal> Originals(char32_t unit) const;
    static std::vector<TByteTest> Tests(const TByteSet& set);
    size_t NextCandidate(std::string_view text, size_t from) const;
    size_t NextCandidateScalar(std::string_view text, size_t from) const;
    std::optional<size_t> MatchEnd(std::string_view text, size_t at, size_t& examined) const;
    bool OverBudget(size_t examined, size_t scanned) const;

    std::u32string m_units;
    std::string m_folded; // the word as folded text
    TCaseSense m_case;
    TByteSet m_sets[Tested];                // the bytes that can stand at each offset of a match
    std::vector<TByteTest> m_tests[Tested]; // each set as few tests; empty: any byte
    bool m_quick = false;                   // the tests of the first byte are few enough to scan by
    size_t m_order[Tested] = {};            // the offsets in the order the scan tests them
};
