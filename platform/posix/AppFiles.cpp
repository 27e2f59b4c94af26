#include "AppFolders.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string_view>
#include <utility>

namespace {

constexpr mode_t PrivateFolderMode = 0700;
constexpr std::string_view SystemTemp = "/tmp";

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

} // namespace

bool FolderWritable(const std::string& folder)
{
    return ::access(folder.c_str(), W_OK) == 0;
}

std::string UserFolderFor(const std::string& extension)
{
    // Taken from the environment once, at the first call, and kept for both files.
    static const std::string dataFolder =
        XdgFolder("XDG_DATA_HOME", "/.local/share") + "/" + ProgramFolderName + "/";
    static const std::string configFolder =
        XdgFolder("XDG_CONFIG_HOME", "/.config") + "/" + ProgramFolderName + "/";
    const std::string& folder = extension == ".ini" ? configFolder : dataFolder;
    MakeFolders(folder.substr(0, folder.size() - 1));
    return folder;
}

std::vector<std::string> RescueFolders()
{
    std::vector<std::string> folders;
    const char* home = ::getenv("HOME");
    const bool hasHome = home && home[0] == '/';
    for (const auto& [variable, fallback] :
         {std::pair{"XDG_STATE_HOME", "/.local/state"}, std::pair{"XDG_DATA_HOME", "/.local/share"}}) {
        const char* value = ::getenv(variable);
        if (!hasHome && !(value && value[0] == '/'))
            continue;
        const std::string folder = XdgFolder(variable, fallback) + "/" + ProgramFolderName;
        MakeFolders(folder);
        folders.push_back(folder + "/");
    }
    if (hasHome)
        folders.push_back(std::string(home) + "/");
    // A TMPDIR that cannot take the file (gone, on the disk that is full) still leaves the
    // system's own temporary folder.
    const char* temp = ::getenv("TMPDIR");
    if (temp && temp[0] == '/' && std::string_view(temp) != SystemTemp)
        folders.push_back(std::string(temp) + "/");
    folders.push_back(std::string(SystemTemp) + "/");
    return folders;
}
