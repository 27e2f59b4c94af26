#pragma once

#include <cstdint>
#include <string>
#include <string_view>

/// True for an existing folder, false for an existing file (links followed, folder test
/// first); throws Exception("is not path") when the path names neither, an empty path and a
/// path holding a NUL byte included.
bool PathIsFolder(const std::string& path);

/// Hands a document, a folder or a web address to the desktop's opener, in the executable's
/// folder; true when the opener was started. It does not wait for the opener. A target that
/// begins with "-" goes as an absolute path, never as an option; an empty one, or one
/// holding a NUL byte, is refused (false).
bool ShellOpen(const std::string& target);

/// The byte count as "<n>.<d>KB" up to 1048576 bytes (every negative count included) and as
/// "<n>.<d>MB" above, rounded to one decimal with halves away from zero, with the decimal
/// separator of the current C locale's LC_NUMERIC.
std::string SizeText(int64_t count);

/// SizeText with `separator` in place of the locale's. A separator that is not exactly one
/// character (one UTF-8 sequence, so "٫" counts as one) is replaced by ".".
std::string SizeText(int64_t count, std::string_view separator);
