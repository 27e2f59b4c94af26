/*
 * Converts numbers, trims and splits text, takes file names apart, formats local dates and writes
 * UTF-8. StrToIntDef strips blanks and sign, then lets the prefix choose between ParseHex and
 * ParseDecimal; both report failure through their result, so bad input ends as the caller's
 * default and not as an exception. The file name routines share PathNameStart as the border
 * between folder and name.
 */
#include "SysUtils.h"

#include <algorithm>
#include <ctime>
#include <vector>

namespace {

constexpr uint32_t HexDigitsMax = 8;

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Where the digits start when the text at `pos` carries a hexadecimal prefix, or npos.
size_t HexDigitsStart(const std::string& text, size_t pos)
{
    if (pos < text.size() && (text[pos] == '$' || text[pos] == 'x' || text[pos] == 'X'))
        return pos + 1;
    if (pos + 1 < text.size() && text[pos] == '0' && (text[pos + 1] == 'x' || text[pos + 1] == 'X'))
        return pos + 2;
    return std::string::npos;
}

bool ParseHex(const std::string& text, size_t pos, bool negative, int32_t& result)
{
    // A prefix with no digit after it, such as "0x", is no number.
    if (pos >= text.size())
        return false;
    uint32_t value = 0;
    uint32_t significant = 0;
    for (; pos < text.size(); ++pos) {
        const int digit = HexValue(text[pos]);
        if (digit < 0)
            return false;
        // Leading zeros do not count towards the eight digits: "$0000000001" is 1, while
        // "$100000000" has nine significant digits and is refused before the shift could lose the
        // top one.
        if (value != 0 || digit != 0)
            ++significant;
        if (significant > HexDigitsMax)
            return false;
        value = (value << 4) | static_cast<uint32_t>(digit);
    }
    // Negated as unsigned, where wrapping is defined: "-$1" becomes 0xFFFFFFFF, which is -1 as
    // int32_t, the same result as "$FFFFFFFF".
    if (negative)
        value = 0u - value;
    result = static_cast<int32_t>(value);
    return true;
}

bool ParseDecimal(const std::string& text, size_t pos, bool negative, int32_t& result)
{
    if (pos >= text.size())
        return false;
    // Accumulate the magnitude in 64 bits; the range check happens after every digit so
    // that any length of digits is handled without overflow.
    const int64_t limit = negative ? -static_cast<int64_t>(INT32_MIN) : INT32_MAX;
    int64_t value = 0;
    for (; pos < text.size(); ++pos) {
        const char c = text[pos];
        if (c < '0' || c > '9')
            return false;
        value = value * 10 + (c - '0');
        if (value > limit)
            return false;
    }
    // The negation is done in 64 bits, because the magnitude 2147483648 of "-2147483648" does not
    // fit an int32_t until it is negative.
    result = static_cast<int32_t>(negative ? -value : value);
    return true;
}

} // namespace

// Only spaces before the sign are skipped. Everything after it must be digits, so "12 " and "- 5"
// give the default, as does an empty text.
int32_t StrToIntDef(const std::string& text, int32_t defaultValue)
{
    size_t pos = 0;
    while (pos < text.size() && text[pos] == ' ')
        ++pos;
    bool negative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
        negative = text[pos] == '-';
        ++pos;
    }
    int32_t result = 0;
    const size_t hexStart = HexDigitsStart(text, pos);
    const bool ok = hexStart != std::string::npos ? ParseHex(text, hexStart, negative, result)
                                                  : ParseDecimal(text, pos, negative, result);
    return ok ? result : defaultValue;
}

std::string_view TrimBlanks(std::string_view text, std::string_view blanks)
{
    auto blank = [blanks](char c) { return std::ranges::find(blanks, c) != blanks.end(); };
    size_t first = 0;
    size_t last = text.size();
    while (first < last && blank(text[first]))
        ++first;
    while (last > first && blank(text[last - 1]))
        --last;
    // The result is a view into the caller's text and must not outlive it; a text of blanks alone
    // gives an empty view, as `first` has reached `last`.
    return text.substr(first, last - first);
}

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    ForEachLine(text, [&lines](std::string_view line) {
        lines.push_back(line);
        return true;
    });
    return lines;
}

std::string IntToStr(int32_t value)
{
    return std::to_string(value);
}

std::string ChangeFileExt(const std::string& fileName, const std::string& extension)
{
    const size_t start = PathNameStart(fileName);
    const size_t dot = fileName.rfind('.');
    // A dot before the name belongs to a folder: "/a.b/c" gets the extension appended. A dot that
    // opens the name does count, so ".x" is replaced entirely.
    if (dot == std::string::npos || dot < start)
        return fileName + extension;
    return fileName.substr(0, dot) + extension;
}

std::string ExtractFilePath(const std::string& fileName)
{
    return fileName.substr(0, PathNameStart(fileName));
}

std::string ExtractFileName(const std::string& fileName)
{
    return fileName.substr(PathNameStart(fileName));
}

namespace {

constexpr size_t StampSize = 32;

std::string Formatted(const std::tm& local, const char* format)
{
    char text[StampSize];
    // strftime returns the length written, or 0 when the text does not fit, which gives an empty
    // string.
    return std::string(text, std::strftime(text, sizeof text, format, &local));
}

} // namespace

std::string LocalDateTime()
{
    return Formatted(LocalTime(std::time(nullptr)), "%Y%m%d-%H%M%S");
}

std::string LocalDate(int daysAgo)
{
    std::tm local = LocalTime(std::time(nullptr));
    // Noon, so that a change of the clocks for summer time never moves the day.
    local.tm_hour = 12;
    local.tm_min = local.tm_sec = 0;
    // The day may drop to zero or below; mktime carries it into the month before, so day 1 less 1
    // becomes that month's last day.
    local.tm_mday -= daysAgo;
    // Lets mktime work out whether summer time holds on the new day, instead of keeping today's
    // setting.
    local.tm_isdst = -1;
    ::mktime(&local);
    return Formatted(local, "%Y%m%d");
}

// The first byte's high bits tell the length, and each further byte carries six bits: U+FF61
// becomes EF BD A1. Surrogates and values above 0x10FFFF are not refused here, so the caller must
// pass a real character for the output to be valid UTF-8.
void AppendUtf8(char32_t cp, std::string& out)
{
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}
