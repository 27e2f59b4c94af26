/*
 * Answers the tests' system questions through std::filesystem, Win32 and the C runtime. Link
 * making carries most of the logic, since Windows distinguishes folder links from file links;
 * several other helpers return constants.
 */
#include "TestSupport.h"

#include <stdlib.h>
#include <windows.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <stdexcept>

// The test helpers that ask the system itself, on Windows.

std::string TempRoot()
{
    return std::filesystem::temp_directory_path().string();
}

std::string MakeTempFolder(const std::string& prefix)
{
    constexpr int Attempts = 100;
    static std::mt19937 generator{std::random_device{}()};
    for (int attempt = 0; attempt < Attempts; ++attempt) {
        const std::string path = prefix + std::to_string(generator() % 1000000);
        std::error_code error;
        // A name already taken gives false without an error, so the loop draws another number;
        // other failures also use up an attempt.
        if (std::filesystem::create_directory(path, error))
            return path;
    }
    throw std::runtime_error("no temporary folder could be made");
}

namespace {

std::filesystem::path FromUtf8(const std::string& text)
{
    // One wide unit per byte is always enough: a three-byte character needs one unit, a four-byte
    // one two. The resize below cuts the rest.
    std::wstring wide(text.size(), L'\0');
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                             wide.data(), static_cast<int>(wide.size()));
    wide.resize(static_cast<size_t>(std::max(length, 0)));
    return wide;
}

} // namespace

bool MakeLink(const std::string& target, const std::string& at)
{
    const std::filesystem::path link = FromUtf8(at);
    std::filesystem::path to = FromUtf8(target);
    std::error_code error;
    // A relative target counts from the link's folder, not the current one: for `at` C:\t\link and
    // `target` sub, C:\t\sub is examined. A missing target yields a file link.
    const bool folder = std::filesystem::is_directory(to.is_absolute() ? to : link.parent_path() / to, error);
    DWORD flags = SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE;
    if (folder)
        flags |= SYMBOLIC_LINK_FLAG_DIRECTORY;
    if (!::CreateSymbolicLinkW(link.c_str(), to.make_preferred().c_str(), flags))
        return false;
    // Wine makes a host link that the Win32 calls do not see as one: that is no link here.
    const DWORD attributes = ::GetFileAttributesW(link.c_str());
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
        return true;
    // Removes what was created, so that a false result does not leave a stray entry at `at`.
    std::filesystem::remove(link, error);
    return false;
}

void MakeReadOnly(const std::string& path)
{
    // Windows keeps a single read-only attribute for files, so all three write permissions go
    // together.
    std::filesystem::permissions(FromUtf8(path),
                                 std::filesystem::perms::owner_write | std::filesystem::perms::group_write |
                                     std::filesystem::perms::others_write,
                                 std::filesystem::perm_options::remove);
}

bool SystemHasModes()
{
    return false;
}

int FlushesPerReplace()
{
    return 1;
}

std::string FolderLockFileName()
{
    return ".pagememo.lock";
}

bool RunsAsRoot()
{
    return false;
}

bool GiveToAnotherUser(const std::string&, bool)
{
    // No owner numbers to hand out: access lists, which these tests do not set.
    return false;
}

bool PosixSystem()
{
    return false;
}

// Unlike setenv, an empty `value` removes the variable instead of setting it empty.
void SetEnv(const std::string& name, const std::string& value)
{
    ::_putenv_s(name.c_str(), value.c_str());
}

void UnsetEnv(const std::string& name)
{
    // An empty value removes the variable.
    ::_putenv_s(name.c_str(), "");
}
