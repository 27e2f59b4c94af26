/*
 * Gives tests one set of calls for temporary folders, links, ownership, environment variables and
 * child processes, mostly as thin wrappers over system calls, with constants for facts that differ
 * between systems.
 */
#include "TestSupport.h"

#include <errno.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <stdexcept>

// The test helpers that ask the system itself, on POSIX systems.

std::string TempRoot()
{
    return "/tmp";
}

std::string MakeTempFolder(const std::string& prefix)
{
    std::string pattern = prefix + "XXXXXX";
    // mkdtemp overwrites the six X's in place and creates the folder, so `pattern` then holds the
    // real name.
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    return pattern;
}

bool MakeLink(const std::string& target, const std::string& at)
{
    return ::symlink(target.c_str(), at.c_str()) == 0;
}

void MakeReadOnly(const std::string& path)
{
    ::chmod(path.c_str(), 0444);
}

bool SystemHasModes()
{
    return true;
}

int FlushesPerReplace()
{
    return 2;
}

std::string FolderLockFileName()
{
    return {};
}

bool RunsAsRoot()
{
    return ::geteuid() == 0;
}

bool GiveToAnotherUser(const std::string& path, bool itself)
{
    constexpr uid_t Nobody = 65534;
    // lchown changes a link itself, while chown follows it to its target.
    return (itself ? ::lchown(path.c_str(), Nobody, Nobody) : ::chown(path.c_str(), Nobody, Nobody)) == 0;
}

bool PosixSystem()
{
    return true;
}

void SetEnv(const std::string& name, const std::string& value)
{
    ::setenv(name.c_str(), value.c_str(), 1);
}

void UnsetEnv(const std::string& name)
{
    ::unsetenv(name.c_str());
}

// Returns 0 if `check` held, 1 if not, and -1 if a signal ended the child or the wait failed. Only
// this status comes back: what `check` changes in memory stays in the child.
int InChild(const std::function<bool()>& check)
{
    constexpr auto Step = std::chrono::milliseconds(2);
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(check() ? 0 : 1);
    const auto deadline = std::chrono::steady_clock::now() + TestWaitLimit;
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child)
            break;
        if (done < 0 && errno != EINTR)
            return -1;
        // Killing is followed by a blocking wait, so no zombie stays behind.
        if (std::chrono::steady_clock::now() >= deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            ADD_FAILURE() << "the child did not end within " << TestWaitLimit.count() << " s";
            return -1;
        }
        std::this_thread::sleep_for(Step);
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
