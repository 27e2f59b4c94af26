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

// A page file that is a link to a file in another folder: the store holds the folder of the
// file it reads and writes, and goes on writing that file whatever the link is made to lead
// to meanwhile.
TEST(FolderLock, AStoreThroughALinkHoldsTheFolderOfTheFileItReadsAndWrites)
{
    TTempDir theirs;
    TTempDir mine;
    TTempDir third;
    const std::string pages = "theirs\r\n\x01\r\n";
    WriteBytes(theirs.File("pagememo.dat"), pages);
    WriteBytes(third.File("pagememo.dat"), "third\r\n\x01\r\n");
    const std::string link = mine.File("pagememo.dat");
    ASSERT_EQ(::symlink(theirs.File("pagememo.dat").c_str(), link.c_str()), 0);
    TStringList editor;
    TMemoList store(editor, link);
    EXPECT_EQ(InChild([&] { return TFolderLock(theirs.Path()).HeldElsewhere(); }), 0);
    EXPECT_EQ(InChild([&] { return TFolderLock(mine.Path()).Held(); }), 0);

    ::unlink(link.c_str());
    ASSERT_EQ(::symlink(third.File("pagememo.dat").c_str(), link.c_str()), 0);
    editor.SetText("typed\r\n");
    ASSERT_TRUE(store.SaveIfChanged());
    EXPECT_EQ(ReadBytes(theirs.File("pagememo.dat")), "typed\r\n\x01\r\n");
    EXPECT_EQ(ReadBytes(third.File("pagememo.dat")), "third\r\n\x01\r\n");

    // A link put in the place of the file itself would lead out of the folder held: nothing is
    // written through it.
    const std::string target = theirs.File("pagememo.dat");
    ::unlink(target.c_str());
    ASSERT_EQ(::symlink(third.File("pagememo.dat").c_str(), target.c_str()), 0);
    editor.SetText("more\r\n");
    EXPECT_THROW(store.SaveIfChanged(), EFCreateError);
    EXPECT_EQ(ReadBytes(third.File("pagememo.dat")), "third\r\n\x01\r\n");
}

TEST(FolderLock, AStoreIsNotMadeThroughALinkToPagesThatAnotherProcessKeeps)
{
    TTempDir theirs;
    TTempDir mine;
    const std::string pages = "theirs\r\n\x01\r\n";
    WriteBytes(theirs.File("pagememo.dat"), pages);
    ASSERT_EQ(::symlink(theirs.File("pagememo.dat").c_str(), mine.File("pagememo.dat").c_str()), 0);
    int toParent[2];
    int toChild[2];
    ASSERT_EQ(::pipe(toParent), 0);
    ASSERT_EQ(::pipe(toChild), 0);
    const pid_t holder = ::fork();
    if (holder == 0) {
        TStringList editor;
        TMemoList store(editor, theirs.File("pagememo.dat"));
        char ready = '1';
        [[maybe_unused]] ssize_t n = ::write(toParent[1], &ready, 1);
        n = ::read(toChild[0], &ready, 1);
        ::_exit(0);
    }
    char ready = 0;
    ASSERT_EQ(::read(toParent[0], &ready, 1), 1);
    TStringList editor;
    EXPECT_THROW(TMemoList(editor, mine.File("pagememo.dat")), EFOpenError);
    [[maybe_unused]] ssize_t n = ::write(toChild[1], "x", 1);
    ::waitpid(holder, nullptr, 0);
    for (int fd : {toParent[0], toParent[1], toChild[0], toChild[1]})
        ::close(fd);
    EXPECT_EQ(ReadBytes(theirs.File("pagememo.dat")), pages);
}

} // namespace
