#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

/// The integer in `text`, or `defaultValue` when the text is not one. Accepts leading spaces,
/// an optional sign, then decimal digits within the 32-bit range, or a hexadecimal number
/// after one of the prefixes $ x X 0x 0X with at most eight significant digits (a 32-bit
/// two's-complement pattern). Nothing may follow the digits.
int32_t StrToIntDef(const std::string& text, int32_t defaultValue);

/// Appends the UTF-8 form of the code point `cp` (at most U+10FFFF) to `out`.
void AppendUtf8(char32_t cp, std::string& out);

/// The lines of `text`: a line ends at CR LF, a lone CR or an LF; a last line without a line
/// end is still a line, and a line end at the very end starts no further one.
std::vector<std::string_view> SplitLines(std::string_view text);

/// Calls `onLine` with each line of `text`, cut as SplitLines cuts them, in order, until it
/// returns false; no list is built.
template <typename OnLine>
void ForEachLine(std::string_view text, OnLine&& onLine)
{
    // Two memchr scans, each kept until passed, instead of a byte-by-byte search for either
    // line-break byte: settings text is walked at every read.
    auto find = [text](char c, size_t from) {
        const void* hit =
            from < text.size() ? std::memchr(text.data() + from, c, text.size() - from) : nullptr;
        return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data()) : text.size();
    };
    size_t start = 0;
    size_t nextCR = find('\r', 0);
    size_t nextLF = find('\n', 0);
    while (start < text.size()) {
        const size_t end = std::min(nextCR, nextLF);
        if (!onLine(text.substr(start, end - start)) || end == text.size())
            return;
        start = end + ((text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ? 2 : 1);
        if (nextCR < start)
            nextCR = find('\r', start);
        if (nextLF < start)
            nextLF = find('\n', start);
    }
}

/// `text` without the bytes of `blanks` at either end.
std::string_view TrimBlanks(std::string_view text, std::string_view blanks = " \t");

/// Decimal text of `value`: a minus sign when negative, no plus sign, no leading zeros.
std::string IntToStr(int32_t value);

/// Where the last component of `path` begins: after its last path delimiter ("/"; on Windows
/// "\" or "/") or after its root where it has no delimiter beyond that ("C:", "\\server\share",
/// "\\?\C:\" on Windows).
size_t PathNameStart(std::string_view path);

/// True for a path that names its place without help from the current folder ("/x"; on
/// Windows "C:\x", "\\server\share\x", "\\?\C:\x").
bool IsAbsolutePath(std::string_view path);

/// `fileName` with the text from the last dot of its last component replaced by `extension`
/// (which carries its own dot); a name without a dot gets `extension` appended.
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);

/// The path up to where its last component begins (its last delimiter included); empty when
/// it is one component.
std::string ExtractFilePath(const std::string& fileName);

/// The last component of the path.
std::string ExtractFileName(const std::string& fileName);

/// True when something that is not a folder exists at the path (links followed). A path
/// holding a NUL byte names nothing.
bool FileExists(const std::string& fileName);

/// True when a folder exists at the path (links followed); never for a path holding a NUL.
bool DirectoryExists(const std::string& path);

/// True when anything is at the path, a link to nothing included (links not followed).
bool NameTaken(const std::string& path);

/// The running executable's full path; empty when the system cannot tell it.
std::string ExecutablePath();

/// `time` in the local time zone.
std::tm LocalTime(std::time_t time);

/// The local date and time now as YYYYMMDD-HHMMSS.
std::string LocalDateTime();

/// The local date `daysAgo` days before today as YYYYMMDD.
std::string LocalDate(int daysAgo);
