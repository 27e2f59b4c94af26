/*
 * Tests durable replacing, creating and reading of files, the removal of leftover temporary files,
 * and the identity that tells whether a file was changed from outside. Each test works in a
 * TTempDir of its own and counts the entries there to prove that no temporary file stays. Failures
 * are brought about by TFaultyCalls, which stands in for the system calls while a TFaultScope
 * lives and passes on whatever it does not fail. Files are therefore prepared before the scope
 * begins, and the replace tests check the results after it ends.
 */
#include "Files.h"
#include "Exception.h"
#include "SysUtils.h"
#include "TSysCalls.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <sys/stat.h>

#include <chrono>
#include <functional>
#include <vector>

namespace {

// One fault is active at a time. Eintr is the one the code under test has to overcome; the others
// must end in an exception.
enum class TFault { None, ShortWrite, WriteError, Fsync, Rename, CreateTemp, OpenForRead, Eintr };

// Real system calls, except the one chosen to fail.
class TFaultyCalls final : public TSysCalls {
public:
    explicit TFaultyCalls(TFault fault) : m_fault(fault) {}

    int Open(const char* path, int flags, TFileMode mode) override
    {
        // CreateTemp fails only opens that create a new file and OpenForRead only those for
        // reading, so other opens in the same operation still work.
        if ((m_fault == TFault::CreateTemp && (flags & CreateNew)) ||
            (m_fault == TFault::OpenForRead && (flags & ReadOnly)))
            return Fail(EACCES);
        return TSysCalls::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* buffer, size_t count) override
    {
        if (m_fault == TFault::ShortWrite)
            // A full disk: part of the first write lands, then nothing more.
            return m_writes++ == 0 ? TSysCalls::Write(fd, buffer, count / 2) : Fail(ENOSPC);
        if (m_fault == TFault::WriteError)
            return Fail(EIO);
        // The counter makes the calls alternate: the 1st, 3rd and 5th are interrupted before a
        // byte is written, the 2nd, 4th and 6th take at most three bytes. The 100005 bytes of
        // newBytes thus need at least 33335 successful writes, and a caller that loses its place
        // in the buffer garbles the file.
        if (m_fault == TFault::Eintr && m_writes++ % 2 == 0)
            return Fail(EINTR);
        if (m_fault == TFault::Eintr)
            return TSysCalls::Write(fd, buffer, count > 3 ? 3 : count);
        return TSysCalls::Write(fd, buffer, count);
    }
    int Fsync(int fd) override
    {
        // Only a regular file's fsync fails; one on a folder goes through, so the fault strikes
        // the file's data and not the folder entry.
        TFileStatus st;
        Fstat(fd, st);
        return m_fault == TFault::Fsync && st.Kind == TFileKind::Regular ? Fail(EIO) : TSysCalls::Fsync(fd);
    }
    int Rename(const char* from, const char* to) override
    {
        return m_fault == TFault::Rename ? Fail(EXDEV) : TSysCalls::Rename(from, to);
    }

private:
    static int Fail(int error)
    {
        // Callers see a failure just as from the system: -1 with the reason in errno.
        errno = error;
        return -1;
    }
    TFault m_fault;
    int m_writes = 0;
};

// Installs faulty calls for one scope.
class TFaultScope {
public:
    explicit TFaultScope(TFault fault) : m_calls(fault), m_scope(m_calls) {}

private:
    // Must be declared before m_scope: members are destroyed in reverse order, so the calls
    // outlive the scope that has them installed.
    TFaultyCalls m_calls;
    TSysCallsScope m_scope;
};

class FilesTest : public ::testing::Test {
protected:
    // Must stay above name, whose initializer asks dir for the path. The file itself is not
    // created here; a test that needs it writes it.
    TTempDir dir;
    std::string name = dir.File("pagememo.dat");
    const std::string oldBytes = "old\r\n\x01\r\n";
    const std::string newBytes = std::string(100000, 'n') + "\r\n\x01\r\n";
};

struct TFaultCase {
    const char* name;
    TFault fault;
    bool createError; // EFCreateError rather than EWriteError
    // GoogleTest finds this by argument lookup and prints the case's name instead of its raw
    // bytes.
    friend void PrintTo(const TFaultCase& c, std::ostream* out) { *out << c.name; }
};

class ReplaceFault : public FilesTest, public ::testing::WithParamInterface<TFaultCase> {};

TEST_P(ReplaceFault, LeavesTheOldFileWholeAndNoTemporary)
{
    WriteBytes(name, oldBytes);
    {
        TFaultScope scope(GetParam().fault);
        if (GetParam().createError)
            EXPECT_THROW(ReplaceFileDurably(name, newBytes), EFCreateError);
        else
            EXPECT_THROW(ReplaceFileDurably(name, newBytes), EWriteError);
    }
    EXPECT_EQ(ReadBytes(name), oldBytes);
    // The one entry is the old file, so the failed replace has removed its temporary.
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

// Only a temporary that cannot be created gives EFCreateError. Once it exists, every failure is an
// EWriteError, that of the rename too.
INSTANTIATE_TEST_SUITE_P(Faults, ReplaceFault,
                         ::testing::Values(TFaultCase{"ShortWrite", TFault::ShortWrite, false},
                                           TFaultCase{"WriteError", TFault::WriteError, false},
                                           TFaultCase{"Fsync", TFault::Fsync, false},
                                           TFaultCase{"Rename", TFault::Rename, false},
                                           TFaultCase{"CreateTemp", TFault::CreateTemp, true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST_F(FilesTest, ReplaceWritesEveryByteThroughInterruptedAndPartialWrites)
{
    WriteBytes(name, oldBytes);
    ::chmod(name.c_str(), 0640);
    {
        TFaultScope scope(TFault::Eintr);
        ReplaceFileDurably(name, newBytes);
    }
    EXPECT_EQ(ReadBytes(name), newBytes);
    struct stat st {};
    ::stat(name.c_str(), &st);
    // The replaced file must keep the 0640 of the old one, although its bytes arrive by way of a
    // new file.
    if (SystemHasModes()) {
        EXPECT_EQ(st.st_mode & 0777, 0640u);
    }
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

TEST_F(FilesTest, ReplaceCreatesAMissingFile)
{
    ReplaceFileDurably(name, newBytes);
    EXPECT_EQ(ReadBytes(name), newBytes);
}

TEST_F(FilesTest, ReadOnlyFileIsRespected)
{
    WriteBytes(name, oldBytes);
    ::chmod(name.c_str(), 0444);
    // On POSIX a rename needs write access to the folder, not to the file it replaces, so the
    // system would let it through; the replace itself has to honour the read-only mode.
    EXPECT_THROW(ReplaceFileDurably(name, newBytes), EFCreateError);
    EXPECT_EQ(ReadBytes(name), oldBytes);
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

TEST_F(FilesTest, ReadWholeFileTellsNoFileFromUnreadable)
{
    EXPECT_FALSE(ReadWholeFile(name).has_value());
    EXPECT_FALSE(ReadWholeFile(dir.Path()).has_value()); // a folder counts as no file
    WriteBytes(name, newBytes);
    EXPECT_EQ(ReadWholeFile(name).value(), newBytes);
    // Comes last because the fault holds until the end of the test. The file is there but cannot
    // be opened, which must throw and not look like a missing file.
    TFaultScope scope(TFault::OpenForRead);
    EXPECT_THROW(ReadWholeFile(name), EFOpenError);
}

TEST(ExceptionText, NamesTheFile)
{
    EXPECT_STREQ(EFCreateError("/x/pagememo.dat").what(), "ファイル /x/pagememo.dat を作成できません");
    EXPECT_STREQ(EWriteError().what(), "ストリームへの書き込みエラー");
}

} // namespace

namespace {

TEST(StaleTemporaries, OnlyLeftoversOfThatFileGo)
{
    TTempDir dir;
    const std::string file = dir.File("pagememo.dat");
    // A leftover is named by a dot, the file's name, ".tmp" and exactly eight lower-case letters
    // or digits. Each name in kept below misses this in one way, such as seven or nine characters
    // at the end, or no leading dot.
    const char* leftovers[] = {".pagememo.dat.tmpab12cd34", ".pagememo.dat.tmpzzzzzzzz"};
    const char* kept[] = {"pagememo.dat",
                          ".pagememo.dat.tmpAB12CD34",
                          ".pagememo.dat.tmpab12cd3",
                          ".pagememo.ini.tmpab12cd34",
                          "x.pagememo.dat.tmpab12cd34",
                          ".pagememo.dat.tmpab12cd345"};
    for (const char* name : leftovers)
        WriteBytes(dir.File(name), "half");
    for (const char* name : kept)
        WriteBytes(dir.File(name), "mine");
    // The link's name fits the pattern in full; it must stay because it is a link.
    const bool link = MakeLink(dir.File("pagememo.dat"), dir.File(".pagememo.dat.tmplink0000"));
    // Where names are matched without regard to case (Windows), the upper-case look-alike and
    // the first leftover are one file.
    const bool foldsCase = ReadBytes(dir.File(leftovers[0])) == "mine";
    RemoveStaleTemporaries(file);
    for (const char* name : leftovers)
        EXPECT_FALSE(std::filesystem::exists(dir.File(name))) << name;
    for (const char* name : kept) {
        // With case folded, this name was removed together with the first leftover, so there is
        // nothing to read.
        if (!foldsCase || name != std::string(".pagememo.dat.tmpAB12CD34")) {
            EXPECT_EQ(ReadBytes(dir.File(name)), "mine") << name;
        }
    }
    if (link) {
        EXPECT_TRUE(std::filesystem::is_symlink(dir.File(".pagememo.dat.tmplink0000")));
    }
}

// A new file goes only where nothing is: whatever is at the name stays as it was, a link is
// not followed, and no temporary file is left.
TEST(NewFile, IsWrittenOnlyWhereNothingIs)
{
    struct TCase {
        const char* name;
        std::function<void(const std::string& at, const std::string& outside)> make;
    };
    const TCase cases[] = {
        {"a file", [](const std::string& at, const std::string&) { WriteBytes(at, "mine"); }},
        {"a link to a file",
         [](const std::string& at, const std::string& outside) { (void)MakeLink(outside, at); }},
        {"a link to nothing",
         [](const std::string& at, const std::string& outside) { (void)MakeLink(outside + ".missing", at); }},
        {"a folder",
         [](const std::string& at, const std::string&) { std::filesystem::create_directory(at); }},
    };
    for (const TCase& c : cases) {
        TTempDir dir;
        const std::string at = dir.File("new.dat");
        const std::string outside = dir.File("outside.txt");
        WriteBytes(outside, "outside");
        c.make(at, outside);
        // Where the link could not be made the name is still free, and the write below would
        // rightly succeed.
        if (!NameTaken(at))
            continue; // this system makes no links here
        EXPECT_THROW(WriteNewFileDurably(at, {"new ", "bytes"}), EFCreateError) << c.name;
        EXPECT_EQ(ReadBytes(outside), "outside") << c.name;
        // Opening a link to nothing for creation could create its target; this shows that it was
        // not followed.
        EXPECT_FALSE(std::filesystem::exists(outside + ".missing")) << c.name;
        // is_regular_file follows links, so the link to a file has to be ruled out apart; only the
        // plain file is left to compare.
        if (std::filesystem::is_regular_file(at) && !std::filesystem::is_symlink(at)) {
            EXPECT_EQ(ReadBytes(at), "mine") << c.name;
        }
        // The two entries are outside.txt and whatever the case put at new.dat.
        EXPECT_EQ(CountEntries(dir.Path()), 2) << c.name << ": a temporary file stays";
    }
    TTempDir dir;
    WriteNewFileDurably(dir.File("new.dat"), {"new ", "bytes"});
    EXPECT_EQ(ReadBytes(dir.File("new.dat")), "new bytes");
    struct stat st {};
    ASSERT_EQ(::stat(dir.File("new.dat").c_str(), &st), 0);
    if (SystemHasModes()) {
        // A new file has no older mode to take over and is open to its owner alone.
        EXPECT_EQ(st.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

// A link in place of a folder of the program's own (the backups' folder) leads elsewhere:
// what lies there is no leftover of ours, whatever its name.
TEST(StaleTemporaries, AFolderThatIsALinkIsLeftAlone)
{
    TTempDir dir;
    std::filesystem::create_directory(dir.File("elsewhere"));
    const std::string lookAlike = dir.File("elsewhere/.notes.txt.tmpab12cd34");
    WriteBytes(lookAlike, "mine");
    if (MakeLink("elsewhere", dir.File("backups"))) {
        RemoveStaleTemporariesIn(dir.File("backups"));
        // A slash at the end makes the system resolve the link, so a test of the path as given
        // would see an ordinary folder.
        RemoveStaleTemporariesIn(dir.File("backups/"));
        EXPECT_EQ(ReadBytes(lookAlike), "mine");
    }
    std::filesystem::create_directory(dir.File("own"));
    WriteBytes(dir.File("own/.notes.txt.tmpab12cd34"), "half");
    // The counterpart: a real folder is cleaned, also when its path ends in a slash, so the link
    // above was not spared just for the way it was written.
    RemoveStaleTemporariesIn(dir.File("own/"));
    EXPECT_FALSE(std::filesystem::exists(dir.File("own/.notes.txt.tmpab12cd34")));
}

struct TOutsideChange {
    const char* Name;
    std::function<void(const std::string& file)> Make;
};

// The identity that a replace or a read reports is the file's until someone else changes it,
// however they do.
TEST(FileIdentity, StaysUntilTheFileIsChangedFromOutside)
{
    // Each change defeats a simpler test: the renamed file has the same bytes, the copied one
    // keeps its place but grows from 4 to 6 bytes, and the time set back is not newer than before.
    const TOutsideChange changes[] = {
        {"another file renamed over it",
         [](const std::string& file) {
             WriteBytes(file + ".new", "ours");
             std::filesystem::rename(file + ".new", file);
         }},
        {"another version copied into it", [](const std::string& file) { WriteBytes(file, "theirs"); }},
        {"its time set back",
         [](const std::string& file) {
             std::filesystem::last_write_time(file, std::filesystem::last_write_time(file) -
                                                        std::chrono::hours(24));
         }},
        {"removed", [](const std::string& file) { std::filesystem::remove(file); }},
    };
    for (const TOutsideChange& change : changes) {
        SCOPED_TRACE(change.Name);
        TTempDir dir;
        const std::string file = dir.File("pagememo.dat");
        const TFileIdentity written = ReplaceFileDurably(file, std::string("ours"));
        EXPECT_EQ(FileIdentity(file), written);
        std::optional<TFileIdentity> read;
        // The chunks are ignored; only the identity reported by the read matters, and it must
        // equal the one the replace returned.
        ASSERT_TRUE(ReadFileChunks(file, read, [](std::string_view) {}));
        EXPECT_EQ(read, written);
        change.Make(file);
        // For the removed file this also requires that asking for the identity of a missing file
        // does not throw.
        EXPECT_NE(FileIdentity(file), written);
    }
}

} // namespace
