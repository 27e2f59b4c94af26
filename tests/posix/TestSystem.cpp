#include "TestSupport.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

// The test helpers that ask the system itself, on POSIX systems.

std::string TempRoot()
{
    return "/tmp";
}

std::string MakeTempFolder(const std::string& prefix)
{
    std::string pattern = prefix + "XXXXXX";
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

int InChild(const std::function<bool()>& check)
{
    const pid_t child = ::fork();
    if (child == 0)
        ::_exit(check() ? 0 : 1);
    int status = 0;
    ::waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}
