#include "iFind.h"

#include "FoldTables.h"
#include "SysUtils.h"
#include "Utf8.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <numeric>
#include <utility>
#include <vector>

namespace {

// The first place of `word` in `text`, in time linear in both: the C library's memmem where it
// has one (glibc's is a two-way search), Knuth, Morris and Pratt's search elsewhere (the C
// library of Windows has none).
const void* FindBytes(const char* text, size_t size, const char* word, size_t length)
{
#if defined(__GLIBC__)
    return memmem(text, size, word, length);
#else
    if (length == 0)
        return text;
    // border[i]: the length of the longest proper border of word[0..i].
    std::vector<size_t> border(length, 0);
    for (size_t i = 1, k = 0; i < length; ++i) {
        while (k > 0 && word[i] != word[k])
            k = border[k - 1];
        if (word[i] == word[k])
            ++k;
        border[i] = k;
    }
    for (size_t i = 0, k = 0; i < size; ++i) {
        while (k > 0 && text[i] != word[k])
            k = border[k - 1];
        if (text[i] == word[k] && ++k == length)
            return text + i + 1 - length;
    }
    return nullptr;
#endif
}

constexpr char32_t LineBreak = U'\n';
constexpr char32_t Invalid = 0xFFFFFFFFu; // no character has it
constexpr char32_t IdeographicSpace = 0x3000;
constexpr char32_t FullWidthFirst = 0xFF01;
constexpr char32_t FullWidthAsciiLast = 0xFF5E;
constexpr char32_t FullWidthOffset = 0xFF01 - 0x21;
constexpr char32_t HalfWidthLast = 0xFFEE;
constexpr char32_t KanaFirst = 0x3040;
constexpr char32_t KanaLast = 0x30FF;
constexpr char32_t CombiningVoicedMark = 0x3099;
constexpr char32_t CombiningSemiVoicedMark = 0x309A;
constexpr char32_t HalfWidthVoicedMark = 0xFF9E;
constexpr char32_t HalfWidthSemiVoicedMark = 0xFF9F;
// No character from here up to CaselessLast has a case, and CJK text lives there.
constexpr char32_t CaselessFirst = 0x3000;
constexpr char32_t CaselessLast = 0xA63F;

struct TUnit {
    char32_t Value = Invalid;
    size_t Length = 1;
};

// The character at p[0..left) as a unit, with its length; length 0 when the bytes there are
// not valid UTF-8.
TUnit Decode(const unsigned char* p, size_t left)
{
    const TUtf8Char c = DecodeUtf8(p, left);
    return c.Length ? TUnit{c.Value, c.Length} : TUnit{Invalid, 0};
}

std::string Encode(char32_t cp)
{
    std::string out;
    AppendUtf8(cp, out);
    return out;
}

template <size_t N>
char32_t Lookup(const fold::TPair (&table)[N], char32_t c)
{
    const auto* it = std::lower_bound(std::begin(table), std::end(table), c,
                                      [](const fold::TPair& pair, char32_t key) { return pair.From < key; });
    return it != std::end(table) && it->From == c ? it->To : c;
}

// 0 for the voiced sound mark, 1 for the semi-voiced one, in any of their forms; -1 otherwise.
int SoundMark(char32_t c)
{
    switch (c) {
    case CombiningVoicedMark:
    case HalfWidthVoicedMark: return 0;
    case CombiningSemiVoicedMark:
    case HalfWidthSemiVoicedMark: return 1;
    default: return -1;
    }
}

// The kana that `base` makes with sound mark `mark`, or 0 when it takes none.
char32_t Voiced(char32_t base, int mark)
{
    if (base < KanaFirst || base > KanaLast)
        return 0;
    const auto* it = std::lower_bound(std::begin(fold::VoicedKana), std::end(fold::VoicedKana), base,
                                      [](const fold::TVoiced& v, char32_t key) { return v.Base < key; });
    for (; it != std::end(fold::VoicedKana) && it->Base == base; ++it) {
        if (it->Mark == mark)
            return it->Composed;
    }
    return 0;
}

// The unit that begins at text[at]: a character folded, a line end, or one invalid byte.
TUnit UnitAt(std::string_view text, size_t at, TCaseSense caseSense)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data()) + at;
    const size_t left = text.size() - at;
    if (p[0] < 0x80) {
        if (p[0] == '\r')
            return {LineBreak, left > 1 && p[1] == '\n' ? size_t{2} : size_t{1}};
        return {FoldCharacter(p[0], caseSense), 1};
    }
    TUnit unit = Decode(p, left);
    if (unit.Length == 0)
        return {Invalid, 1};
    unit.Value = FoldCharacter(unit.Value, caseSense);
    // A kana and the sound mark after it are one character, however each is written.
    if (unit.Value >= KanaFirst && unit.Value <= KanaLast && unit.Length < left) {
        const TUnit next = Decode(p + unit.Length, left - unit.Length);
        const int mark = next.Length ? SoundMark(next.Value) : -1;
        if (const char32_t composed = mark >= 0 ? Voiced(unit.Value, mark) : 0)
            return {composed, unit.Length + next.Length};
    }
    return unit;
}

// False where text[at] continues the unit before it: the LF of a CR LF, or a sound mark that
// the kana before it takes.
bool IsUnitStart(std::string_view text, size_t at)
{
    if (at == 0)
        return true;
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    if (p[at] == '\n')
        return p[at - 1] != '\r';
    if (p[at] < 0x80)
        return true;
    const TUnit here = Decode(p + at, text.size() - at);
    const int mark = here.Length ? SoundMark(here.Value) : -1;
    if (mark < 0)
        return true;
    size_t before = at - 1;
    while (before > 0 && at - before < 4 && (p[before] & 0xC0u) == 0x80u)
        --before;
    const TUnit prev = Decode(p + before, at - before);
    return prev.Length != at - before || Voiced(FoldCharacter(prev.Value, TCaseSense::Match), mark) == 0;
}

// How often the bytes of `set` stand in memo text, roughly: ASCII letters, digits and the
// space, and the bytes that nearly every kana and kanji begin with, count much; the rest little.
size_t Commonness(const std::bitset<256>& set)
{
    size_t common = 0;
    for (unsigned b = 0; b < 256; ++b) {
        if (!set[b])
            continue;
        const bool frequent = (b >= 'a' && b <= 'z') || (b >= '0' && b <= '9') || b == ' ' ||
                              (b >= 0xE3 && b <= 0xE9) || (b >= 0x80 && b <= 0x83);
        common += frequent ? 16 : 1;
    }
    return common;
}

// The first unit's start at or after byte `at`: past the rest of a character that `at` lies
// inside, the LF of a CR LF and a sound mark that the kana before it takes.
size_t UnitStartFrom(std::string_view text, size_t at)
{
    if (at >= text.size())
        return text.size();
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    size_t lead = at;
    while (lead > 0 && at - lead < 3 && (p[lead] & 0xC0u) == 0x80u)
        --lead;
    if (const TUnit c = Decode(p + lead, text.size() - lead); lead < at && c.Length > at - lead)
        at = lead + c.Length;
    if (at < text.size() && !IsUnitStart(text, at))
        at += UnitAt(text, at, TCaseSense::Match).Length;
    return at;
}

// A unit as folded text: the UTF-8 bytes of its folded character, a line end as LF, and a byte
// of invalid UTF-8 as 0xFF, which no character's bytes hold. UTF-8 is a prefix code and no
// character's bytes begin with a continuation byte, so the folded word's bytes stand in the
// folded text exactly where its units stand, never across a unit's middle.
void AppendFolded(char32_t unit, std::string& out)
{
    char bytes[4];
    size_t length;
    if (unit == Invalid) {
        bytes[0] = static_cast<char>(0xFF), length = 1;
    } else if (unit < 0x80) {
        bytes[0] = static_cast<char>(unit), length = 1;
    } else if (unit < 0x800) {
        bytes[0] = static_cast<char>(0xC0 | (unit >> 6)), length = 2;
    } else if (unit < 0x10000) {
        bytes[0] = static_cast<char>(0xE0 | (unit >> 12)), length = 3;
    } else {
        bytes[0] = static_cast<char>(0xF0 | (unit >> 18)), length = 4;
    }
    for (size_t i = 1; i < length; ++i)
        bytes[i] = static_cast<char>(0x80 | ((unit >> (6 * (length - 1 - i))) & 0x3F));
    out.append(bytes, length);
}

// The tries of the quick scan may cost this many units per byte of text passed, and this many
// in all besides, before the rest is searched as folded text; each stop of the scan costs as
// much as comparing this many units.
constexpr size_t TriesPerByte = 4;
constexpr size_t TriesBesides = 4096;
constexpr size_t StopCost = 16;
// Folded text is searched a block at a time (never less than twice the folded word): the
// first block small, so a match close by is found at once, and each next one twice as large
// up to the largest.
constexpr size_t FirstBlockBytes = 4 * 1024;
constexpr size_t LargestBlockBytes = 256 * 1024;
// Plain ASCII (no CR, nothing at or above 0x80) is folded this many bytes at a time.
constexpr size_t PlainRun = 32;

bool PlainAscii(const unsigned char* p)
{
    unsigned other = 0;
    for (size_t i = 0; i < PlainRun; ++i)
        other |= (p[i] & 0x80u) | (p[i] == '\r' ? 1u : 0u);
    return other == 0;
}

void FoldPlainAscii(const unsigned char* p, char* out, TCaseSense caseSense)
{
    if (caseSense == TCaseSense::Match) {
        std::memcpy(out, p, PlainRun);
        return;
    }
    for (size_t i = 0; i < PlainRun; ++i)
        out[i] = static_cast<char>(p[i] + (static_cast<unsigned>(p[i] - 'A') < 26u ? 'a' - 'A' : 0));
}

// Kana and kanji, most of a Japanese page, are three bytes from 0xE3 to 0xE9 (U+3000 to
// U+9FFF), which neither case nor width folding changes, but for the ideographic space.
constexpr size_t CjkBytes = 3;

bool IsSoundMarkAt(const unsigned char* p)
{
    return (p[0] == 0xE3 && p[1] == 0x82 && (p[2] == 0x99 || p[2] == 0x9A)) ||
           (p[0] == 0xEF && p[1] == 0xBE && (p[2] == 0x9E || p[2] == 0x9F));
}

// True when the character at p[0..left) is a kana or kanji that folds to itself and takes no
// sound mark from after it: its folded bytes are its own.
bool KeptAsItIs(const unsigned char* p, size_t left)
{
    if (left < CjkBytes || p[0] < 0xE3 || p[0] > 0xE9 || (p[1] & 0xC0u) != 0x80u || (p[2] & 0xC0u) != 0x80u)
        return false;
    const char32_t c = ((p[0] & 0x0Fu) << 12) | ((p[1] & 0x3Fu) << 6) | (p[2] & 0x3Fu);
    if (c == IdeographicSpace)
        return false;
    return c < KanaFirst || c > KanaLast || left < 2 * CjkBytes || !IsSoundMarkAt(p + CjkBytes);
}

// A stretch of page text as folded text, with where each of its units stands in the page.
class TFoldedText {
public:
    /// Empties it for units from byte `at` of the page text on.
    void Start(size_t at)
    {
        m_bytes.clear();
        m_breaks.assign(1, {0, at});
    }
    /// Folds the units of `text` from `at` (a unit's start) while they start before
    /// `untilStart`, or the folded text is shorter than `atLeast`; returns where it stopped.
    size_t Add(std::string_view text, size_t at, size_t untilStart, size_t atLeast, TCaseSense caseSense);
    /// Where the unit at folded offset `folded` (a unit's start, or the end) stands in the page.
    size_t Original(size_t folded) const
    {
        const auto it = std::upper_bound(m_breaks.begin(), m_breaks.end(), folded,
                                         [](size_t key, const TBreak& b) { return key < b.Folded; });
        return std::prev(it)->Original + (folded - std::prev(it)->Folded);
    }
    /// The first unit's start at or after folded offset `folded`.
    size_t UnitStartFrom(size_t folded) const
    {
        while (folded < m_bytes.size() && (static_cast<unsigned char>(m_bytes[folded]) & 0xC0u) == 0x80u)
            ++folded;
        return folded;
    }
    const std::string& Bytes() const { return m_bytes; }
    /// The match of folded text [start, start + length) in the page.
    TMatch Match(size_t start, size_t length) const { return {Original(start), Original(start + length)}; }

private:
    // From each break on, folded and page offsets advance together.
    struct TBreak {
        size_t Folded;
        size_t Original;
    };
    std::string m_bytes;
    std::vector<TBreak> m_breaks;
};

size_t TFoldedText::Add(std::string_view text, size_t at, size_t untilStart, size_t atLeast,
                        TCaseSense caseSense)
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    m_bytes.reserve(std::max(atLeast, untilStart > at ? untilStart - at : 0) + PlainRun);
    // Where the text is not plain ASCII it goes unit by unit for a run's length at least.
    size_t unitsUntil = at;
    while (at < text.size() && (at < untilStart || m_bytes.size() < atLeast)) {
        if (at >= unitsUntil && at + PlainRun <= text.size() &&
            (at + PlainRun <= untilStart || m_bytes.size() < atLeast)) {
            if (PlainAscii(p + at)) {
                const size_t size = m_bytes.size();
                m_bytes.resize(size + PlainRun);
                FoldPlainAscii(p + at, m_bytes.data() + size, caseSense);
                at += PlainRun;
                continue;
            }
            unitsUntil = at + PlainRun;
        }
        if (KeptAsItIs(p + at, text.size() - at)) {
            // A run of them at once, never past a unit not asked for.
            const size_t limit = m_bytes.size() < atLeast ? unitsUntil + PlainRun
                                                          : std::min(unitsUntil + PlainRun, untilStart);
            size_t run = at + CjkBytes;
            while (run < limit && KeptAsItIs(p + run, text.size() - run))
                run += CjkBytes;
            m_bytes.append(text.data() + at, run - at);
            at = run;
            continue;
        }
        const TUnit unit = UnitAt(text, at, caseSense);
        const size_t size = m_bytes.size();
        AppendFolded(unit.Value, m_bytes);
        at += unit.Length;
        if (m_bytes.size() - size != unit.Length)
            m_breaks.push_back({m_bytes.size(), at});
    }
    return at;
}

} // namespace

char32_t FoldCharacter(char32_t c, TCaseSense caseSense)
{
    if (c == IdeographicSpace)
        return U' ';
    if (c >= FullWidthFirst && c <= HalfWidthLast)
        c = c <= FullWidthAsciiLast ? c - FullWidthOffset : Lookup(fold::WidthFolds, c);
    if (caseSense == TCaseSense::Match)
        return c;
    if (c < 0x80)
        return c >= 'A' && c <= 'Z' ? c + ('a' - 'A') : c;
    if (c >= CaselessFirst && c <= CaselessLast)
        return c;
    return Lookup(fold::CaseFolds, c);
}

TFindPattern::TFindPattern(std::string_view word, TCaseSense caseSense) : m_case(caseSense)
{
    for (size_t at = 0; at < word.size();) {
        const TUnit unit = UnitAt(word, at, caseSense);
        if (unit.Value == Invalid) {
            m_units.clear();
            m_folded.clear();
            return;
        }
        m_units += unit.Value;
        AppendFolded(unit.Value, m_folded);
        at += unit.Length;
    }
    if (!m_units.empty())
        BuildFilter();
}

// Every character, as bytes, that folds to `unit` on its own or as the start of a kana with
// its sound mark.
std::vector<TFindPattern::TOriginal> TFindPattern::Originals(char32_t unit) const
{
    if (unit == LineBreak)
        return {{"\r"}, {"\n"}};
    std::vector<std::pair<char32_t, bool>> found;
    const auto consider = [&](char32_t c) {
        if (FoldCharacter(c, m_case) == unit)
            found.emplace_back(c, false);
        for (int mark = 0; mark <= 1; ++mark) {
            if (Voiced(FoldCharacter(c, m_case), mark) == unit)
                found.emplace_back(c, true);
        }
    };
    consider(unit);
    for (char32_t c = 0; c < 0x80; ++c)
        consider(c);
    for (const fold::TPair& pair : fold::CaseFolds)
        consider(pair.From);
    for (const fold::TPair& pair : fold::WidthFolds)
        consider(pair.From);
    for (const fold::TVoiced& voiced : fold::VoicedKana)
        consider(voiced.Base);
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    std::vector<TOriginal> originals;
    for (const auto& [c, takesMark] : found)
        originals.push_back({Encode(c), takesMark});
    return originals;
}

void TFindPattern::BuildFilter()
{
    std::vector<std::vector<TOriginal>> originals;
    for (size_t unit = 0; unit < std::min(m_units.size(), Tested); ++unit)
        originals.push_back(Originals(m_units[unit]));
    AddPrefixes(originals, 0, 0);
    for (size_t k = 0; k < Tested; ++k) {
        if (!m_sets[k].all())
            m_tests[k] = Tests(m_sets[k]);
        if (m_tests[k].size() > MaxTests)
            m_tests[k].clear();
    }
    m_quick = !m_tests[0].empty();
    // The offsets with tests, those whose bytes are rarer in memo text first.
    std::iota(std::begin(m_order), std::end(m_order), size_t{0});
    std::stable_sort(std::begin(m_order), std::end(m_order), [this](size_t a, size_t b) {
        return std::pair(m_tests[a].empty(), Commonness(m_sets[a])) <
               std::pair(m_tests[b].empty(), Commonness(m_sets[b]));
    });
}

// Sets the bytes that can stand at offsets `offset` and on of a match, where its unit `unit`
// begins at that offset.
void TFindPattern::AddPrefixes(const std::vector<std::vector<TOriginal>>& originals, size_t unit,
                               size_t offset)
{
    if (offset >= Tested)
        return;
    if (unit >= m_units.size()) {
        // The word has ended: anything may follow it.
        for (size_t k = offset; k < Tested; ++k)
            m_sets[k].set();
        return;
    }
    for (const TOriginal& original : originals[unit]) {
        for (size_t k = 0; k < original.Bytes.size() && offset + k < Tested; ++k)
            m_sets[offset + k].set(static_cast<unsigned char>(original.Bytes[k]));
        const size_t next = offset + original.Bytes.size();
        if (next >= Tested)
            continue;
        // A sound mark, or the LF of a CR LF, may come before the next unit.
        if (original.TakesMark || original.Bytes == "\r") {
            for (size_t k = next; k < Tested; ++k)
                m_sets[k].set();
        } else {
            AddPrefixes(originals, unit + 1, next);
        }
    }
}

// The bytes of `set` as tests (byte | Mask) == Value, neighbours that differ in one bit merged.
std::vector<TFindPattern::TByteTest> TFindPattern::Tests(const TByteSet& set)
{
    std::vector<TByteTest> tests;
    for (unsigned b = 0; b < 256; ++b) {
        if (set[b])
            tests.push_back({0, static_cast<uint8_t>(b)});
    }
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < tests.size() && !merged; ++i) {
            for (size_t j = i + 1; j < tests.size() && !merged; ++j) {
                const unsigned diff = tests[i].Value ^ tests[j].Value;
                if (tests[i].Mask != tests[j].Mask || (diff & (diff - 1)) != 0)
                    continue;
                tests[i] = {static_cast<uint8_t>(tests[i].Mask | diff),
                            static_cast<uint8_t>(tests[i].Value | diff)};
                tests.erase(tests.begin() + static_cast<std::ptrdiff_t>(j));
                merged = true;
            }
        }
    }
    return tests;
}

std::optional<size_t> TFindPattern::MatchAt(std::string_view text, size_t at) const
{
    size_t examined = 0;
    return MatchEnd(text, at, examined);
}

// MatchAt, adding what the try costs to `examined`: the units it compares and the stop.
std::optional<size_t> TFindPattern::MatchEnd(std::string_view text, size_t at, size_t& examined) const
{
    examined += StopCost;
    if (MatchesNothing() || at >= text.size() || !IsUnitStart(text, at))
        return std::nullopt;
    size_t end = at;
    for (const char32_t want : m_units) {
        if (end >= text.size())
            return std::nullopt;
        const TUnit unit = UnitAt(text, end, m_case);
        ++examined;
        if (unit.Value != want)
            return std::nullopt;
        end += unit.Length;
    }
    return end;
}

bool TFindPattern::OverBudget(size_t examined, size_t scanned) const
{
    return examined > TriesPerByte * scanned + TriesBesides;
}

size_t TFindPattern::NextCandidateScalar(std::string_view text, size_t from) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = from; i < text.size(); ++i) {
        bool pass = true;
        for (size_t k = 0; k < Tested && pass && i + k < text.size(); ++k)
            pass = m_sets[k][p[i + k]];
        if (pass)
            return i;
    }
    return std::string_view::npos;
}

// The text is tested a block of bytes at a time: a match can begin only where a byte passes
// the first tests, the byte after it the second ones and the next the third. Where the
// processor has wider vectors the same code runs on them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__ELF__)
__attribute__((target_clones("avx2", "default")))
#endif
size_t
TFindPattern::NextCandidate(std::string_view text, size_t from) const
{
    if (!m_quick)
        return NextCandidateScalar(text, from);
    constexpr size_t Lanes = 32;
    using TVec = uint8_t __attribute__((vector_size(Lanes)));
    using TWide = uint64_t __attribute__((vector_size(Lanes)));
    TVec mask[Tested][MaxTests], value[Tested][MaxTests];
    size_t count[Tested];
    for (size_t k = 0; k < Tested; ++k) {
        const size_t offset = m_order[k];
        count[k] = m_tests[offset].size();
        for (size_t t = 0; t < count[k]; ++t) {
            mask[k][t] = TVec{} + m_tests[offset][t].Mask;
            value[k][t] = TVec{} + m_tests[offset][t].Value;
        }
    }
    const auto none = [](const TVec& v) {
        const TWide wide = reinterpret_cast<TWide>(v);
        return (wide[0] | wide[1] | wide[2] | wide[3]) == 0;
    };
    // The lanes whose byte at the k-th tested offset from `at` passes its tests.
    const auto pass = [&](size_t k, size_t at, TVec& passed) {
        TVec bytes;
        std::memcpy(&bytes, text.data() + at + m_order[k], Lanes);
        passed = TVec{};
        for (size_t t = 0; t < count[k]; ++t)
            passed |= reinterpret_cast<TVec>((bytes | mask[k][t]) == value[k][t]);
    };
    // The rarest offset first: where most blocks end there (a word's ASCII letter in any
    // text), a branch after its test saves the others. Where many pass it (the last byte of a
    // kana in Japanese text), that branch goes either way at random and costs more than the
    // further tests: after a stretch in which one block in sixteen passed, every block takes
    // every test before the one branch, for the rest of the text.
    constexpr size_t Stretch = 64;
    constexpr size_t ManyPassed = Stretch / 16;
    size_t blocks = 0;
    size_t passedFirst = 0;
    bool branchFirst = true;
    size_t i = from;
    for (; i + Lanes + Tested - 1 <= text.size(); i += Lanes) {
        TVec hit;
        pass(0, i, hit);
        if (branchFirst) {
            const bool any = !none(hit);
            passedFirst += any ? 1 : 0;
            if (++blocks == Stretch) {
                branchFirst = passedFirst < ManyPassed;
                blocks = passedFirst = 0;
            }
            if (!any)
                continue;
        }
        for (size_t k = 1; k < Tested && count[k]; ++k) {
            TVec passed;
            pass(k, i, passed);
            hit &= passed;
        }
        if (none(hit))
            continue;
        for (size_t lane = 0; lane < Lanes; ++lane) {
            if (hit[lane])
                return i + lane;
        }
    }
    return NextCandidateScalar(text, i);
}

std::optional<TMatch> TFindPattern::FindNext(std::string_view text, size_t from) const
{
    if (MatchesNothing())
        return std::nullopt;
    size_t examined = 0;
    for (size_t at = from; at < text.size(); ++at) {
        at = NextCandidate(text, at);
        if (at == std::string_view::npos)
            break;
        if (const std::optional<size_t> end = MatchEnd(text, at, examined))
            return TMatch{at, *end};
        if (OverBudget(examined, at - from))
            return FindNextFolded(text, at + 1);
    }
    return std::nullopt;
}

std::optional<TMatch> TFindPattern::FindLast(std::string_view text, size_t before) const
{
    std::optional<TMatch> last;
    if (MatchesNothing())
        return last;
    size_t examined = 0;
    // The scan needs no byte beyond the tested ones of a match that starts before `before`.
    const std::string_view scanned =
        before < text.size() ? text.substr(0, std::min(text.size(), before + Tested - 1)) : text;
    for (size_t at = 0; at < text.size() && at < before; ++at) {
        at = NextCandidate(scanned, at);
        if (at == std::string_view::npos || at >= before)
            break;
        if (const std::optional<size_t> end = MatchEnd(text, at, examined))
            last = TMatch{at, *end};
        if (OverBudget(examined, at))
            return FindLastFolded(text, before);
    }
    return last;
}

std::optional<TMatch> TFindPattern::FindNextFolded(std::string_view text, size_t from) const
{
    if (MatchesNothing() || from >= text.size())
        return std::nullopt;
    // The folded text begins where a unit begins, as it does when read from the start.
    size_t at = UnitStartFrom(text, from);
    const size_t largest = std::max(LargestBlockBytes, 2 * m_folded.size());
    size_t block = std::max(FirstBlockBytes, 2 * m_folded.size());
    TFoldedText folded;
    for (; at < text.size(); block = std::min(2 * block, largest)) {
        folded.Start(at);
        const size_t end = folded.Add(text, at, at, block, m_case);
        const std::string& bytes = folded.Bytes();
        if (const void* hit = FindBytes(bytes.data(), bytes.size(), m_folded.data(), m_folded.size()))
            return folded.Match(static_cast<size_t>(static_cast<const char*>(hit) - bytes.data()),
                                m_folded.size());
        if (end >= text.size())
            break;
        // The next block begins with the units a match may still begin with.
        at = folded.Original(folded.UnitStartFrom(bytes.size() - m_folded.size() + 1));
    }
    return std::nullopt;
}

std::optional<TMatch> TFindPattern::FindLastFolded(std::string_view text, size_t before) const
{
    if (MatchesNothing())
        return std::nullopt;
    const size_t largest = std::max(LargestBlockBytes, 2 * m_folded.size());
    size_t block = std::max(FirstBlockBytes, 2 * m_folded.size());
    const std::string reversedWord(m_folded.rbegin(), m_folded.rend());
    TFoldedText folded;
    std::string reversed;
    // Blocks from `before` back to the start; in each, the last match is the first match of
    // the word reversed in the block reversed.
    for (size_t end = std::min(before, text.size()); end > 0; block = std::min(2 * block, largest)) {
        const size_t at = UnitStartFrom(text, end > block ? end - block : 0);
        folded.Start(at);
        const size_t next = folded.Add(text, at, end, 0, m_case);
        const size_t starts = folded.Bytes().size(); // the folded units that start before `end`
        folded.Add(text, next, next, starts + m_folded.size() - 1, m_case);
        const std::string& bytes = folded.Bytes();
        const size_t length = std::min(bytes.size(), starts + m_folded.size() - 1);
        reversed.assign(bytes.rend() - static_cast<std::ptrdiff_t>(length), bytes.rend());
        if (const void* hit =
                FindBytes(reversed.data(), reversed.size(), reversedWord.data(), reversedWord.size())) {
            const size_t fromEnd = static_cast<size_t>(static_cast<const char*>(hit) - reversed.data());
            return folded.Match(length - fromEnd - m_folded.size(), m_folded.size());
        }
        end = at;
    }
    return std::nullopt;
}
