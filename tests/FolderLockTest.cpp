#include "Exception.h"
#include "TFolderLock.h"
#include "TStringList.h"
#include "TestSupport.h"
#include "iMemo.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <functional>

namespace {

// The exit status of `check` run in a child process, which counts as another process for the
// lock (the child's own locks are its own open files).
TEST(FolderLock, OneProcessAtATimeSharedWithinTheProcess)
{
    TTempDir dir;
    {
        TFolderLock first(dir.Path());
        ASSERT_TRUE(first.Held());
        TFolderLock second(dir.Path() + "/."); // the same folder by another name
        EXPECT_TRUE(second.Held());
        EXPECT_EQ(InChild([&] { return TFolderLock(dir.Path()).HeldElsewhere(); }), 0);
    }
    EXPECT_EQ(InChild([&] { return TFolderLock(dir.Path()).Held(); }), 0) << "the hold outlived its locks";
}

TEST(FolderLock, TheHoldLastsWhileAnyLockOfTheProcessLasts)
{
    TTempDir dir;
    auto first = std::make_unique<TFolderLock>(dir.Path());
    TFolderLock second(dir.Path());
    first.reset();
    EXPECT_EQ(InChild([&] { return TFolderLock(dir.Path()).HeldElsewhere(); }), 0);
}

TEST(FolderLock, WhereAFolderCannotBeLockedALockFileInItStandsIn)
{
    TTempDir dir;
    TNoFolderLocks calls;
    const TSysCallsScope scope(calls);
    {
        TFolderLock lock(dir.Path());
        EXPECT_TRUE(lock.Held());
        EXPECT_EQ(InChild([&] { return TFolderLock(dir.Path()).HeldElsewhere(); }), 0);
    }
    EXPECT_EQ(InChild([&] { return TFolderLock(dir.Path()).Held(); }), 0);
    // Where not even the lock file can be made, nothing is held. (The lock file the last lock
    // left goes first: a folder that cannot be written cannot lose it either.)
    ASSERT_EQ(::unlink(dir.File(".pagememo.lock").c_str()), 0);
    ::chmod(dir.Path().c_str(), 0500);
    if (::geteuid() != 0) {
        EXPECT_EQ(TFolderLock(dir.Path()).State(), TFolderLock::TState::Failed);
    }
}

TEST(FolderLock, AMissingFolderOrAFileCannotBeHeld)
{
    TTempDir dir;
    WriteBytes(dir.File("file"), "x");
    for (const std::string& path : {dir.File("missing"), dir.File("file")}) {
        TFolderLock lock(path);
        EXPECT_EQ(lock.State(), TFolderLock::TState::Failed) << path;
    }
}

TEST(FolderLock, AStoreIsNotMadeOnPagesThatAnotherProcessKeeps)
{
    TTempDir dir;
    const std::string pages = "theirs\r\n\x01\r\n";
    WriteBytes(dir.File("pagememo.dat"), pages);
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        TFolderLock lock(dir.Path());
        char ready = lock.Held() ? '1' : '0';
        [[maybe_unused]] ssize_t n = ::write(toParent[1], &ready, 1);
        n = ::read(toChild[0], &ready, 1); // until the parent has tried
        ::_exit(0);
    }
    char ready = 0;
    ASSERT_EQ(::read(toParent[0], &ready, 1), 1);
    ASSERT_EQ(ready, '1');

    TStringList editor;
    editor.SetText("untouched\r\n");
    EXPECT_THROW(TMemoList(editor, dir.File("pagememo.dat")), EFOpenError);
    EXPECT_EQ(editor.Text(), "untouched\r\n");
    EXPECT_EQ(ReadBytes(dir.File("pagememo.dat")), pages);

    [[maybe_unused]] ssize_t n = ::write(toChild[1], "x", 1);
    ::waitpid(holder, nullptr, 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
    TMemoList store(editor, dir.File("pagememo.dat"));
    EXPECT_EQ(store.PageText(0), "theirs\r\n");
}

} // namespace
