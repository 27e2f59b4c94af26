#pragma once

#include <string>

// Lets one copy of the program run at a time, per user. The guard is an exclusive lock on a
// file named after the guard's name, in a directory only the user can enter: the runtime
// directory ($XDG_RUNTIME_DIR) when it is the user's own with mode 0700, otherwise a private
// directory under /tmp, created with 0700 and checked the same way. Taking the lock is the
// test and the creation in one step, so of two copies started at the same moment exactly one
// runs. The kernel drops the lock when the process ends, however it ends; the file is never
// removed. Where no safe directory or file can be had, the program runs without a guard.
class TInstanceGuard {
public:
    explicit TInstanceGuard(const std::string& name);
    ~TInstanceGuard() noexcept;
    TInstanceGuard(const TInstanceGuard&) = delete;
    TInstanceGuard& operator=(const TInstanceGuard&) = delete;

    /// True when another process holds the guard: this copy is to end at once.
    bool HeldElsewhere() const { return m_heldElsewhere; }
    /// True when this process holds the guard.
    bool Held() const { return m_fd >= 0 && !m_heldElsewhere; }

    /// The checked directory the lock lives in, or empty when there is none.
    static std::string LockDirectory();
    /// The lock file's path for `name`, or empty.
    static std::string LockFile(const std::string& name);

private:
    int m_fd = -1;
    bool m_heldElsewhere = false;
};
