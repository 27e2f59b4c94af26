#include "TInstanceGuard.h"

#include "TFolderLock.h"
#include "TSysCalls.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

constexpr mode_t PrivateFolderMode = 0700;
constexpr mode_t WritableByOthers = 022;
constexpr mode_t OpenToOthers = 077;
constexpr size_t PasswdBufferSize = 16384;
constexpr int LockAttempts = 8;
constexpr const char* StateFolders[] = {".local", "state"};
constexpr const char* ProgramFolder = "pagememo";
constexpr uid_t RootUid = 0;

std::string g_home;

std::string HomeFolder()
{
    if (!g_home.empty())
        return g_home;
    passwd entry{};
    passwd* found = nullptr;
    std::vector<char> buffer(PasswdBufferSize);
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir)
        return {};
    return found->pw_dir;
}

enum class TAccess { NoOtherWriter, Private };

bool Fits(int fd, TAccess access, uid_t alsoOwner)
{
    TFileStatus st;
    if (TSysCalls::Get().Fstat(fd, st) != 0 || st.Kind != TFileKind::Folder)
        return false;
    if (st.Owner != ::getuid() && st.Owner != alsoOwner)
        return false;
    return (st.Mode & (access == TAccess::Private ? OpenToOthers : WritableByOthers)) == 0;
}

// The home folder, opened; -1 when it is missing or others may change what lies in it. The
// path itself comes from the administrator, so links on it are followed.
int OpenHome()
{
    const std::string home = HomeFolder();
    if (home.empty() || home.front() != '/')
        return -1;
    TFileHandle fd(TSysCalls::Get().Open(home.c_str(), TSysCalls::Folder, 0));
    // A system account's home may belong to root; only root can then put anything in it.
    if (!fd.Valid() || !Fits(fd.Fd(), TAccess::NoOtherWriter, RootUid))
        return -1;
    return fd.Release();
}

// `name` in the folder `parent`, made when missing and opened without following a link;
// -1 when it cannot be had or is not fit.
int OpenChild(int parent, const char* name, TAccess access)
{
    if (::mkdirat(parent, name, PrivateFolderMode) != 0 && errno != EEXIST)
        return -1;
    TFileHandle fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.Valid() || !Fits(fd.Fd(), access, ::getuid()))
        return -1;
    return fd.Release();
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The guard's folder and the folder that holds it, both open; invalid when there is no safe
// place.
struct TLockPlace {
    TFileHandle Parent;
    TFileHandle Folder;
};

TLockPlace OpenLockPlace(const std::string& name)
{
    TLockPlace place;
    if (!IsPlainName(name))
        return place;
    TFileHandle current(OpenHome());
    for (const char* folder : StateFolders) {
        if (!current.Valid())
            return place;
        current = TFileHandle(OpenChild(current.Fd(), folder, TAccess::NoOtherWriter));
    }
    if (!current.Valid())
        return place;
    place.Parent = TFileHandle(OpenChild(current.Fd(), ProgramFolder, TAccess::Private));
    if (place.Parent.Valid())
        place.Folder = TFileHandle(OpenChild(place.Parent.Fd(), name.c_str(), TAccess::Private));
    return place;
}

// True while `name` in `parent` is still the folder that `fd` holds: a folder removed and
// made again between the open and the lock is another folder, which other copies find.
bool StillNamed(int parent, const std::string& name, int fd)
{
    struct stat named {};
    TFileStatus held;
    return ::fstatat(parent, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           TSysCalls::Get().Fstat(fd, held) == 0 && named.st_dev == held.Device && named.st_ino == held.Node;
}

} // namespace

std::string TInstanceGuard::LockFolder(const std::string& name)
{
    if (!OpenLockPlace(name).Folder.Valid())
        return {};
    std::string path = HomeFolder();
    for (const char* folder : StateFolders)
        path += std::string("/") + folder;
    return path + "/" + ProgramFolder + "/" + name;
}

void TInstanceGuard::SetHome(const std::string& home)
{
    g_home = home;
}

TInstanceGuard::TInstanceGuard(const std::string& name)
{
    for (int attempt = 0; attempt < LockAttempts; ++attempt) {
        TLockPlace place = OpenLockPlace(name);
        if (!place.Folder.Valid())
            return;
        TFileHandle lockFile;
        const TFolderLock::TState state = TFolderLock::LockOpenFolder(place.Folder.Fd(), lockFile);
        if (state != TFolderLock::TState::Held) {
            m_heldElsewhere = state == TFolderLock::TState::HeldElsewhere;
            return;
        }
        if (StillNamed(place.Parent.Fd(), name, place.Folder.Fd())) {
            m_fd = place.Folder.Release();
            m_lockFile = std::move(lockFile);
            return;
        }
    }
}

TInstanceGuard::~TInstanceGuard() noexcept
{
    if (m_fd >= 0)
        (void)TSysCalls::Get().Close(m_fd);
}
