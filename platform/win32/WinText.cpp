/*
 * Converts text between UTF-8 and UTF-16 with the Win32 converters and turns Win32 errors into
 * errno values. Both conversions measure first, then fill a string of exactly that size, and give
 * an empty string for empty or failed input. The path builder runs its input through the UTF-8
 * conversion before it decides whether the long prefix is needed. The only state touched is errno,
 * which the failure helper sets.
 */
#include "WinText.h"

#include <algorithm>
#include <cerrno>

namespace {

// CreateDirectoryW's limit is MAX_PATH less room for an 8.3 name; below it the plain form
// works everywhere.
constexpr size_t PlainPathLimit = MAX_PATH - 12;
constexpr std::wstring_view LongPrefix = L"\\\\?\\";
constexpr std::wstring_view LongUncPrefix = L"\\\\?\\UNC\\";

} // namespace

std::wstring Wide(std::string_view utf8)
{
    if (utf8.empty())
        return {};
    const int size = static_cast<int>(utf8.size());
    const int length = ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, nullptr, 0);
    if (length <= 0)
        return {};
    std::wstring wide(static_cast<size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, utf8.data(), size, wide.data(), length);
    return wide;
}

std::string Utf8(std::wstring_view wide)
{
    if (wide.empty())
        return {};
    const int size = static_cast<int>(wide.size());
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0)
        return {};
    std::string utf8(static_cast<size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(), length, nullptr, nullptr);
    return utf8;
}

std::wstring LongPath(std::string_view path)
{
    if (path.find('\0') != std::string_view::npos)
        return {};
    std::wstring wide = Wide(path);
    // Comes before the prefix test, so that "//?/C:/x" counts as already prefixed and is returned
    // without a second prefix.
    std::replace(wide.begin(), wide.end(), L'/', L'\\');
    if (wide.size() < PlainPathLimit || wide.starts_with(LongPrefix))
        return wide;
    const DWORD needed = ::GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (needed == 0)
        return wide;
    std::wstring full(needed, L'\0');
    // The measuring call counts the terminating NUL and this one does not: for a 300-character
    // result `needed` is 301 and `length` 300. A length of `needed` or more means the path grew in
    // between.
    const DWORD length = ::GetFullPathNameW(wide.c_str(), needed, full.data(), nullptr);
    if (length == 0 || length >= needed)
        return wide;
    full.resize(length);
    // "\\server\share\f" gives up its two backslashes and becomes "\\?\UNC\server\share\f".
    if (full.starts_with(L"\\\\"))
        return std::wstring(LongUncPrefix) + full.substr(2);
    return std::wstring(LongPrefix) + full;
}

int ErrnoOf(DWORD error)
{
    switch (error) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_NETPATH: return ENOENT;
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return EEXIST;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
    case ERROR_WRITE_PROTECT: return EACCES;
    case ERROR_LOCK_VIOLATION: return EWOULDBLOCK;
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return ENOSPC;
    case ERROR_NOT_SAME_DEVICE: return EXDEV;
    case ERROR_DIRECTORY: return ENOTDIR;
    case ERROR_TOO_MANY_OPEN_FILES: return EMFILE;
    default: return EIO;
    }
}

int FailWithLastError()
{
    // Has to run straight after the failing call, before another Win32 call overwrites the last
    // error.
    errno = ErrnoOf(::GetLastError());
    return -1;
}
