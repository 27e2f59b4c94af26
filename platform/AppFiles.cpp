#include "AppFiles.h"

#include "AppFolders.h"
#include "SysUtils.h"

#include <utility>

// The choice of the place and the names of the files, the same on every system; the folders
// are each system's own (AppFolders.h).

namespace {

constexpr const char* RescueMark = "-rescue-";

std::string g_base;

struct TPlacement {
    bool besideExecutable = true;
    std::string exe; // the executable's path as found at the first call
};

const TPlacement& Placement()
{
    static const TPlacement placement = [] {
        TPlacement p;
        p.exe = ExecutablePath();
        const std::string folder = ExtractFilePath(p.exe);
        // A page file beside the executable holds the user's notes: it stays the store even
        // where the folder cannot be written (the exit then reports that it cannot write
        // them), so the notes are never hidden behind an empty memo from the user's folders.
        // Where the system cannot tell the executable's path (no /proc, a path longer than
        // it reports), there is no folder to be beside: the files are the user's own, under
        // the program's name, never a nameless ".dat" in whatever folder the start came from.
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
    const std::string folder = UserFolderFor(extension);
    const std::string name = p.exe.empty() ? std::string(ProgramFolderName) : ExtractFileName(p.exe);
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
    for (const std::string& folder : RescueFolders())
        names.push_back(folder + rescue);
    return names;
}
