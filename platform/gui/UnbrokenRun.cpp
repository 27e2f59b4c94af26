#include "UnbrokenRun.h"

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
    constexpr char16_t CjkFirst = 0x2E80;
    constexpr char16_t CjkLast = 0x9FFF;
    constexpr char16_t CompatFirst = 0xF900;
    constexpr char16_t CompatLast = 0xFAFF;
    constexpr char16_t FullWidthFirst = 0xFF00;
    constexpr char16_t FullWidthLast = 0xFFEF;
    return IsSpace(c) || (c >= CjkFirst && c <= CjkLast) || (c >= CompatFirst && c <= CompatLast) ||
           (c >= FullWidthFirst && c <= FullWidthLast);
}

} // namespace

bool HasUnbrokenRun(std::u16string_view text)
{
    if (text.size() <= UnbrokenRunLimit)
        return false;
    size_t run = 0;
    for (const char16_t c : text) {
        if (IsBreakPoint(c))
            run = 0;
        else if (++run > UnbrokenRunLimit)
            return true;
    }
    return false;
}
