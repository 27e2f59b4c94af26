#include "AppFiles.h"

#include "SysUtils.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <string_view>
#include <utility>

namespace {

constexpr const char* FolderName = "pagememo";
constexpr mode_t PrivateFolderMode = 0700;

std::string g_base;
constexpr const char* RescueMark = "-rescue-";
constexpr std::string_view SystemTemp = "/tmp";

struct TPlacement {
    bool besideExecutable = true;
    std::string exe;          // the executable's path as found at the first call
    std::string dataFolder;   // with a trailing "/"
    std::string configFolder; // with a trailing "/"
};

// $name when it is an absolute path, else $HOME + fallback.
std::string XdgFolder(const char* name, const char* fallback)
{
    const char* value = ::getenv(name);
    if (value && value[0] == '/')
        return value;
    const char* home = ::getenv("HOME");
    return std::string(home && *home ? home : "") + fallback;
}

// Creates `path` and any missing parents.
void MakeFolders(const std::string& path)
{
    for (size_t slash = path.find('/', 1); slash != std::string::npos; slash = path.find('/', slash + 1))
        ::mkdir(path.substr(0, slash).c_str(), PrivateFolderMode);
    ::mkdir(path.c_str(), PrivateFolderMode);
}

const TPlacement& Placement()
{
    static const TPlacement placement = [] {
        TPlacement p;
        p.exe = ExecutablePath();
        const std::string folder = ExtractFilePath(p.exe);
        // A page file beside the executable holds the user's notes: it stays the store even
        // where the folder cannot be written (the exit then reports that it cannot write
        // them), so the notes are never hidden behind an empty memo from the XDG folders.
        // Where the kernel cannot tell the executable's path (no /proc, a path longer than
        // it reports), there is no folder to be beside: the files are the user's own, under
        // the program's name, never a nameless ".dat" in whatever folder the start came from.
        p.besideExecutable = !folder.empty() && (::access(folder.c_str(), W_OK) == 0 ||
                                                 FileExists(ChangeFileExt(p.exe, ".dat")));
        if (!p.besideExecutable) {
            p.dataFolder = XdgFolder("XDG_DATA_HOME", "/.local/share") + "/" + FolderName + "/";
            p.configFolder = XdgFolder("XDG_CONFIG_HOME", "/.config") + "/" + FolderName + "/";
        }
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
    const std::string& folder = extension == ".ini" ? p.configFolder : p.dataFolder;
    // The folder must exist before the first durable write can put a file into it.
    MakeFolders(folder.substr(0, folder.size() - 1));
    const std::string name = p.exe.empty() ? std::string(FolderName) : ExtractFileName(p.exe);
    return folder + ChangeFileExt(name, extension);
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
    const char* home = ::getenv("HOME");
    const bool hasHome = home && home[0] == '/';
    for (const auto& [variable, fallback] :
         {std::pair{"XDG_STATE_HOME", "/.local/state"}, std::pair{"XDG_DATA_HOME", "/.local/share"}}) {
        const char* value = ::getenv(variable);
        if (!hasHome && !(value && value[0] == '/'))
            continue;
        const std::string folder = XdgFolder(variable, fallback) + "/" + FolderName;
        MakeFolders(folder);
        names.push_back(folder + "/" + rescue);
    }
    if (hasHome)
        names.push_back(std::string(home) + "/" + rescue);
    // A TMPDIR that cannot take the file (gone, on the disk that is full) still leaves the
    // system's own temporary folder.
    const char* temp = ::getenv("TMPDIR");
    if (temp && temp[0] == '/' && std::string_view(temp) != SystemTemp)
        names.push_back(std::string(temp) + "/" + rescue);
    names.push_back(std::string(SystemTemp) + "/" + rescue);
    return names;
}
