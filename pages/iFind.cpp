#include "iFind.h"

#include "FoldTables.h"
#include "SysUtils.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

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
constexpr char32_t MaxCodePoint = 0x10FFFF;

struct TUnit {
    char32_t Value = Invalid;
    size_t Length = 1;
};

// The code point of the valid UTF-8 sequence at p[0..left), with its length; length 0 when the
// bytes there are not valid UTF-8.
TUnit Decode(const unsigned char* p, size_t left)
{
    const unsigned char b0 = p[0];
    size_t length;
    char32_t cp;
    char32_t min;
    if (b0 < 0x80)
        return {b0, 1};
    if (b0 >= 0xC2 && b0 <= 0xDF)
        length = 2, cp = b0 & 0x1Fu, min = 0x80;
    else if (b0 >= 0xE0 && b0 <= 0xEF)
        length = 3, cp = b0 & 0x0Fu, min = 0x800;
    else if (b0 >= 0xF0 && b0 <= 0xF4)
        length = 4, cp = b0 & 0x07u, min = 0x10000;
    else
        return {Invalid, 0};
    if (left < length)
        return {Invalid, 0};
    for (size_t i = 1; i < length; ++i) {
        if ((p[i] & 0xC0u) != 0x80u)
            return {Invalid, 0};
        cp = (cp << 6) | (p[i] & 0x3Fu);
    }
    if (cp < min || cp > MaxCodePoint || (cp >= 0xD800 && cp <= 0xDFFF))
        return {Invalid, 0};
    return {cp, length};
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
            return;
        }
        m_units += unit.Value;
        at += unit.Length;
    }
    if (!m_units.empty())
        BuildFilter();
}

// Every character, as bytes, that folds to `unit` on its own or as the start of a kana with
// its sound mark.
std::vector<std::string> TFindPattern::Originals(char32_t unit) const
{
    if (unit == LineBreak)
        return {"\r", "\n"};
    std::vector<char32_t> found;
    const auto consider = [&](char32_t c) {
        if (FoldCharacter(c, m_case) == unit)
            found.push_back(c);
        for (int mark = 0; mark <= 1; ++mark) {
            if (Voiced(FoldCharacter(c, m_case), mark) == unit)
                found.push_back(c);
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
    std::vector<std::string> bytes;
    for (const char32_t c : found)
        bytes.push_back(Encode(c));
    return bytes;
}

void TFindPattern::BuildFilter()
{
    TByteSet afterFirstUnit;
    if (m_units.size() > 1) {
        for (const std::string& bytes : Originals(m_units[1]))
            afterFirstUnit.set(static_cast<unsigned char>(bytes[0]));
    }
    for (const std::string& bytes : Originals(m_units[0])) {
        m_first.set(static_cast<unsigned char>(bytes[0]));
        if (bytes.size() > 1) {
            m_second.set(static_cast<unsigned char>(bytes[1]));
        } else if (m_units.size() > 1) {
            m_second |= afterFirstUnit;
            if (bytes == "\r")
                m_second.set('\n');
        } else {
            m_second.set(); // a one-byte word: anything may follow
        }
    }
    m_firstTests = Tests(m_first);
    m_secondTests = m_second.all() ? std::vector<TByteTest>{} : Tests(m_second);
    if (m_secondTests.size() > MaxTests)
        m_secondTests.clear();
    if (m_firstTests.size() > MaxTests)
        m_firstTests.clear();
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
    if (MatchesNothing() || at >= text.size() || !IsUnitStart(text, at))
        return std::nullopt;
    size_t end = at;
    for (const char32_t want : m_units) {
        if (end >= text.size())
            return std::nullopt;
        const TUnit unit = UnitAt(text, end, m_case);
        if (unit.Value != want)
            return std::nullopt;
        end += unit.Length;
    }
    return end;
}

size_t TFindPattern::NextCandidateScalar(std::string_view text, size_t from) const
{
    const auto* p = reinterpret_cast<const unsigned char*>(text.data());
    for (size_t i = from; i < text.size(); ++i) {
        if (m_first[p[i]] && (i + 1 == text.size() || m_second[p[i + 1]]))
            return i;
    }
    return std::string_view::npos;
}

// The text is tested a block of bytes at a time: a match can begin only where a byte passes
// the first tests and the byte after it the second ones. Where the processor has wider
// vectors the same code runs on them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__) && defined(__ELF__)
__attribute__((target_clones("avx2", "default")))
#endif
size_t
TFindPattern::NextCandidate(std::string_view text, size_t from) const
{
    if (m_firstTests.empty())
        return NextCandidateScalar(text, from);
    constexpr size_t Lanes = 32;
    using TVec = uint8_t __attribute__((vector_size(Lanes)));
    using TWide = uint64_t __attribute__((vector_size(Lanes)));
    // Unused test slots repeat a used one, and an empty second list passes every byte.
    TVec firstMask[MaxTests], firstValue[MaxTests], secondMask[MaxTests], secondValue[MaxTests];
    for (size_t k = 0; k < MaxTests; ++k) {
        const TByteTest first = m_firstTests[std::min(k, m_firstTests.size() - 1)];
        const TByteTest second = m_secondTests.empty() ? TByteTest{0xFF, 0xFF}
                                                       : m_secondTests[std::min(k, m_secondTests.size() - 1)];
        for (size_t lane = 0; lane < Lanes; ++lane) {
            firstMask[k][lane] = first.Mask, firstValue[k][lane] = first.Value;
            secondMask[k][lane] = second.Mask, secondValue[k][lane] = second.Value;
        }
    }
    const char* p = text.data();
    size_t i = from;
    for (; i + Lanes + 1 <= text.size(); i += Lanes) {
        TVec here, next;
        std::memcpy(&here, p + i, Lanes);
        std::memcpy(&next, p + i + 1, Lanes);
        TVec a{}, b{};
        for (size_t k = 0; k < MaxTests; ++k) {
            a |= reinterpret_cast<TVec>((here | firstMask[k]) == firstValue[k]);
            b |= reinterpret_cast<TVec>((next | secondMask[k]) == secondValue[k]);
        }
        const TVec hit = a & b;
        const TWide wide = reinterpret_cast<TWide>(hit);
        if ((wide[0] | wide[1] | wide[2] | wide[3]) == 0)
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
    for (size_t at = from; at < text.size(); ++at) {
        at = NextCandidate(text, at);
        if (at == std::string_view::npos)
            break;
        if (const std::optional<size_t> end = MatchAt(text, at))
            return TMatch{at, *end};
    }
    return std::nullopt;
}

std::optional<TMatch> TFindPattern::FindLast(std::string_view text, size_t before) const
{
    std::optional<TMatch> last;
    if (MatchesNothing())
        return last;
    for (size_t at = 0; at < text.size() && at < before; ++at) {
        at = NextCandidate(text, at);
        if (at == std::string_view::npos || at >= before)
            break;
        if (const std::optional<size_t> end = MatchAt(text, at); end && *end <= before)
            last = TMatch{at, *end};
    }
    return last;
}
