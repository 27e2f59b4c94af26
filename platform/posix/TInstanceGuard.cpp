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

// Why there is no guard, for the user: a place that is not safe, or none at all.
std::string NotSafe(const std::string& path, const char* why)
{
    return path + why;
}

// The home folder, opened; -1 when it is missing or others may change what lies in it. The
// path itself comes from the administrator, so links on it are followed.
int OpenHome(std::string& refusal)
{
    const std::string home = HomeFolder();
    if (home.empty() || home.front() != '/') {
        refusal = "ホームフォルダがありません";
        return -1;
    }
    TFileHandle fd(TSysCalls::Get().Open(home.c_str(), TSysCalls::Folder, 0));
    // A system account's home may belong to root; only root can then put anything in it.
    if (!fd.Valid() || !Fits(fd.Fd(), TAccess::NoOtherWriter, RootUid)) {
        refusal = NotSafe(home, fd.Valid() ? " は他のユーザーのものか, 他のユーザーも書き込めます"
                                           : " を開けません");
        return -1;
    }
    return fd.Release();
}

// True when the folder `fd`, this user's own and writable by nobody else, only lets others
// look in (a "chmod -R go+rX" of the home): then it is made private again, which is what it
// was made as. A folder that others could write may hold what they put there, and stays
// refused.
bool Tighten(int fd)
{
    TFileStatus st;
    if (TSysCalls::Get().Fstat(fd, st) != 0 || st.Kind != TFileKind::Folder || st.Owner != ::getuid() ||
        (st.Mode & WritableByOthers) != 0 || (st.Mode & OpenToOthers) == 0)
        return false;
    return TSysCalls::Get().Fchmod(fd, PrivateFolderMode) == 0;
}

// `name` in the folder `parent` (whose path is `path`), made when missing and opened; -1 when
// it cannot be had or is not fit, and `refusal` says why. A link there is followed only on the
// way to the program's folders (.local, state), where a user may have moved a folder to
// another disk, and only when it is the user's own and leads to a folder of the user's own;
// the program's own two folders are never links. `tightened` is set when a program folder
// that others could look into was made private.
int OpenChild(int parent, const std::string& path, const char* name, TAccess access, std::string& refusal,
              bool& tightened)
{
    const std::string at = path + "/" + name;
    if (::mkdirat(parent, name, PrivateFolderMode) != 0 && errno != EEXIST) {
        refusal = NotSafe(at, " を作れません");
        return -1;
    }
    struct stat link {};
    const bool isLink = ::fstatat(parent, name, &link, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(link.st_mode);
    if (isLink && (access == TAccess::Private || link.st_uid != ::getuid())) {
        refusal = NotSafe(at, access == TAccess::Private ? " はリンクです" : " は他のユーザーのリンクです");
        return -1;
    }
    TFileHandle fd(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isLink ? 0 : O_NOFOLLOW)));
    if (fd.Valid() && access == TAccess::Private && !Fits(fd.Fd(), access, ::getuid()) && Tighten(fd.Fd()))
        tightened = true;
    if (!fd.Valid() || !Fits(fd.Fd(), access, ::getuid())) {
        refusal = NotSafe(at, !fd.Valid() ? " を開けません"
                              : access == TAccess::Private
                                  ? " は他のユーザーのものか, 他のユーザーにも開かれています"
                                  : " は他のユーザーのものか, 他のユーザーも書き込めます");
        return -1;
    }
    return fd.Release();
}

bool IsPlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\0') == std::string::npos;
}

// The guard's folder and the folder that holds it, both open; invalid when there is no safe
// place, and then Refusal says why.
struct TLockPlace {
    TFileHandle Parent;
    TFileHandle Folder;
    std::string Path;
    std::string Refusal;
    bool Tightened = false; // the guard's folder was open to others until now
};

TLockPlace OpenLockPlace(const std::string& name)
{
    TLockPlace place;
    if (!IsPlainName(name)) {
        place.Refusal = "名前 " + name + " はフォルダの名前になりません";
        return place;
    }
    TFileHandle current(OpenHome(place.Refusal));
    std::string path = HomeFolder();
    for (const char* folder : StateFolders) {
        if (!current.Valid())
            return place;
        current = TFileHandle(
            OpenChild(current.Fd(), path, folder, TAccess::NoOtherWriter, place.Refusal, place.Tightened));
        path += std::string("/") + folder;
    }
    if (!current.Valid())
        return place;
    // Only a lock on the guard's own folder counts: others who could pass through its parent
    // could still not open it.
    bool parentTightened = false;
    place.Parent = TFileHandle(
        OpenChild(current.Fd(), path, ProgramFolder, TAccess::Private, place.Refusal, parentTightened));
    path += std::string("/") + ProgramFolder;
    if (place.Parent.Valid())
        place.Folder = TFileHandle(OpenChild(place.Parent.Fd(), path, name.c_str(), TAccess::Private,
                                             place.Refusal, place.Tightened));
    place.Path = path + "/" + name;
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
        if (!place.Folder.Valid()) {
            m_refusal = place.Refusal;
            return;
        }
        TFileHandle lockFile;
        const TFolderLock::TState state = TFolderLock::LockOpenFolder(place.Folder.Fd(), lockFile);
        // Anyone could open the folder until it was made private just now, and a lock taken
        // through such an open may be another user's: this copy does not let it turn it away.
        if (state == TFolderLock::TState::HeldElsewhere && place.Tightened) {
            m_refusal = NotSafe(place.Path,
                                " は他のユーザーにも開かれていたので, 今のロックが誰のものか分かりません");
            return;
        }
        if (state != TFolderLock::TState::Held) {
            m_heldElsewhere = state == TFolderLock::TState::HeldElsewhere;
            if (m_heldElsewhere)
                m_otherFolder = std::move(place.Folder);
            else
                m_refusal = NotSafe(place.Path, " をロックできません");
            return;
        }
        if (StillNamed(place.Parent.Fd(), name, place.Folder.Fd())) {
            m_fd = place.Folder.Release();
            m_lockFile = std::move(lockFile);
            m_refusal.clear();
            return;
        }
        m_refusal = NotSafe(place.Path, " が入れ替わり続けています");
    }
}

TInstanceGuard::~TInstanceGuard() noexcept
{
    if (m_fd >= 0)
        (void)TSysCalls::Get().Close(m_fd);
}
