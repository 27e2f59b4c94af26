#pragma once

#include "TSysCalls.h"

#include <string>

// Lets one copy of the program run at a time, per user. The guard is an exclusive lock
// (flock) on a folder named after the guard, <home>/.local/state/pagememo/<name>, where
// <home> is the home folder that the password database gives for the real user id (on a
// file system that cannot lock a folder, such as NFS, on a lock file in that folder).
//
// The place follows from the user alone: no environment variable moves it, so a start from
// cron, su or a second session finds the same lock as a start from the desktop; and it lies
// in the user's own home, where no other user can create it first and no cleaner of
// temporary files removes it. Every folder on the way below the home is opened without
// following links (but a link of the user's own on the way to the program's folders, such as a
// ~/.local moved to another disk, leads to a folder of the user's own) and must belong to the
// user and be writable by nobody else; the last two must let nobody else in at all (0700):
// where they only let others look in (after a "chmod -R go+rX" of the home) they are made
// private again. Taking the lock is the test and the creation in one step, so of two copies
// started at the same moment exactly one runs. The kernel drops the lock when the process
// ends, however it ends; the folder is never removed. Where no such folder can be had (no
// home, a home of someone else, a folder others may write, a lock that may be another user's),
// there is no guard, and Refusal says why: the lock on the page file's folder still keeps a
// second copy off the same pages.
//
// On Windows the guard is the named mutex "Local\<name>" instead, the session's own, and
// there is no folder (Folder() is -1); where the mutex cannot be had, Refusal says so.
class TInstanceGuard {
public:
    explicit TInstanceGuard(const std::string& name);
    ~TInstanceGuard() noexcept;
    TInstanceGuard(const TInstanceGuard&) = delete;
    TInstanceGuard& operator=(const TInstanceGuard&) = delete;

    /// True when another process holds the guard: this copy is to end at once.
    bool HeldElsewhere() const { return m_heldElsewhere; }
    /// True when this process holds the guard.
    bool Held() const { return m_fd >= 0 || m_mutex != nullptr; }
    /// Why this copy runs without a guard, for the user; empty when it has one or another
    /// process holds it.
    const std::string& Refusal() const { return m_refusal; }
    /// The guard's private folder, open: the one this process holds, or the one another
    /// process holds; -1 when there is neither.
    int Folder() const { return m_fd >= 0 ? m_fd : m_otherFolder.Fd(); }

    /// The folder that is locked for `name` (made when missing), or empty when there is no
    /// safe one.
    static std::string LockFolder(const std::string& name);

    /// Makes the guard use `home` in place of the password database's home folder (tests);
    /// an empty text returns to the database.
    static void SetHome(const std::string& home);

private:
    int m_fd = -1;
    TFileHandle m_lockFile;    // where the file system cannot lock the folder itself
    TFileHandle m_otherFolder; // the folder another process holds
    bool m_heldElsewhere = false;
    std::string m_refusal;
    void* m_mutex = nullptr; // the named mutex, where the system has them
};
