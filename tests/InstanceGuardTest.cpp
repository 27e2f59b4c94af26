/*
 * Tests the guard that lets one instance of the program run at a time, by a lock on a private
 * folder under the user's home. SetHome has to come before a guard is made, since the lock folder
 * is looked up from that home. A guard ends up in one of three ways: it holds the lock, it finds
 * the lock held elsewhere, or it stands down, with neither true and the reason in Refusal. The
 * tests spoil or rearrange the folders on the way, then check which of the three comes out, using
 * child processes where another process has to look.
 */
#include "TInstanceGuard.h"
#include "TSysCalls.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <functional>

namespace {

constexpr const char* Name = "{test-guard}";
// An owner different from root, which the two tests that give things away must run as.
constexpr uid_t OtherUser = 65534;

// A home folder of the test's own, as the password database would give it.
class GuardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ::chmod(home.Path().c_str(), 0700);
        // The home is set for the class and not for one guard, so it stays in force until TearDown
        // clears it; otherwise the next test would inherit a folder that is gone.
        TInstanceGuard::SetHome(home.Path());
    }
    void TearDown() override { TInstanceGuard::SetHome({}); }

    std::string State() const { return home.File(".local/state"); }
    std::string Expected() const { return State() + "/pagememo/" + Name; }

    /// The exit status of `check` run in a child process.
    TTempDir home;
};

TEST_F(GuardTest, OneHolderAtATimeInAPrivateFolderOfTheHome)
{
    {
        TInstanceGuard first(Name);
        ASSERT_TRUE(first.Held());
        // Unlike TFolderLock, which shares its hold within the process, a second guard is turned
        // away even here.
        TInstanceGuard second(Name); // another open of the lock, as another process makes it
        EXPECT_TRUE(second.HeldElsewhere());
        EXPECT_FALSE(second.Held());
    }
    // Both guards are gone by now, so the lock is free again although its folder remains.
    TInstanceGuard again(Name);
    EXPECT_TRUE(again.Held());
    EXPECT_EQ(TInstanceGuard::LockFolder(Name), Expected());
    struct stat st {};
    ASSERT_EQ(::lstat(Expected().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    // No permission bit may be set for the group or for others.
    EXPECT_EQ(st.st_mode & 077, 0u);
    // Nothing in it for a cleaner of old files to remove.
    EXPECT_EQ(CountEntries(Expected()), 0);
}

TEST_F(GuardTest, AChildWithAnotherEnvironmentSeesTheGuardHeld)
{
    TInstanceGuard first(Name);
    ASSERT_TRUE(first.Held());
    const std::string elsewhere = home.File("elsewhere");
    ::mkdir(elsewhere.c_str(), 0700);
    // The status is 0 when the check returned true. The changes to the environment stay in the
    // child. The child must come to the same lock folder in spite of them, or two starts of one
    // user would each hold a lock of their own.
    EXPECT_EQ(InChild([&] {
                  // A start from cron or su: no runtime folder, another HOME and state folder.
                  ::unsetenv("XDG_RUNTIME_DIR");
                  ::setenv("HOME", elsewhere.c_str(), 1);
                  ::setenv("XDG_STATE_HOME", elsewhere.c_str(), 1);
                  TInstanceGuard other(Name);
                  return other.HeldElsewhere() && TInstanceGuard::LockFolder(Name) == Expected();
              }),
              0);
}

TEST_F(GuardTest, OnAFileSystemThatCannotLockAFolderALockFileGuards)
{
    TNoFolderLocks calls;
    // The child processes below start with these replaced calls too, so both sides fall back to
    // the lock file.
    const TSysCallsScope scope(calls);
    {
        TInstanceGuard first(Name);
        EXPECT_TRUE(first.Held());
        EXPECT_EQ(InChild([] { return TInstanceGuard(Name).HeldElsewhere(); }), 0);
    }
    // With the first guard gone, nothing it may have left in the folder keeps the next one out.
    EXPECT_EQ(InChild([] { return TInstanceGuard(Name).Held(); }), 0);
}

// One way to spoil a fresh home: Make gets its path and changes modes, links or the home setting
// itself.
struct TUnsafe {
    const char* Name;
    std::function<void(const std::string& home)> Make;
};

TEST_F(GuardTest, NoGuardWhereAnotherUserCouldInterfere)
{
    const TUnsafe cases[] = {
        {"home writable by all", [](const std::string& h) { ::chmod(h.c_str(), 0777); }},
        {"home missing", [](const std::string& h) { TInstanceGuard::SetHome(h + "/missing"); }},
        {"relative home", [](const std::string&) { TInstanceGuard::SetHome("relative/home"); }},
        {"state folder writable by all",
         [](const std::string& h) {
             ::mkdir((h + "/.local").c_str(), 0755);
             ::mkdir((h + "/.local/state").c_str(), 0777);
             ::chmod((h + "/.local/state").c_str(), 0777);
         }},
        {"program folder writable by others",
         [](const std::string& h) {
             // The mode of a folder just made depends on the umask, so a chmod after it sets the
             // mode the case is about.
             std::filesystem::create_directories(h + "/.local/state/pagememo");
             ::chmod((h + "/.local/state/pagememo").c_str(), 0777);
         }},
        {"a file as the state folder",
         [](const std::string& h) {
             ::mkdir((h + "/.local").c_str(), 0755);
             WriteBytes(h + "/.local/state", "");
         }},
        {"link as the program folder",
         [](const std::string& h) {
             ::mkdir((h + "/target").c_str(), 0700);
             std::filesystem::create_directories(h + "/.local/state");
             ::symlink((h + "/target").c_str(), (h + "/.local/state/pagememo").c_str());
         }},
        {"link as the lock folder",
         [](const std::string& h) {
             ::mkdir((h + "/target").c_str(), 0700);
             std::filesystem::create_directories(h + "/.local/state/pagememo");
             ::chmod((h + "/.local/state/pagememo").c_str(), 0700);
             ::symlink((h + "/target").c_str(), (h + "/.local/state/pagememo/" + Name).c_str());
         }},
    };
    for (const TUnsafe& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir other;
        ::chmod(other.Path().c_str(), 0700);
        // This comes before Make because the "home missing" and "relative home" cases set a home
        // of their own, which has to win.
        TInstanceGuard::SetHome(other.Path());
        c.Make(other.Path());
        // An empty path is the answer when no folder on the way can be used.
        EXPECT_EQ(TInstanceGuard::LockFolder(Name), "");
        TInstanceGuard guard(Name);
        // Standing down must not look like a running instance, or a wrong mode on a folder would
        // keep the program from starting at all.
        EXPECT_FALSE(guard.Held());
        EXPECT_FALSE(guard.HeldElsewhere()); // no guard; the page file's folder lock still holds
        EXPECT_NE(guard.Refusal(), "") << "the guard stood down unseen";
        ::chmod(other.Path().c_str(), 0700);
    }
}

// Like TUnsafe, but Make also gets a second folder outside the home for links to lead to.
struct TOwnPlace {
    const char* Name;
    std::function<void(const std::string& home, const std::string& elsewhere)> Make;
};

// What the user did to their own folders leaves a safe place: folders only opened to others
// for looking (a "chmod -R go+rX ~") are made private again, and a folder of the way that the
// user moved elsewhere and linked to is followed.
TEST_F(GuardTest, AFolderTheUserOpenedOrMovedIsTakenAndPrivate)
{
    const TOwnPlace cases[] = {
        {"program and lock folders opened to others",
         [](const std::string& h, const std::string&) {
             std::filesystem::create_directories(h + "/.local/state/pagememo/" + Name);
             ::chmod((h + "/.local/state/pagememo").c_str(), 0755);
             ::chmod((h + "/.local/state/pagememo/" + Name).c_str(), 0755);
         }},
        {".local a link to another disk",
         [](const std::string& h, const std::string& e) {
             ::mkdir((e + "/local").c_str(), 0755);
             ::symlink((e + "/local").c_str(), (h + "/.local").c_str());
         }},
        {"state a relative link",
         [](const std::string& h, const std::string&) {
             ::mkdir((h + "/.local").c_str(), 0755);
             ::mkdir((h + "/.local/moved-state").c_str(), 0700);
             ::symlink("moved-state", (h + "/.local/state").c_str());
         }},
    };
    for (const TOwnPlace& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir other;
        TTempDir elsewhere;
        ::chmod(other.Path().c_str(), 0700);
        TInstanceGuard::SetHome(other.Path());
        c.Make(other.Path(), elsewhere.Path());
        // The path is spelled through the links and not resolved: with .local linked elsewhere,
        // LockFolder still gives the name under the home.
        const std::string lockFolder = other.Path() + "/.local/state/pagememo/" + Name;
        {
            TInstanceGuard guard(Name);
            EXPECT_TRUE(guard.Held());
            EXPECT_EQ(guard.Refusal(), "");
            // The guard above is still alive here, so the child has to find the same folder by the
            // same links and see it locked.
            EXPECT_TRUE(InChild([] { return TInstanceGuard(Name).HeldElsewhere(); }) == 0);
        }
        EXPECT_EQ(TInstanceGuard::LockFolder(Name), lockFolder);
        for (const std::string& folder : {lockFolder, other.Path() + "/.local/state/pagememo"}) {
            struct stat st {};
            // stat follows the links, so the modes are those of the real folders. The first case
            // begins with 0755 and has to end with exactly 0700.
            ASSERT_EQ(::stat(folder.c_str(), &st), 0) << folder;
            EXPECT_EQ(st.st_mode & 0777, 0700u) << folder;
        }
    }
}

TEST_F(GuardTest, ALockTakenWhileTheFolderWasOpenToOthersTurnsNoStartAway)
{
    // The folder belongs to the right user and only its mode is too open, so the guard can mend it
    // and need not reject it.
    std::filesystem::create_directories(Expected());
    ::chmod((State() + "/pagememo").c_str(), 0700);
    ::chmod(Expected().c_str(), 0755);
    // Someone who opened the folder while anyone could, and holds a lock through that open.
    TFileHandle theirs(::open(Expected().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(theirs.Valid());
    // Permissions are checked when a folder is opened, so this lock stays in force after the
    // folder is made private.
    ASSERT_EQ(::flock(theirs.Fd(), LOCK_EX | LOCK_NB), 0);
    TInstanceGuard guard(Name);
    // The lock is taken, yet it may be a stranger's, so the guard stands down and does not report
    // another instance.
    EXPECT_FALSE(guard.Held());
    EXPECT_FALSE(guard.HeldElsewhere());
    EXPECT_NE(guard.Refusal().find(Expected()), std::string::npos) << guard.Refusal();
    // Once private, a lock in it is one of this user's: the next start stands back for it.
    TInstanceGuard next(Name);
    // The lock is still the one in theirs; only the folder's mode has changed between the two
    // guards.
    EXPECT_TRUE(next.HeldElsewhere());
}

TEST_F(GuardTest, AFolderPlantedByAnotherUserIsNotUsed)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to hand a folder to another user";
    std::filesystem::create_directories(Expected());
    ::chmod((State() + "/pagememo").c_str(), 0700);
    ::chmod(Expected().c_str(), 0700);
    // Modes and place are all as the guard wants them, which leaves the owner as the one reason to
    // refuse.
    ASSERT_EQ(::chown(Expected().c_str(), OtherUser, OtherUser), 0);
    EXPECT_EQ(TInstanceGuard::LockFolder(Name), "");
    TInstanceGuard planted(Name);
    EXPECT_FALSE(planted.Held());
    EXPECT_FALSE(planted.HeldElsewhere()) << "another user's folder would turn every start away";
}

TEST_F(GuardTest, ALinkOfAnotherUserOnTheWayIsNotFollowed)
{
    if (::getuid() != 0)
        GTEST_SKIP() << "needs root to make a link that belongs to another user";
    const std::string target = home.File("target");
    ::mkdir(target.c_str(), 0755);
    ASSERT_EQ(::symlink(target.c_str(), home.File(".local").c_str()), 0);
    // lchown changes the link itself, where chown would change the folder it leads to. The target
    // stays root's own, so only the owner of the link differs from the linked .local that is
    // accepted above.
    ASSERT_EQ(::lchown(home.File(".local").c_str(), OtherUser, OtherUser), 0);
    TInstanceGuard guard(Name);
    EXPECT_FALSE(guard.Held());
    EXPECT_FALSE(guard.HeldElsewhere());
    // The reason names the link and not its target, so that the user can find what to remove.
    EXPECT_NE(guard.Refusal().find(home.File(".local")), std::string::npos) << guard.Refusal();
}

} // namespace
