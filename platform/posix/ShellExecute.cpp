#include "ShellExecute.h"

#include "SessionBus.h"
#include "TSysCalls.h"

#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr const char* DefaultOpener = "xdg-open";
constexpr const char* OpenerVariable = "PAGEMEMO_OPENER";
// What the C library searches when PATH is not set at all.
constexpr std::string_view DefaultSearchPath = "/bin:/usr/bin";
constexpr int ChildFailed = 127;

TShellOpener& InstalledOpener()
{
    static TShellOpener opener;
    return opener;
}

std::string OpenerProgram()
{
    const char* named = ::getenv(OpenerVariable);
    return named && *named ? named : DefaultOpener;
}

bool IsExecutableFile(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// The PATH search of execvp, done before the fork so that the children need nothing that
// could take a lock another thread held at the moment of the fork.
std::string FindProgram(const std::string& program)
{
    if (program.empty() || program.find('/') != std::string::npos)
        return program;
    const char* variable = ::getenv("PATH");
    std::string_view path = variable ? std::string_view(variable) : DefaultSearchPath;
    for (;;) {
        const size_t colon = path.find(':');
        const std::string_view folder = path.substr(0, colon);
        const std::string candidate =
            (folder.empty() ? std::string(".") : std::string(folder)) + "/" + program;
        if (IsExecutableFile(candidate))
            return candidate;
        if (colon == std::string_view::npos)
            return {};
        path.remove_prefix(colon + 1);
    }
}

// Sends errno to the waiting parent and ends the child. Only async-signal-safe calls from
// here on: the parent may have other threads.
[[noreturn]] void ReportFailure(int reportFd) noexcept
{
    const int error = errno;
    [[maybe_unused]] const ssize_t ignored = ::write(reportFd, &error, sizeof error);
    ::_exit(ChildFailed);
}

[[noreturn]] void ExecOpener(char* const argv[], char* const env[], const char* workDir,
                             const sigset_t& noSignals, int reportFd) noexcept
{
    // The opener starts with no blocked signals whatever the GUI thread had blocked.
    ::sigprocmask(SIG_SETMASK, &noSignals, nullptr);
    if (*workDir != '\0' && ::chdir(workDir) != 0)
        ReportFailure(reportFd);
    ::execve(argv[0], argv, env);
    ReportFailure(reportFd);
}

// The intermediate child: a new session, so the opener is cut off from our terminal and
// process group, then the opener's own fork. Ending at once hands the opener to init, which
// reaps it; we reap this child ourselves.
[[noreturn]] void StartGrandchild(char* const argv[], char* const env[], const char* workDir,
                                  const sigset_t& noSignals, int reportFd) noexcept
{
    if (::setsid() < 0)
        ReportFailure(reportFd);
    const pid_t opener = ::fork();
    if (opener < 0)
        ReportFailure(reportFd);
    if (opener == 0)
        ExecOpener(argv, env, workDir, noSignals, reportFd);
    ::_exit(0);
}

bool ReapedCleanly(pid_t child)
{
    int status = 0;
    pid_t done = 0;
    while ((done = ::waitpid(child, &status, 0)) < 0 && errno == EINTR) {
    }
    // With SIGCHLD ignored the kernel reaps it instead; the report pipe still tells.
    if (done < 0)
        return errno == ECHILD;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// The report pipe closes on the opener's successful exec, so end of file without a report
// means the program runs; a report carries the errno of the step that failed.
bool NoFailureReported(int readFd)
{
    int error = 0;
    ssize_t n = 0;
    while ((n = ::read(readFd, &error, sizeof error)) < 0 && errno == EINTR) {
    }
    return n == 0;
}

bool HoldsNul(const std::string& text)
{
    return text.find('\0') != std::string::npos;
}

// A target that begins with "-" would read as an option to the opener (xdg-open --version).
// It cannot be a web address (a scheme begins with a letter), so it is a path relative to the
// working folder, where the opener would look for it too: it goes as that absolute path.
std::string AsOpenerArgument(const std::string& target, const std::string& workDir)
{
    if (target.front() != '-')
        return target;
    std::string folder = workDir;
    if (folder.empty() || folder.front() != '/') {
        char* current = ::getcwd(nullptr, 0);
        const std::string base = current ? current : "/";
        ::free(current);
        folder = folder.empty() ? base : base + "/" + folder;
    }
    if (folder.back() != '/')
        folder += '/';
    return folder + target;
}

} // namespace

bool SpawnDetached(const std::string& program, const std::string& target, const std::string& workDir)
{
    std::string path = FindProgram(program);
    if (path.empty())
        return false;
    std::string argument = target;
    char* const argv[] = {path.data(), argument.data(), nullptr};
    const std::vector<char*> env = ChildEnvironment();
    sigset_t noSignals;
    ::sigemptyset(&noSignals);

    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0)
        return false;
    TFileHandle readEnd(fds[0]);
    TFileHandle writeEnd(fds[1]);
    const pid_t child = ::fork();
    if (child == 0)
        StartGrandchild(argv, env.data(), workDir.c_str(), noSignals, writeEnd.Fd());
    // Our copy of the write end must go, or the read below would never see end of file.
    writeEnd.Reset();
    if (child < 0)
        return false;
    const bool reaped = ReapedCleanly(child);
    return NoFailureReported(readEnd.Fd()) && reaped;
}

bool ShellExecute(const std::string& target, const std::string& workDir)
{
    // A NUL would cut the target short on its way to the opener, which would then open the
    // part before it; an empty target names nothing at all.
    if (target.empty() || HoldsNul(target) || HoldsNul(workDir))
        return false;
    const std::string argument = AsOpenerArgument(target, workDir);
    const TShellOpener& opener = InstalledOpener();
    return opener ? opener(argument, workDir) : SpawnDetached(OpenerProgram(), argument, workDir);
}

TShellOpener InstallShellOpener(TShellOpener opener)
{
    return std::exchange(InstalledOpener(), std::move(opener));
}
