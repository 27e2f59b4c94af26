#include "iFind.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <optional>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

constexpr TCaseSense Ignore = TCaseSense::Ignore;
constexpr TCaseSense Match = TCaseSense::Match;

struct TFindCase {
    const char* name;
    std::string text;
    std::string word;
    TCaseSense caseSense;
    std::optional<TMatch> first; // the first match from the start, in bytes
    friend void PrintTo(const TFindCase& c, std::ostream* out) { *out << c.name; }
};

// Texts are page bytes (lines ended by CR LF where they have line ends).
// clang-format off
const TFindCase FindCases[] = {
    {"case ignored", "a Memo b", "mEMO", Ignore, TMatch{2, 6}},
    {"case asked for: other case is no match", "a Memo b", "memo", Match, std::nullopt},
    {"case asked for: same case", "memo Memo", "Memo", Match, TMatch{5, 9}},
    {"case beyond ASCII", "Привет", "пРИВЕТ", Ignore, TMatch{0, 12}},
    {"kelvin sign is a k", "\xE2\x84\xAA", "k", Ignore, TMatch{0, 3}},
    {"full-width letter is the letter", "x\xEF\xBC\xA1y", "a", Ignore, TMatch{1, 4}},
    {"full-width word, half-width text", "say abc", "\xEF\xBC\xA1\xEF\xBD\x82\xEF\xBD\x83", Ignore, TMatch{4, 7}},
    {"full-width letter keeps its case when asked", "\xEF\xBC\xA1", "a", Match, std::nullopt},
    {"full-width digits", "\xEF\xBC\x91\xEF\xBC\x92\xEF\xBC\x93", "123", Ignore, TMatch{0, 9}},
    {"ideographic space is a space", "a\xE3\x80\x80" "b", "a b", Ignore, TMatch{0, 5}},
    {"half-width katakana", "ｶﾀｶﾅ", "カタカナ", Ignore, TMatch{0, 12}},
    {"full-width katakana found by half-width word", "カタカナ", "ｶﾀｶﾅ", Ignore, TMatch{0, 12}},
    {"half-width voiced kana is one kana", "ｶﾞｲﾄﾞ", "ガイド", Ignore, TMatch{0, 15}},
    {"voiced kana found by half-width word", "ガイド", "ｶﾞｲﾄﾞ", Ignore, TMatch{0, 9}},
    {"semi-voiced kana", "ﾊﾟﾝ", "パン", Ignore, TMatch{0, 9}},
    {"combining sound mark", "か\xE3\x82\x99", "が", Ignore, TMatch{0, 6}},
    {"unvoiced kana does not match voiced", "ｶﾞ ガ", "カ", Ignore, std::nullopt},
    {"a sound mark is not found inside a voiced kana", "ｶﾞ", "ﾞ", Ignore, std::nullopt},
    {"lone half-width sound mark", "aﾞ", "゛", Ignore, TMatch{1, 4}},
    {"hiragana is not katakana", "カナ", "かな", Ignore, std::nullopt},
    {"match at the text's very start", "word\r\nrest\r\n", "word", Ignore, TMatch{0, 4}},
    {"match at the text's very end", "rest\r\nword", "word", Ignore, TMatch{6, 10}},
    {"match of the last line with its line end", "a\r\nword\r\n", "word\r\n", Ignore, TMatch{3, 9}},
    {"across lines, the word's LF for the text's CR LF", "ab\r\ncd\r\n", "b\ncd", Ignore, TMatch{1, 6}},
    {"a line end in the word is any line end", "ab\rcd", "b\r\nc", Ignore, TMatch{1, 4}},
    {"the LF of a CR LF does not begin a match", "a\r\nb", "\nb", Ignore, TMatch{1, 4}},
    {"invalid bytes in the text never match", "a\xFF" "b", "ab", Ignore, std::nullopt},
    {"invalid bytes beside a match", "\xFF" "ab\xE3\x81", "ab", Ignore, TMatch{1, 3}},
    {"a cut sequence is not its character", "\xE3\x81", "\xE3\x81\x82", Ignore, std::nullopt},
    {"a word with invalid bytes matches nothing", "a\xFF" "b", "a\xFF" "b", Ignore, std::nullopt},
    {"empty word", "anything", "", Ignore, std::nullopt},
    {"word longer than the text", "ab", "abc", Ignore, std::nullopt},
};
// clang-format on

class FindTable : public testing::TestWithParam<TFindCase> {};

TEST_P(FindTable, FirstMatch)
{
    const TFindCase& c = GetParam();
    EXPECT_EQ(TFindPattern(c.word, c.caseSense).FindNext(c.text), c.first);
    // The last match of a text with one match is that match.
    EXPECT_EQ(TFindPattern(c.word, c.caseSense).FindLast(c.text), c.first);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindTable, testing::ValuesIn(FindCases), [](const auto& param) {
    std::string name = param.param.name;
    for (char& ch : name)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

TEST(FindPattern, EmptyOrInvalidWordMatchesNothing)
{
    EXPECT_TRUE(TFindPattern("", Ignore).MatchesNothing());
    EXPECT_TRUE(TFindPattern("a\x80", Ignore).MatchesNothing());
    EXPECT_FALSE(TFindPattern("a", Ignore).MatchesNothing());
}

TEST(FindPattern, NextFromAndLastBefore)
{
    const std::string text = "ab ab ab";
    const TFindPattern pattern("AB", Ignore);
    EXPECT_EQ(pattern.FindNext(text, 1), (TMatch{3, 5}));
    EXPECT_EQ(pattern.FindNext(text, 7), std::nullopt);
    // Backward: the last match that starts before the byte, wherever it ends.
    EXPECT_EQ(pattern.FindLast(text, 4), (TMatch{3, 5}));
    EXPECT_EQ(pattern.FindLast(text, 3), (TMatch{0, 2}));
    EXPECT_EQ(pattern.FindLast(text, 1), (TMatch{0, 2}));
    EXPECT_EQ(pattern.FindLast(text, 0), std::nullopt);
    EXPECT_EQ(pattern.FindLast(text), (TMatch{6, 8}));
}

// The text is passed over in blocks; a match must be found wherever it falls in one, and
// where a candidate at a block's end is confirmed by the next block's first byte.
TEST(FindPattern, EveryOffsetInLongText)
{
    for (const char* word : {"zebra", "ゼブラ", "z"}) {
        const TFindPattern pattern(word, Ignore);
        for (size_t offset = 0; offset < 100; ++offset) {
            std::string text(offset, 'y');
            text += "Zy"; // a near miss first
            text += word;
            text += std::string(offset % 7, 'y');
            const size_t at = offset + 2;
            const std::optional<TMatch> found = pattern.FindNext(text);
            if (std::string_view(word) == "z") {
                EXPECT_EQ(found, (TMatch{offset, offset + 1}));
                continue;
            }
            EXPECT_EQ(found, (TMatch{at, at + std::string_view(word).size()})) << word << " at " << offset;
            EXPECT_EQ(pattern.FindLast(text), found);
        }
    }
}

// The quick test of the bytes a match can begin with must never pass over one: on random
// text built of every form that folds, the first and the last match are those that trying
// every byte finds.
TEST(FindPattern, FindsWhatTryingEveryByteFinds)
{
    // clang-format off
    const std::string_view pieces[] = {"a", "A", "ａ", "Ａ", "b", "ｂ", "ｶ", "ﾞ", "ガ", "カ", "\xE3\x82\x99",
                                       "\r", "\n", "\r\n", "\xFF", "\xE3\x81", "😀", " ", "　", "k",
                                       "\xE2\x84\xAA", "ß", "ς", "σ", "Σ", "ﾊ", "ﾟ", "パ", "1", "１"};
    // clang-format on
    std::mt19937 random(7);
    const auto piece = [&] { return pieces[random() % std::size(pieces)]; };
    for (int round = 0; round < 3000; ++round) {
        std::string text;
        std::string word;
        for (size_t i = random() % 60; i > 0; --i)
            text += piece();
        for (size_t i = 1 + random() % 3; i > 0; --i)
            word += piece();
        const TFindPattern pattern(word, round % 2 ? TCaseSense::Match : TCaseSense::Ignore);
        const size_t from = text.empty() ? 0 : random() % text.size();
        std::optional<TMatch> first;
        std::optional<TMatch> last;
        for (size_t at = 0; at < text.size(); ++at) {
            const std::optional<size_t> end = pattern.MatchAt(text, at);
            if (end && at >= from && !first)
                first = TMatch{at, *end};
            if (end && at < from)
                last = TMatch{at, *end};
        }
        ASSERT_EQ(pattern.FindNext(text, from), first)
            << "word " << word << " text " << text << " from " << from;
        ASSERT_EQ(pattern.FindLast(text, from), last)
            << "word " << word << " text " << text << " from " << from;
        ASSERT_EQ(pattern.FindNextFolded(text, from), first)
            << "word " << word << " text " << text << " from " << from;
        ASSERT_EQ(pattern.FindLastFolded(text, from), last)
            << "word " << word << " text " << text << " from " << from;
    }
}

// A word that overlaps itself: forward, the first match that starts at or after the byte;
// backward, the last that starts before it. So a step from a match's start (or one byte past
// it, forward) always moves on to the next match, never back to the same one.
struct TOverlapCase {
    std::string text;
    std::string word;
    size_t from;
    std::optional<TMatch> next;
    std::optional<TMatch> last;
};

// clang-format off
const TOverlapCase OverlapCases[] = {
    {"a---b", "--", 0, TMatch{1, 3}, std::nullopt},
    {"a---b", "--", 1, TMatch{1, 3}, std::nullopt},
    {"a---b", "--", 2, TMatch{2, 4}, TMatch{1, 3}},
    {"a---b", "--", 3, std::nullopt, TMatch{2, 4}},
    {"a---b", "--", 5, std::nullopt, TMatch{2, 4}},
    {"aaaa", "AA", 1, TMatch{1, 3}, TMatch{0, 2}},
    {"aaaa", "AA", 3, std::nullopt, TMatch{2, 4}},
    // The same kana in three spellings of 6, 3 and 6 bytes.
    {"ｶﾞガカ\xE3\x82\x99", "ガガ", 1, TMatch{6, 15}, TMatch{0, 9}},
    {"ｶﾞガカ\xE3\x82\x99", "ガガ", 6, TMatch{6, 15}, TMatch{0, 9}},
    {"ｶﾞガカ\xE3\x82\x99", "ガガ", 7, std::nullopt, TMatch{6, 15}},
};
// clang-format on

TEST(FindPattern, AWordThatOverlapsItselfIsFoundAtEachPlaceBothWays)
{
    for (const TOverlapCase& c : OverlapCases) {
        const TFindPattern pattern(c.word, Ignore);
        EXPECT_EQ(pattern.FindNext(c.text, c.from), c.next) << c.text << " from " << c.from;
        EXPECT_EQ(pattern.FindLast(c.text, c.from), c.last) << c.text << " before " << c.from;
        EXPECT_EQ(pattern.FindNextFolded(c.text, c.from), c.next) << c.text << " from " << c.from;
        EXPECT_EQ(pattern.FindLastFolded(c.text, c.from), c.last) << c.text << " before " << c.from;
    }
}

std::string Repeat(std::string_view piece, size_t times)
{
    std::string out;
    for (size_t i = 0; i < times; ++i)
        out += piece;
    return out;
}

// Text of `units` pieces drawn from `pieces` by a fixed seed.
template <size_t N>
std::string Mixed(const std::string_view (&pieces)[N], size_t units, unsigned seed)
{
    std::mt19937 random(seed);
    std::string out;
    for (size_t i = 0; i < units; ++i)
        out += pieces[random() % N];
    return out;
}

// clang-format off
const std::string_view FoldedForms[] = {"ｶﾞ", "ガ", "カ\xE3\x82\x99", "ｶ\xE3\x82\x99", "カﾞ", "カ", "Ａ", "a", "A",
                                        "\r\n", "\r", "\n", "\xE2\x84\xAA", "ｋ", "k", " "};
const std::string_view InvalidBeside[] = {"\xFF", "\xE3\x81", "\x80", "\xF0\x9F\x98", "😀", "a", "b", "B", "ａ", "ﾞ"};
// clang-format on

struct TLongCase {
    const char* name;
    std::string text;
    std::string word;
    TCaseSense caseSense;
};

// Texts long enough to be searched as folded text in many blocks, and the quick scan's way
// over them, against trying the word at every byte.
const TLongCase LongCases[] = {
    {"a word that repeats itself over text that nearly matches it",
     Repeat("00 ", 20000) + Repeat("00 ", 300) + "01" + Repeat("00 ", 20000) + Repeat("00 ", 300) + "01",
     Repeat("00 ", 300) + "01", Ignore},
    {"overlapping matches everywhere", Repeat("Aba", 25000), "abaABA", Ignore},
    {"folded forms of differing byte lengths", Mixed(FoldedForms, 40000, 1), "ガa\nk", Ignore},
    {"the same, case asked for", Mixed(FoldedForms, 40000, 2), "ガA\r\nk", Match},
    {"invalid bytes beside the matches", Mixed(InvalidBeside, 60000, 3), "b😀a", Ignore},
    {"matches at the text's very ends", "ｴﾝﾄﾞ" + Repeat("x ｴﾝ y ", 20000) + "ｴﾝﾄﾞ", "エンド", Ignore},
};

void PrintTo(const TLongCase& c, std::ostream* out)
{
    *out << c.name;
}

class LongFindTable : public testing::TestWithParam<TLongCase> {};

TEST_P(LongFindTable, FindsWhatTryingEveryByteFinds)
{
    const TLongCase& c = GetParam();
    const TFindPattern pattern(c.word, c.caseSense);
    std::vector<TMatch> all;
    for (size_t at = 0; at < c.text.size(); ++at) {
        if (const std::optional<size_t> end = pattern.MatchAt(c.text, at))
            all.push_back({at, *end});
    }
    ASSERT_FALSE(all.empty());
    std::vector<size_t> places{0, all.front().Start + 1, all.back().Start, all.back().Start + 1,
                               c.text.size()};
    for (size_t at = 0; at < c.text.size(); at += c.text.size() / 50 + 7)
        places.push_back(at);
    for (const size_t from : places) {
        const auto next =
            std::find_if(all.begin(), all.end(), [&](const TMatch& m) { return m.Start >= from; });
        const std::optional<TMatch> first = next == all.end() ? std::nullopt : std::optional(*next);
        const std::optional<TMatch> last =
            next == all.begin() ? std::nullopt : std::optional(*std::prev(next));
        EXPECT_EQ(pattern.FindNext(c.text, from), first) << "from " << from;
        EXPECT_EQ(pattern.FindNextFolded(c.text, from), first) << "from " << from;
        EXPECT_EQ(pattern.FindLast(c.text, from), last) << "before " << from;
        EXPECT_EQ(pattern.FindLastFolded(c.text, from), last) << "before " << from;
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, LongFindTable, testing::ValuesIn(LongCases), [](const auto& param) {
    std::string name = param.param.name;
    for (char& ch : name)
        ch = std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
    return name;
});

} // namespace
