#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

/// The integer in `text`, or `defaultValue` when the text is not one. Accepts leading spaces,
/// an optional sign, then decimal digits within the 32-bit range, or a hexadecimal number
/// after one of the prefixes $ x X 0x 0X with at most eight significant digits (a 32-bit
/// two's-complement pattern). Nothing may follow the digits.
int32_t StrToIntDef(const std::string& text, int32_t defaultValue);

/// The lines of `text`: a line ends at CR LF, a lone CR or an LF; a last line without a line
/// end is still a line, and a line end at the very end starts no further one.
std::vector<std::string_view> SplitLines(std::string_view text);

/// Decimal text of `value`: a minus sign when negative, no plus sign, no leading zeros.
std::string IntToStr(int32_t value);

/// `fileName` with the text from the last dot of its last component replaced by `extension`
/// (which carries its own dot); a name without a dot gets `extension` appended.
std::string ChangeFileExt(const std::string& fileName, const std::string& extension);

/// The path up to and including its last "/"; empty when there is none.
std::string ExtractFilePath(const std::string& fileName);

/// The last component of the path, after its last "/".
std::string ExtractFileName(const std::string& fileName);

/// True when something that is not a folder exists at the path (links followed).
bool FileExists(const std::string& fileName);

/// True when a folder exists at the path (links followed).
bool DirectoryExists(const std::string& path);

/// The running executable's full path.
std::string ExecutablePath();
