#include "AppFolders.h"

#include "SysUtils.h"
#include "WinText.h"

#include <cstdlib>
#include <string_view>
#include <utility>

// Where the program keeps its files on Windows: beside the executable when its folder can be
// written or a page file is there already, else in %LOCALAPPDATA%\pagememo\ (both files).

namespace {

constexpr const char* ProbeName = ".pagememo-probe.tmp";

std::string Variable(const wchar_t* name)
{
    const wchar_t* value = ::_wgetenv(name);
    return value ? Utf8(value) : std::string();
}

std::string WithDelimiter(std::string folder)
{
    if (!folder.empty() && folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder;
}

// %LOCALAPPDATA%, else the profile's own AppData\Local; empty when neither is known.
std::string LocalAppData()
{
    std::string folder = Variable(L"LOCALAPPDATA");
    if (IsAbsolutePath(folder))
        return folder;
    const std::string profile = Variable(L"USERPROFILE");
    return IsAbsolutePath(profile) ? WithDelimiter(profile) + "AppData\\Local" : std::string();
}

// The program's own folder in %LOCALAPPDATA%, made when missing, with a trailing "\".
std::string ProgramFolder()
{
    const std::string local = LocalAppData();
    if (local.empty())
        return {};
    const std::string folder = WithDelimiter(local) + ProgramFolderName;
    ::CreateDirectoryW(LongPath(folder).c_str(), nullptr);
    return folder + "\\";
}

} // namespace

// Windows ignores the read-only attribute of a folder, so whether one can be written shows
// only by trying: a probe file that goes again when it is closed.
bool FolderWritable(const std::string& folder)
{
    const std::wstring probe = LongPath(WithDelimiter(folder) + ProbeName);
    const HANDLE handle = probe.empty()
                              ? INVALID_HANDLE_VALUE
                              : ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                              FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE)
        return false;
    ::CloseHandle(handle);
    return true;
}

std::string UserFolderFor(const std::string&)
{
    return ProgramFolder();
}

std::vector<std::string> RescueFolders()
{
    std::vector<std::string> folders;
    if (std::string folder = ProgramFolder(); !folder.empty())
        folders.push_back(std::move(folder));
    if (const std::string profile = Variable(L"USERPROFILE"); IsAbsolutePath(profile))
        folders.push_back(WithDelimiter(profile));
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    if (length > 0 && length <= MAX_PATH)
        folders.push_back(WithDelimiter(Utf8(std::wstring_view(temp, length))));
    return folders;
}
