#pragma once

#include "AppFiles.h"
#include "Params.h"
#include "ShellExecute.h"
#include "TMemoryStatus.h"
#include "TSysCalls.h"

#if __has_include("TApplication.h")
#include "TApplication.h"
#endif

#include <chrono>
#include <condition_variable>
#include <functional>
#include <limits>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// A unique empty folder for one test, removed with everything in it when the object goes.
class TTempDir {
public:
    TTempDir();
    ~TTempDir();
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    /// The folder's path, without a trailing "/".
    const std::string& Path() const { return m_path; }
    /// Path() + "/" + name.
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

/// The bytes of a file; empty when it cannot be read.
std::string ReadBytes(const std::string& path);
/// Writes `data` to `path`, replacing it.
void WriteBytes(const std::string& path, const std::string& data);
/// Number of entries in a folder (without . and .., and without the lock file that holds a
/// folder where the system cannot lock the folder itself).
int CountEntries(const std::string& folder);

/// The system's folder for temporary files.
std::string TempRoot();
/// A new empty folder whose path begins with `prefix`.
std::string MakeTempFolder(const std::string& prefix);
/// Makes a symbolic link at `at` to `target` (relative to the link's folder, or absolute);
/// false where the system or its rights make none.
bool MakeLink(const std::string& target, const std::string& at);
/// Takes every write permission from the file at `path`: a read-only file.
void MakeReadOnly(const std::string& path);
/// True where files carry POSIX modes and owners (0600, uid); Windows keeps only read-only.
bool SystemHasModes();
/// The flushes one durable replace makes: the file's, and the folder's where the system has
/// one to flush (POSIX; Windows writes the rename through instead).
int FlushesPerReplace();
/// The name of the file in a held folder that holds it (Windows), or empty where the folder
/// itself is locked (POSIX).
std::string FolderLockFileName();
/// True when the tests run as the superuser, who can hand files to other users (POSIX).
bool RunsAsRoot();
/// Hands the file or folder at `path` (where `itself`, the link at `path` rather than what it
/// leads to) to another user; false where the system or this user's rights allow no such thing.
bool GiveToAnotherUser(const std::string& path, bool itself = false);
/// True on POSIX systems, whose folders and variables (XDG, HOME, /tmp) some tests are about.
bool PosixSystem();
/// Sets the environment variable `name` to `value`.
void SetEnv(const std::string& name, const std::string& value);
/// Removes the environment variable `name`.
void UnsetEnv(const std::string& name);

/// How long a test waits at most for anything that it waits for without a time of its own (a
/// child, a read held back, the page store waiting for pages): a hang fails in seconds rather
/// than at the test runner's timeout.
inline constexpr std::chrono::seconds TestWaitLimit{10};

/// POSIX only: runs `check` in a forked child (a process of its own, as a second copy of the
/// program would be) and returns its exit status: 0 when it held. A child still running after
/// TestWaitLimit is killed, and the test fails.
int InChild(const std::function<bool()>& check);

// Ends the test process, naming the test, when it is still alive `limit` after this was made:
// a wait that never ends (the page store waiting for pages a read never hands over) fails at
// once and says where, rather than at the test runner's timeout. Gone, it lets the test go on.
class TDeadline {
public:
    explicit TDeadline(std::chrono::seconds limit = 3 * TestWaitLimit);
    ~TDeadline();
    TDeadline(const TDeadline&) = delete;
    TDeadline& operator=(const TDeadline&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_over;
    bool m_done = false;
    std::thread m_watch;
};

// The platform's global seams, each put in place for one scope by one helper below, which
// puts back what was there before however the scope ends (a failed assertion included), so
// no test leaves a stand-in behind for the next one.
template <typename T>
class TSeamScope {
public:
    using TInstall = T (*)(T);
    TSeamScope(TInstall install, T value) : m_install(install), m_previous(install(std::move(value))) {}
    ~TSeamScope() { m_install(std::move(m_previous)); }
    TSeamScope(const TSeamScope&) = delete;
    TSeamScope& operator=(const TSeamScope&) = delete;

private:
    TInstall m_install;
    T m_previous;
};

/// `calls` in place of the system calls.
class TSysCallsScope : TSeamScope<TSysCalls*> {
public:
    explicit TSysCallsScope(TSysCalls& calls) : TSeamScope(&TSysCalls::Install, &calls) {}
};

/// `opener` in place of the desktop's opener.
class TShellOpenerScope : TSeamScope<TShellOpener> {
public:
    explicit TShellOpenerScope(TShellOpener opener) : TSeamScope(&InstallShellOpener, std::move(opener)) {}
};

/// `provider` in place of /proc/meminfo.
class TMemoryStatusScope : TSeamScope<TMemoryStatus::TProvider> {
public:
    explicit TMemoryStatusScope(TMemoryStatus::TProvider provider)
        : TSeamScope(&TMemoryStatus::InstallProvider, std::move(provider))
    {
    }
};

/// The program's files beside `basePath` in place of the executable.
class TAppFileBaseScope : TSeamScope<std::string> {
public:
    explicit TAppFileBaseScope(std::string basePath) : TSeamScope(&SetAppFileBase, std::move(basePath)) {}
};

/// `params` as the program's arguments.
class TParamsScope : TSeamScope<std::vector<std::string>> {
public:
    explicit TParamsScope(std::vector<std::string> params)
        : TSeamScope(static_cast<std::vector<std::string> (*)(std::vector<std::string>)>(&SetParams),
                     std::move(params))
    {
    }
};

#if __has_include("TApplication.h")
/// Error boxes diverted to `sink`.
class TErrorSinkScope {
public:
    explicit TErrorSinkScope(TApplication::TErrorSink sink)
        : m_previous(Application->SetErrorSink(std::move(sink)))
    {
    }
    ~TErrorSinkScope() { Application->SetErrorSink(std::move(m_previous)); }
    TErrorSinkScope(const TErrorSinkScope&) = delete;
    TErrorSinkScope& operator=(const TErrorSinkScope&) = delete;

private:
    TApplication::TErrorSink m_previous;
};
#endif

// Counts the flushes and renames of file replaces while it exists (installed as the calls in
// force, the real calls underneath).
class TCountingCalls final : public TSysCalls {
public:
    TCountingCalls() : m_scope(*this) {}
    TCountingCalls(const TCountingCalls&) = delete;
    TCountingCalls& operator=(const TCountingCalls&) = delete;

    int Fsync(int fd) override
    {
        ++fsyncs;
        return TSysCalls::Fsync(fd);
    }
    int Rename(const char* from, const char* to) override
    {
        ++renames;
        return TSysCalls::Rename(from, to);
    }

    int fsyncs = 0;
    int renames = 0;

private:
    TSysCallsScope m_scope;
};

// flock on a folder fails as NFS makes it fail (an exclusive lock needs a file open for
// writing); files lock as usual.
class TNoFolderLocks final : public TSysCalls {
public:
    int Flock(int fd) override;
};

/// Sets environment variables for one scope and puts back what was there before.
class TEnvScope {
public:
    explicit TEnvScope(const std::vector<std::pair<std::string, std::string>>& values);
    ~TEnvScope();
    TEnvScope(const TEnvScope&) = delete;
    TEnvScope& operator=(const TEnvScope&) = delete;

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> m_previous;
};

/// HOME, the XDG state and data folders and the temporary folder, all in `dir`, for one
/// scope: whatever a test makes the program keep there (rescue files) stays in the test.
class TPrivateHome {
public:
    explicit TPrivateHome(const TTempDir& dir);
    std::string Home, State, Data, Temp;

private:
    TEnvScope m_env;
};

// Reads the page file (a file named *.dat; other files read as ever) in pieces of a chosen
// size. After the first `freeReads` reads every
// read waits until Release (a flip, a search or the exit that must wait releases it through
// the store's OnWait), so a test knows the read is still going on. From read `failFrom` on
// (counting from 1) every read fails. A read held for TestWaitLimit fails the test (nothing
// that should have released it did) and goes on, rather than hang it.
class TPieceCalls final : public TSysCalls {
public:
    explicit TPieceCalls(size_t piece, int freeReads = std::numeric_limits<int>::max(),
                         int failFrom = std::numeric_limits<int>::max())
        : m_piece(piece), m_freeReads(freeReads), m_failFrom(failFrom)
    {
        m_previous = TSysCalls::Install(this);
    }
    ~TPieceCalls() override { TSysCalls::Install(m_previous); }
    TPieceCalls(const TPieceCalls&) = delete;
    TPieceCalls& operator=(const TPieceCalls&) = delete;

    int Open(const char* path, int flags, TFileMode mode) override;
    int Close(int fd) override;
    std::ptrdiff_t Read(int fd, void* buffer, size_t count) override;
    void Release();

private:
    std::mutex m_mutex;
    std::condition_variable m_released;
    size_t m_piece;
    int m_freeReads;
    int m_failFrom;
    int m_reads = 0;
    bool m_open = false;
    std::set<int> m_pageFiles; // descriptors open on a page file
    TSysCalls* m_previous = nullptr;
};
