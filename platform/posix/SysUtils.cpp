#include "SysUtils.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <ctime>
#include <vector>

// The path rules and the system's answers about files, the executable and the clock, on
// POSIX systems.

namespace {

// A path holding a NUL byte names nothing: the system would see only the part before it,
// which is another path.
bool Stat(const std::string& path, struct stat& st)
{
    return !path.empty() && path.find('\0') == std::string::npos && ::stat(path.c_str(), &st) == 0;
}

} // namespace

size_t PathNameStart(std::string_view path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string_view::npos ? 0 : slash + 1;
}

bool IsAbsolutePath(std::string_view path)
{
    return !path.empty() && path.front() == '/';
}

bool FileExists(const std::string& fileName)
{
    struct stat st {};
    return Stat(fileName, st) && !S_ISDIR(st.st_mode);
}

bool DirectoryExists(const std::string& path)
{
    struct stat st {};
    return Stat(path, st) && S_ISDIR(st.st_mode);
}

std::string ExecutablePath()
{
    std::vector<char> buffer(PATH_MAX + 1);
    for (;;) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0)
            return {};
        if (static_cast<size_t>(n) < buffer.size())
            return std::string(buffer.data(), static_cast<size_t>(n));
        buffer.resize(buffer.size() * 2);
    }
}

bool NameTaken(const std::string& path)
{
    struct stat st {};
    return path.find('\0') == std::string::npos && ::lstat(path.c_str(), &st) == 0;
}

std::tm LocalTime(std::time_t time)
{
    std::tm local{};
    ::localtime_r(&time, &local);
    return local;
}
