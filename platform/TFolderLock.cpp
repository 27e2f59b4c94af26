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
    dev_t Device{};
    ino_t Inode{};
    pid_t Owner{}; // a child made by fork inherits the list, not the holds
    TFileHandle Folder;
};

namespace {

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
    TFileHandle fd(TSysCalls::Get().Open(folder.empty() ? "." : folder.c_str(),
                                         O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0));
    struct stat st {};
    if (!fd.Valid() || TSysCalls::Get().Fstat(fd.Fd(), &st) != 0)
        return;
    THolds& holds = Holds();
    std::lock_guard lock(holds.Guard);
    std::erase_if(holds.Live, [](const std::weak_ptr<THold>& hold) { return hold.expired(); });
    for (const std::weak_ptr<THold>& weak : holds.Live) {
        if (std::shared_ptr<THold> hold = weak.lock(); hold && hold->Owner == ::getpid() && hold->Device == st.st_dev && hold->Inode == st.st_ino) {
            m_hold = std::move(hold);
            m_state = TState::Held;
            return;
        }
    }
    int result = 0;
    while ((result = ::flock(fd.Fd(), LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result != 0) {
        m_state = errno == EWOULDBLOCK ? TState::HeldElsewhere : TState::Failed;
        return;
    }
    m_hold = std::make_shared<THold>(THold{st.st_dev, st.st_ino, ::getpid(), std::move(fd)});
    holds.Live.push_back(m_hold);
    m_state = TState::Held;
}

TFolderLock::~TFolderLock() noexcept
{
    // The last owner's release closes the folder, which drops the flock.
    std::lock_guard lock(Holds().Guard);
    m_hold.reset();
}
