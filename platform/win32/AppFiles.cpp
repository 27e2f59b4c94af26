#include "AppFiles.h"

#include "SysUtils.h"
#include "WinText.h"

#include <cstdlib>
#include <string_view>
#include <utility>

// Where the program keeps its files on Windows: beside the executable when its folder can be
// written or a page file is there already, else in %LOCALAPPDATA%\pagememo\ (both files).

namespace {

constexpr const char* FolderName = "pagememo";
constexpr const char* RescueMark = "-rescue-";
constexpr const char* ProbeName = ".pagememo-probe.tmp";

std::string g_base;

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
    const std::string folder = WithDelimiter(local) + FolderName;
    ::CreateDirectoryW(LongPath(folder).c_str(), nullptr);
    return folder + "\\";
}

struct TPlacement {
    bool besideExecutable = true;
    std::string exe;
};

const TPlacement& Placement()
{
    static const TPlacement placement = [] {
        TPlacement p;
        p.exe = ExecutablePath();
        const std::string folder = ExtractFilePath(p.exe);
        p.besideExecutable =
            !folder.empty() && (FolderWritable(folder) || FileExists(ChangeFileExt(p.exe, ".dat")));
        return p;
    }();
    return placement;
}

} // namespace

std::string AppFileName(const std::string& extension)
{
    if (!g_base.empty())
        return ChangeFileExt(g_base, extension);
    const TPlacement& p = Placement();
    if (p.besideExecutable)
        return ChangeFileExt(p.exe, extension);
    const std::string name = p.exe.empty() ? std::string(FolderName) : ExtractFileName(p.exe);
    return ProgramFolder() + ChangeFileExt(name, extension);
}

std::string SetAppFileBase(std::string basePath)
{
    return std::exchange(g_base, std::move(basePath));
}

std::vector<std::string> RescueFileNames(const std::string& fileName)
{
    const std::string name = ExtractFileName(fileName);
    const size_t dot = name.rfind('.');
    const std::string rescue = name.substr(0, dot) + RescueMark + LocalDateTime() +
                               (dot == std::string::npos ? std::string() : name.substr(dot));
    std::vector<std::string> names;
    if (const std::string folder = ProgramFolder(); !folder.empty())
        names.push_back(folder + rescue);
    if (const std::string profile = Variable(L"USERPROFILE"); IsAbsolutePath(profile))
        names.push_back(WithDelimiter(profile) + rescue);
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, temp);
    if (length > 0 && length <= MAX_PATH)
        names.push_back(WithDelimiter(Utf8(std::wstring_view(temp, length))) + rescue);
    return names;
}
