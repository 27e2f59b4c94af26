#include "TFolderLock.h"

#include "TSysCalls.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <mutex>
#include <vector>

struct TFolderLock::THold {
    uint64_t Device{};
    uint64_t Inode{};
    pid_t Owner{}; // a child made by fork inherits the list, not the holds
    TFileHandle Folder;
    TFileHandle LockFile; // where the folder itself cannot be locked
};

namespace {

constexpr const char* LockFileName = ".pagememo.lock";
constexpr mode_t LockFileMode = 0600;

int TryLock(int fd)
{
    int result = 0;
    while ((result = TSysCalls::Get().Flock(fd)) != 0 && errno == EINTR) {
    }
    return result;
}

// The holds this process has, by the folder's identity, so that a second lock on a folder
// shares the first one's instead of being refused by it.
struct THolds {
    std::mutex Guard;
    std::vector<std::weak_ptr<TFolderLock::THold>> Live;
};

THolds& Holds()
{
    static THolds holds;
    return holds;
}

} // namespace

TFolderLock::TFolderLock(const std::string& folder)
{
    TFileHandle fd(TSysCalls::Get().Open(folder.empty() ? "." : folder.c_str(), TSysCalls::Folder, 0));
    TFileStatus st;
    if (!fd.Valid() || TSysCalls::Get().Fstat(fd.Fd(), st) != 0)
        return;
    THolds& holds = Holds();
    std::lock_guard lock(holds.Guard);
    std::erase_if(holds.Live, [](const std::weak_ptr<THold>& hold) { return hold.expired(); });
    for (const std::weak_ptr<THold>& weak : holds.Live) {
        if (std::shared_ptr<THold> hold = weak.lock();
            hold && hold->Owner == ::getpid() && hold->Device == st.Device && hold->Inode == st.Node) {
            m_hold = std::move(hold);
            m_state = TState::Held;
            return;
        }
    }
    TFileHandle lockFile;
    m_state = LockOpenFolder(fd.Fd(), lockFile);
    if (m_state != TState::Held)
        return;
    m_hold =
        std::make_shared<THold>(THold{st.Device, st.Node, ::getpid(), std::move(fd), std::move(lockFile)});
    holds.Live.push_back(m_hold);
}

bool TFolderLock::StillHolds(const std::string& folder) const
{
    struct stat st {};
    return m_hold && ::stat(folder.empty() ? "." : folder.c_str(), &st) == 0 && st.st_dev == m_hold->Device &&
           st.st_ino == m_hold->Inode;
}

TFolderLock::TState TFolderLock::LockOpenFolder(int folder, TFileHandle& lockFile)
{
    if (TryLock(folder) == 0)
        return TState::Held;
    if (errno == EWOULDBLOCK)
        return TState::HeldElsewhere;
    TFileHandle file(::openat(folder, LockFileName, O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, LockFileMode));
    TFileStatus st;
    if (!file.Valid() || TSysCalls::Get().Fstat(file.Fd(), st) != 0 || st.Kind != TFileKind::Regular)
        return TState::Failed;
    if (TryLock(file.Fd()) != 0)
        return errno == EWOULDBLOCK ? TState::HeldElsewhere : TState::Failed;
    lockFile = std::move(file);
    return TState::Held;
}

TFolderLock::~TFolderLock() noexcept
{
    // The last owner's release closes the folder, which drops the flock.
    std::lock_guard lock(Holds().Guard);
    m_hold.reset();
}
