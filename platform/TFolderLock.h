#pragma once

#include "TSysCalls.h"

#include <memory>
#include <string>

// An exclusive hold on a folder, so that no two processes keep files of that folder as their
// store at once, whoever runs them and whatever their environment. It is an flock on the
// folder itself: the kernel drops it when the process ends, however it ends, and there is no
// lock file that a cleaner could remove or another user could plant (only where the file
// system cannot lock a folder does a lock file in it stand in). Within one process every
// lock on the same folder shares one hold, released when the last of them goes, so the entry
// point can take the page file's folder before any window exists and the page store takes it
// again for its own life.
class TFolderLock {
public:
    enum class TState { Held, HeldElsewhere, Failed };

    /// Takes the hold on `folder` ("" is the current folder) without waiting.
    explicit TFolderLock(const std::string& folder);
    ~TFolderLock() noexcept;
    TFolderLock(const TFolderLock&) = delete;
    TFolderLock& operator=(const TFolderLock&) = delete;

    TState State() const { return m_state; }
    /// True when this process holds the folder.
    bool Held() const { return m_state == TState::Held; }
    /// True when another process holds it: this one is to leave the folder's files alone.
    bool HeldElsewhere() const { return m_state == TState::HeldElsewhere; }
    /// True while this process holds the folder and `folder` still names it: a folder renamed
    /// away, or a link put on the way since, names another one.
    bool StillHolds(const std::string& folder) const;

    /// Takes an exclusive flock on the open folder `folder` without waiting. Where the file
    /// system cannot lock a folder (NFS emulates flock with byte-range locks, which need a
    /// file open for writing), the lock file ".pagememo.lock" in the folder takes its place
    /// and goes to `lockFile`, to be kept open as long as the lock.
    static TState LockOpenFolder(int folder, TFileHandle& lockFile);

    /// The one hold on a folder that the locks of this process share.
    struct THold;

private:
    std::shared_ptr<THold> m_hold;
    TState m_state = TState::Failed;
};
