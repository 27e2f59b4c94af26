// The real opener on POSIX systems: a program of the user's choosing started detached, with
// the target as its one argument and never through a shell.
#include "iUtils.h"

#include "ShellExecute.h"
#include "SysUtils.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

// Sets an environment variable for one test and puts back what was there.
class TEnvVar {
public:
    TEnvVar(const char* name, const std::string& value) : m_name(name)
    {
        if (const char* old = ::getenv(name))
            m_old = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~TEnvVar()
    {
        if (m_old)
            ::setenv(m_name, m_old->c_str(), 1);
        else
            ::unsetenv(m_name);
    }
    TEnvVar(const TEnvVar&) = delete;
    TEnvVar& operator=(const TEnvVar&) = delete;

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// No child is left to reap: the opener went to init, the intermediate child was waited for.
void ExpectNoChildren()
{
    errno = 0;
    EXPECT_EQ(::waitpid(-1, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
}

TEST(ShellOpen, StartsTheNamedOpenerAndTellsWhetherItRan)
{
    TTempDir dir;
    WriteBytes(dir.File("not-executable"), "#!/bin/sh\n");
    const struct {
        std::string opener;
        std::string workDir;
        bool started;
    } cases[] = {
        {"/bin/true", dir.Path(), true},
        {"true", "", true}, // found in PATH
        {"/bin/true", dir.File("missing"), false},
        {dir.File("missing"), dir.Path(), false},
        {"pagememo-test-no-such-opener", dir.Path(), false},
        {dir.File("not-executable"), dir.Path(), false},
        {dir.Path(), dir.Path(), false},
    };
    for (const auto& c : cases) {
        TEnvVar opener("PAGEMEMO_OPENER", c.opener);
        EXPECT_EQ(ShellExecute("target", c.workDir), c.started) << c.opener << " in " << c.workDir;
    }
    ExpectNoChildren();
}

TEST(ShellOpen, PassesTheTargetAsOneArgumentWithoutAShell)
{
    TTempDir dir;
    const std::string script = dir.File("opener");
    const std::string report = dir.File("report");
    WriteBytes(script, "#!/bin/sh\n"
                       "{ echo \"$#\"; pwd -P; printf '%s' \"$1\"; } > '" +
                           report +
                           ".part'\n"
                           "mv '" +
                           report + ".part' '" + report + "'\n");
    ASSERT_EQ(::chmod(script.c_str(), 0700), 0);
    const std::string target = "a b; $(touch " + dir.File("injected") + ") 'c' *";

    TEnvVar opener("PAGEMEMO_OPENER", script);
    ASSERT_TRUE(ShellOpen(target));
    // The opener runs detached; wait for its report, but not forever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!FileExists(report) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));

    std::string exeFolder = ExtractFilePath(ExecutablePath());
    exeFolder.pop_back();
    EXPECT_EQ(ReadBytes(report), "1\n" + exeFolder + "\n" + target);
    EXPECT_FALSE(FileExists(dir.File("injected")));

    // What looked like an option arrives as a path.
    ::unlink(report.c_str());
    ASSERT_TRUE(ShellOpen("--version"));
    const auto again = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!FileExists(report) && std::chrono::steady_clock::now() < again)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ReadBytes(report), "1\n" + exeFolder + "\n" + exeFolder + "/--version");
    ExpectNoChildren();
}

} // namespace
