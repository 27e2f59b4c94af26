#include "TInstanceGuard.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

constexpr const char* Name = "{test-guard}";

// Points the runtime directory somewhere for one test.
class GuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (const char* old = ::getenv("XDG_RUNTIME_DIR"))
            saved = old, hadOld = true;
        runtime = dir.File("run");
        ::mkdir(runtime.c_str(), 0700);
        ::setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadOld)
            ::setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
        else
            ::unsetenv("XDG_RUNTIME_DIR");
    }

    TTempDir dir;
    std::string runtime;
    std::string saved;
    bool hadOld = false;
};

TEST_F(GuardTest, OneHolderAtATimeAndTheLockOutlivesNoProcess)
{
    {
        TInstanceGuard first(Name);
        ASSERT_TRUE(first.Held());
        TInstanceGuard second(Name); // another open of the lock, as another process makes it
        EXPECT_TRUE(second.HeldElsewhere());
        EXPECT_FALSE(second.Held());
    }
    TInstanceGuard again(Name);
    EXPECT_TRUE(again.Held());
    EXPECT_EQ(TInstanceGuard::LockFile(Name), runtime + "/pagememo-" + Name + ".lock");
}

TEST_F(GuardTest, AChildProcessSeesTheGuardHeld)
{
    TInstanceGuard first(Name);
    ASSERT_TRUE(first.Held());
    const pid_t child = ::fork();
    if (child == 0) {
        // flock belongs to the open file, so a fresh open in the child is refused.
        TInstanceGuard other(Name);
        ::_exit(other.HeldElsewhere() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(GuardTest, AnUnsafeRuntimeDirectoryIsNotUsed)
{
    const std::string shared = dir.File("shared");
    ::mkdir(shared.c_str(), 0777);
    ::chmod(shared.c_str(), 0777);
    const std::string link = dir.File("link");
    ASSERT_EQ(::symlink(runtime.c_str(), link.c_str()), 0);
    for (const std::string& unsafe : {shared, link, std::string("relative/dir")}) {
        ::setenv("XDG_RUNTIME_DIR", unsafe.c_str(), 1);
        const std::string used = TInstanceGuard::LockDirectory();
        EXPECT_NE(used, unsafe);
        if (!used.empty()) {
            struct stat st {};
            ASSERT_EQ(::lstat(used.c_str(), &st), 0);
            EXPECT_TRUE(S_ISDIR(st.st_mode));
            EXPECT_EQ(st.st_mode & 077, 0u) << used;
            EXPECT_EQ(st.st_uid, ::getuid());
        }
    }
    EXPECT_EQ(CountEntries(shared), 0);
}

TEST_F(GuardTest, ALinkPlantedAsTheLockFileIsRefused)
{
    const std::string victim = dir.File("victim");
    WriteBytes(victim, "keep");
    ASSERT_EQ(::symlink(victim.c_str(), TInstanceGuard::LockFile(Name).c_str()), 0);
    TInstanceGuard guard(Name);
    EXPECT_FALSE(guard.Held());
    EXPECT_FALSE(guard.HeldElsewhere()); // no guard, but the program still runs
    EXPECT_EQ(ReadBytes(victim), "keep");
}

TEST_F(GuardTest, ADirectoryOfAnotherUserIsNotUsed)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to hand a directory to another user";
    ASSERT_EQ(::chown(runtime.c_str(), 65534, 65534), 0);
    EXPECT_NE(TInstanceGuard::LockDirectory(), runtime);
}

} // namespace
