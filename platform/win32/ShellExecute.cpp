#include "ShellExecute.h"

#include "SysUtils.h"
#include "WinText.h"

#include <shellapi.h>

#include <utility>

// The shell's header names its call ShellExecute as well, through a macro; ours is meant here.
#undef ShellExecute

// Opening goes through the shell's own association (ShellExecuteW "open"), which returns at
// once; a program of our choosing starts detached with CreateProcessW.

namespace {

// ShellExecute reports success by a value above 32.
constexpr intptr_t ShellSuccess = 32;

TShellOpener& InstalledOpener()
{
    static TShellOpener opener;
    return opener;
}

bool HoldsNul(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

// A target that begins with "-" goes as the absolute path it names in the working folder,
// as on every system, so an opener never takes it for an option.
std::string AsOpenerArgument(const std::string& target, const std::string& workDir)
{
    if (target.front() != '-')
        return target;
    std::string folder = workDir;
    if (!IsAbsolutePath(folder)) {
        wchar_t current[MAX_PATH + 1] = {};
        const DWORD length = ::GetCurrentDirectoryW(MAX_PATH + 1, current);
        const std::string base =
            length > 0 && length <= MAX_PATH ? Utf8(std::wstring_view(current, length)) : ".";
        folder = folder.empty() ? base : base + "\\" + folder;
    }
    if (folder.back() != '\\' && folder.back() != '/')
        folder += '\\';
    return folder + target;
}

// `argument` quoted as the C library's command-line parser reads it back.
std::wstring Quoted(const std::wstring& argument)
{
    std::wstring quoted = L"\"";
    size_t backslashes = 0;
    for (const wchar_t c : argument) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

} // namespace

bool SpawnDetached(const std::string& program, const std::string& target, const std::string& workDir)
{
    const std::wstring wideProgram = Wide(program);
    if (wideProgram.empty())
        return false;
    std::wstring commandLine = Quoted(wideProgram) + L" " + Quoted(Wide(target));
    const std::wstring folder = Wide(workDir);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE,
                          DETACHED_PROCESS | CREATE_NEW_PROCESS_GROUP, nullptr,
                          folder.empty() ? nullptr : folder.c_str(), &startup, &process))
        return false;
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return true;
}

bool ShellExecute(const std::string& target, const std::string& workDir)
{
    if (target.empty() || HoldsNul(target) || HoldsNul(workDir))
        return false;
    const std::string argument = AsOpenerArgument(target, workDir);
    if (const TShellOpener& opener = InstalledOpener())
        return opener(argument, workDir);
    const std::wstring wideTarget = Wide(argument);
    const std::wstring folder = Wide(workDir);
    if (wideTarget.empty())
        return false;
    const HINSTANCE result = ::ShellExecuteW(nullptr, L"open", wideTarget.c_str(), nullptr,
                                             folder.empty() ? nullptr : folder.c_str(), SW_SHOWNORMAL);
    return reinterpret_cast<intptr_t>(result) > ShellSuccess;
}

TShellOpener InstallShellOpener(TShellOpener opener)
{
    return std::exchange(InstalledOpener(), std::move(opener));
}
