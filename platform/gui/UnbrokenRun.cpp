#include "UnbrokenRun.h"

#include <algorithm>

namespace {

// White space in Unicode's sense (as the editors break at it).
bool IsSpace(char16_t c)
{
    return (c >= 0x09 && c <= 0x0D) || c == 0x20 || c == 0x85 || c == 0xA0 || c == 0x1680 ||
           (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
           c == 0x3000;
}

// Word wrap may break after white space and around CJK characters (ideographs, kana,
// full-width forms), so long Japanese lines without spaces are no trouble to it.
bool IsBreakPoint(char16_t c)
{
    constexpr char16_t AsciiEnd = 0x80;
    if (c < AsciiEnd) // most of what is typed: answered in two tests
        return c == 0x20 || (c >= 0x09 && c <= 0x0D);
    constexpr char16_t CjkFirst = 0x2E80;
    constexpr char16_t CjkLast = 0x9FFF;
    constexpr char16_t CompatFirst = 0xF900;
    constexpr char16_t CompatLast = 0xFAFF;
    constexpr char16_t FullWidthFirst = 0xFF00;
    constexpr char16_t FullWidthLast = 0xFFEF;
    return IsSpace(c) || (c >= CjkFirst && c <= CjkLast) || (c >= CompatFirst && c <= CompatLast) ||
           (c >= FullWidthFirst && c <= FullWidthLast);
}

// The run without a break point that ends where the text read so far ends, read part by part.
class TRunScan {
public:
    /// Reads `part` on; true once a run is longer than UnbrokenRunLimit.
    bool Read(std::u16string_view part)
    {
        for (const char16_t c : part) {
            if (IsBreakPoint(c))
                m_run = 0;
            else if (++m_run > UnbrokenRunLimit)
                return true;
        }
        return false;
    }

private:
    size_t m_run = 0;
};

} // namespace

bool HasUnbrokenRun(std::u16string_view text)
{
    return text.size() > UnbrokenRunLimit && TRunScan().Read(text);
}

bool HasUnbrokenRunAtEdit(std::u16string_view text, size_t start, size_t end, std::u16string_view inserted)
{
    end = std::min(end, text.size());
    start = std::min(start, end);
    // A run that takes in the edit reaches at most this far on either side of it.
    constexpr size_t Reach = UnbrokenRunLimit + 1;
    const size_t from = start - std::min(start, Reach);
    TRunScan scan;
    return scan.Read(text.substr(from, start - from)) || scan.Read(inserted) ||
           scan.Read(text.substr(end, Reach));
}
