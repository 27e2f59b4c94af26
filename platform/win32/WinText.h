#pragma once

#include <windows.h>

#include <string>
#include <string_view>

// Text at the Win32 calls: the program keeps UTF-8 inside and hands every path to the wide
// calls as UTF-16.

/// `utf8` as UTF-16; empty when it is not valid UTF-8 (such a path names nothing here, rather
/// than a file whose name a replacement character made).
std::wstring Wide(std::string_view utf8);

/// `wide` as UTF-8; a lone surrogate becomes U+FFFD.
std::string Utf8(std::wstring_view wide);

/// `path` for a wide file call: "\" for "/", and where it is too long for the plain form an
/// absolute "\\?\" path ("\\?\UNC\server\share\..." for a network path). Empty when the path
/// is not valid UTF-8 or holds a NUL.
std::wstring LongPath(std::string_view path);

/// Sets errno from GetLastError() and returns -1, as a failing POSIX call does.
int FailWithLastError();

/// The errno that stands for the Win32 error `error`.
int ErrnoOf(DWORD error);
