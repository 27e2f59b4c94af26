#include "Files.h"

#include "FileCalls.h"
#include "SysUtils.h"
#include "TSysCalls.h"
#include "TempFiles.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

// A file that did not exist before gets the mode a plain creation would give it.
constexpr mode_t NewFileMode = 0666;
constexpr mode_t FallbackUmask = 022;
constexpr std::string_view UmaskField = "Umask:";

// The most links a name is followed through, as the kernel's own limit for a path.
constexpr int MostLinks = 40;

// True for a link of this user's own that leads to a folder of this user's own: the user put
// it there (moved the folder to another disk, say), so it is the folder. Links and folders of
// other users are never taken for one of ours.
bool IsOwnLinkToOwnFolder(const std::string& path)
{
    struct stat link {};
    struct stat folder {};
    return ::lstat(path.c_str(), &link) == 0 && S_ISLNK(link.st_mode) && link.st_uid == ::getuid() &&
           ::stat(path.c_str(), &folder) == 0 && S_ISDIR(folder.st_mode) && folder.st_uid == ::getuid();
}

TFileIdentity IdentityOf(const struct stat& st)
{
    constexpr int64_t NsPerSecond = 1000000000;
    return TFileIdentity{static_cast<uint64_t>(st.st_dev), static_cast<uint64_t>(st.st_ino),
                         static_cast<int64_t>(st.st_size),
                         static_cast<int64_t>(st.st_mtim.tv_sec) * NsPerSecond + st.st_mtim.tv_nsec};
}

// The process's file-creation mask, read without changing it (umask() can only be read by
// setting it, which would race with other threads creating files).
mode_t CurrentUmask()
{
    const std::optional<std::string> status = ReadWholeFile("/proc/self/status");
    if (!status)
        return FallbackUmask;
    const size_t field = status->find(UmaskField);
    if (field == std::string::npos)
        return FallbackUmask;
    return static_cast<mode_t>(std::strtoul(status->c_str() + field + UmaskField.size(), nullptr, 8)) & 0777;
}

bool IsRegular(const struct stat& st)
{
    return S_ISREG(st.st_mode);
}

} // namespace

// A FIFO would block the open or the read for ever and a device such as /dev/zero would never
// end, so nothing else is opened at all, and the open itself cannot block: a node swapped in
// after the look is caught by the descriptor's own type before anything is read.
int OpenRegularForReading(const std::string& fileName, TFileStatus& status)
{
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !IsRegular(st))
        return -1;
    TFileHandle file(TSysCalls::Get().Open(fileName.c_str(), TSysCalls::ReadOnly, 0));
    if (!file.Valid() || TSysCalls::Get().Fstat(file.Fd(), status) != 0 || status.Kind != TFileKind::Regular)
        return -1;
    // Reads of a regular file never wait anyway; the descriptor goes back to the plain mode.
    const int flags = ::fcntl(file.Fd(), F_GETFL);
    if (flags >= 0)
        (void)::fcntl(file.Fd(), F_SETFL, flags & ~O_NONBLOCK);
    return file.Release();
}

std::optional<TReplacedFile> ReplaceableFile(const std::string& target)
{
    struct stat old {};
    if (::stat(target.c_str(), &old) != 0)
        return TReplacedFile{};
    // Only a regular file is replaced: a rename over a FIFO or a device node (or a link to
    // one, such as /dev/null) would put a plain file where the system keeps the node.
    if (!IsRegular(old) || (old.st_mode & S_IWUSR) == 0 || ::access(target.c_str(), W_OK) != 0)
        return std::nullopt;
    return TReplacedFile{true, old.st_mode, old.st_uid, old.st_gid};
}

// Only the superuser can give a file away; when root writes a file of another user (through
// a link, or in their folder), the file must stay theirs, or they could no longer write it.
bool TakeOver(int fd, const TReplacedFile& old)
{
    if (!old.Exists)
        return TSysCalls::Get().Fchmod(fd, NewFileMode & ~CurrentUmask()) == 0;
    if (::geteuid() == 0 && (old.Owner != ::geteuid() || old.Group != ::getegid())) {
        if (TSysCalls::Get().Fchown(fd, old.Owner, old.Group) != 0)
            return false;
    } else if (old.Group != ::getegid()) {
        // Anyone may hand a file to a group of their own; where that is refused, the file
        // takes the writer's group, as any new file would.
        (void)TSysCalls::Get().Fchown(fd, static_cast<uid_t>(-1), old.Group);
    }
    // After the change of owner, which clears the set-id bits, so that they are kept.
    return TSysCalls::Get().Fchmod(fd, old.Mode & 07777) == 0;
}

int RenameIntoPlace(const std::string& from, const std::string& to)
{
    return TSysCalls::Get().Rename(from.c_str(), to.c_str());
}

int RenameIntoFreePlace(const std::string& from, const std::string& to)
{
    return TSysCalls::Get().RenameNoReplace(from.c_str(), to.c_str());
}

void FlushFolder(const std::string& folder)
{
    TFileHandle dir(TSysCalls::Get().Open(folder.empty() ? "." : folder.c_str(), TSysCalls::Folder, 0));
    // Some file systems refuse.
    if (dir.Valid())
        (void)TSysCalls::Get().Fsync(dir.Fd());
}

std::string ResolvedFileName(const std::string& fileName)
{
    std::string name = fileName;
    for (int hop = 0; hop < MostLinks; ++hop) {
        struct stat st {};
        if (::lstat(name.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            if (hop == 0)
                return fileName;
            char resolved[PATH_MAX];
            if (::realpath(name.c_str(), resolved) != nullptr)
                return resolved;
            // A link to a file not made yet: the file is made where the link leads.
            const std::string folder = ExtractFilePath(name);
            if (::realpath(folder.empty() ? "." : folder.c_str(), resolved) != nullptr)
                return std::string(resolved) + "/" + ExtractFileName(name);
            return fileName;
        }
        char target[PATH_MAX];
        const ssize_t size = ::readlink(name.c_str(), target, sizeof target);
        if (size <= 0 || static_cast<size_t>(size) >= sizeof target)
            return fileName;
        const std::string next(target, static_cast<size_t>(size));
        name = next.front() == '/' ? next : ExtractFilePath(name) + next;
    }
    return fileName; // a loop of links leads to no file
}

bool IsLink(const std::string& path)
{
    struct stat st {};
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

std::optional<TFileIdentity> FileIdentity(const std::string& fileName)
{
    struct stat st {};
    if (::stat(fileName.c_str(), &st) != 0 || !IsRegular(st))
        return std::nullopt;
    return IdentityOf(st);
}

void RemoveOwnTemporaries(const std::string& folder, const std::function<bool(std::string_view)>& isTemp)
{
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (!isTemp(entry->d_name))
            continue;
        const std::string path = folder + entry->d_name;
        struct stat st {};
        // Only our own leftovers: regular files of this user, never a link.
        if (::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::getuid())
            (void)TSysCalls::Get().Unlink(path.c_str());
    }
    ::closedir(dir);
}

void RemoveStaleTemporariesIn(const std::string& folder)
{
    const std::string withSlash = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    // A link in the folder's place leads to a folder that is not ours: nothing there is a
    // leftover of a replace of ours.
    struct stat st {};
    const std::string path = withSlash.size() > 1 ? withSlash.substr(0, withSlash.size() - 1) : withSlash;
    if (!path.empty() && (::lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)))
        return;
    RemoveOwnTemporaries(withSlash, IsTempName);
}

std::vector<std::string> FileNamesIn(const std::string& folder)
{
    std::vector<std::string> names;
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir)
        return names;
    const std::string prefix = folder.empty() || folder.back() == '/' ? folder : folder + "/";
    while (const dirent* entry = ::readdir(dir)) {
        struct stat st {};
        if (::lstat((prefix + entry->d_name).c_str(), &st) == 0 && S_ISREG(st.st_mode))
            names.emplace_back(entry->d_name);
    }
    ::closedir(dir);
    std::sort(names.begin(), names.end());
    return names;
}

bool MakePrivateFolder(const std::string& path)
{
    constexpr mode_t PrivateFolderMode = 0700;
    if (::mkdir(path.c_str(), PrivateFolderMode) == 0)
        return true;
    struct stat st {};
    return errno == EEXIST &&
           ((::lstat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) || IsOwnLinkToOwnFolder(path));
}

uint64_t FileSize(const std::string& fileName)
{
    struct stat st {};
    return ::stat(fileName.c_str(), &st) == 0 && st.st_size > 0 ? static_cast<uint64_t>(st.st_size) : 0;
}
