// The durable replace and the reads on POSIX systems: modes and owners, links, FIFOs and
// devices where a file should be.
#include "Exception.h"
#include "Files.h"
#include "TSysCalls.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <filesystem>
#include <functional>
#include <iostream>
#include <optional>
#include <thread>
#include <vector>

namespace {

// GoogleTest builds a new fixture for each test, so no test sees the files of another. Nothing is
// created under name here, which leaves each test to decide whether it starts as a file, a link or
// nothing.
class FilesTest : public ::testing::Test {
protected:
    TTempDir dir;
    // Has to stay below dir, because members are initialised in the order of declaration and this
    // one is built from dir.
    std::string name = dir.File("pagememo.dat");
    const std::string oldBytes = "old\r\n\x01\r\n";
    // At 100005 bytes against the 8 of oldBytes, the new content differs in length as well as in
    // bytes, so a partial write or an untouched file cannot pass for it.
    const std::string newBytes = std::string(100000, 'n') + "\r\n\x01\r\n";
};

// Records the mode every file is created with and the modes and owners given afterwards.
class TRecordingCalls final : public TSysCalls {
public:
    int Open(const char* path, int flags, TFileMode mode) override
    {
        // Only calls that create a file count; opening something that exists is passed on without
        // a record.
        if (flags & CreateNew)
            created.push_back(mode);
        return TSysCalls::Open(path, flags, mode);
    }
    ssize_t Write(int fd, const void* buffer, size_t count) override
    {
        // Asks the open descriptor, just before the bytes go out, so the mode is the one in force
        // during the write and does not depend on the name the file has then.
        struct stat st {};
        ::fstat(fd, &st);
        modesWhileWriting.push_back(st.st_mode & 07777);
        return TSysCalls::Write(fd, buffer, count);
    }
    int Fchown(int fd, TUserId owner, TUserId group) override
    {
        // Notes the request itself, so it is set even when the real call fails.
        chowned = true;
        return TSysCalls::Fchown(fd, owner, group);
    }

    std::vector<mode_t> created;
    std::vector<mode_t> modesWhileWriting;
    bool chowned = false;
};

TEST_F(FilesTest, TemporaryIsPrivateWhileItFillsAndTakesTheOldModeAfter)
{
    for (const mode_t mode : {0644u, 0600u, 0664u, 0755u}) {
        // From the second mode on, this rewrites the file left by the previous round; the chmod
        // then sets the exact mode, which the umask does not touch.
        WriteBytes(name, oldBytes);
        ::chmod(name.c_str(), mode);
        TRecordingCalls calls;
        {
            const TSysCallsScope scope(calls);
            ReplaceFileDurably(name, newBytes);
        }
        // Comparing the whole list also proves that exactly one file was created per replace, with
        // 0600 from the start and not narrowed later.
        EXPECT_EQ(calls.created, std::vector<mode_t>{0600}) << std::oct << mode;
        // Without a recorded write the loop below would check nothing and still pass.
        ASSERT_FALSE(calls.modesWhileWriting.empty());
        for (const mode_t whileWriting : calls.modesWhileWriting)
            EXPECT_EQ(whileWriting & 0077, 0u) << std::oct << mode;
        struct stat st {};
        ::stat(name.c_str(), &st);
        // The old mode is back once the replace is done: a file of 0755 is filled under a private
        // mode and ends as 0755.
        EXPECT_EQ(st.st_mode & 07777, mode);
        EXPECT_EQ(ReadBytes(name), newBytes);
    }
}

TEST_F(FilesTest, NewFileTakesTheModeOfAPlainCreation)
{
    // A plain creation asks for 0666, and the mask 027 takes away group write and all rights of
    // others, which leaves 0640. The mask is shared by the process, so the old one is put back
    // right after the replace.
    const mode_t mask = ::umask(027);
    ReplaceFileDurably(name, newBytes);
    ::umask(mask);
    struct stat st {};
    ::stat(name.c_str(), &st);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST_F(FilesTest, RootKeepsTheOwnerAndGroupOfAnotherUsersFile)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "only the superuser can write a file that stays another user's";
    constexpr uid_t OtherUser = 65534;
    constexpr gid_t OtherGroup = 65533;
    const std::string target = dir.File("theirs.dat");
    WriteBytes(target, oldBytes);
    ASSERT_EQ(::chown(target.c_str(), OtherUser, OtherGroup), 0);
    ASSERT_EQ(::chmod(target.c_str(), 0600), 0);
    // The replace goes through a link, so the owner, group and mode to keep are those of the file
    // at its end.
    ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
    TRecordingCalls calls;
    {
        const TSysCallsScope scope(calls);
        ReplaceFileDurably(name, newBytes);
    }
    // Shows that the owner was handed to a file explicitly. A rewrite of the old file in place
    // would keep the owner too, but without this call.
    EXPECT_TRUE(calls.chowned);
    struct stat st {};
    ASSERT_EQ(::stat(target.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, OtherUser);
    EXPECT_EQ(st.st_gid, OtherGroup);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    EXPECT_EQ(ReadBytes(target), newBytes);
}

TEST_F(FilesTest, LinkStaysALinkAndItsTargetIsReplaced)
{
    const std::string target = dir.File("real.dat");
    WriteBytes(target, oldBytes);
    ASSERT_EQ(::symlink(target.c_str(), name.c_str()), 0);
    ReplaceFileDurably(name, newBytes);
    struct stat st {};
    // lstat looks at the link itself; stat would follow it and report the target, so a lost link
    // would go unseen.
    ASSERT_EQ(::lstat(name.c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(ReadBytes(target), newBytes);
}

// What became of a read or a replace, as a child process reports it.
enum TOutcome : int { Content, OpenError, NoFile, CreateError, Replaced, OtherError };

// Runs `step` in a child process, so that a read that blocks or never ends is seen as such
// instead of holding up the tests; nothing when it has not ended after `limit`.
std::optional<int> RunWithin(std::chrono::seconds limit, const std::function<int()>& step)
{
    const pid_t child = ::fork();
    // The child leaves through _exit, so it runs no exit handlers or static destructors and does
    // not flush output buffers copied from the parent. An exit status carries 8 bits, enough for
    // the TOutcome values 0 to 5.
    if (child == 0)
        ::_exit(step());
    const auto deadline = std::chrono::steady_clock::now() + limit;
    int status = 0;
    // With WNOHANG, waitpid returns 0 while the child is still running, so the loop can watch the
    // deadline between looks.
    while (::waitpid(child, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            return std::nullopt;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // A child ended by a signal has no exit code and gives nothing, the same as one that ran out
    // of time.
    return WIFEXITED(status) ? std::optional<int>(WEXITSTATUS(status)) : std::nullopt;
}

// Turns each way a read can end into a number that fits an exit status. The final catch matters
// because this runs in a forked child: an escaping exception would unwind into the copied test
// runner there. Content that differs from expected counts as OtherError.
int ReadOutcome(const std::string& path, const std::string& expected)
{
    try {
        const std::optional<std::string> text = ReadWholeFile(path);
        return !text ? NoFile : *text == expected ? Content : OtherError;
    } catch (const EFOpenError&) {
        return OpenError;
    } catch (...) {
        return OtherError;
    }
}

// The counterpart of ReadOutcome for a replace. The bytes it writes are the ones the FileTypes
// test looks for afterwards, so the two must change together.
int ReplaceOutcome(const std::string& path)
{
    try {
        ReplaceFileDurably(path, "new\r\n");
        return Replaced;
    } catch (const EFCreateError&) {
        return CreateError;
    } catch (...) {
        return OtherError;
    }
}

// Applies to each child on its own, so one file type can take up to twice this long.
constexpr auto FileTypeLimit = std::chrono::seconds(5);

struct TFileType {
    const char* Name;
    // Makes the file at `path` in `dir`; false when this machine cannot make it.
    std::function<bool(const TTempDir& dir, const std::string& path)> Make;
    TOutcome Read;
    TOutcome Replace; // NoFile: not tried, the node lies outside the test's folder
    mode_t Kind;      // the type of what the path leads to, which a refused replace keeps
};

// Making a device node usually needs special rights; without them mknod fails and the caller
// leaves the case out.
bool MakeCharDevice(const std::string& path, unsigned major, unsigned minor)
{
    return ::mknod(path.c_str(), S_IFCHR | 0666, ::makedev(major, minor)) == 0;
}

constexpr unsigned MemMajor = 1, NullMinor = 3, ZeroMinor = 5;

TEST(FileTypes, OnlyRegularFilesAreReadOrReplacedAndNothingBlocks)
{
    // clang-format off
    const TFileType types[] = {
        {"regular", [](const TTempDir&, const std::string& p) { WriteBytes(p, "old\r\n"); return true; },
         Content, Replaced, S_IFREG},
        {"link to regular",
         [](const TTempDir& d, const std::string& p) {
             WriteBytes(d.File("real"), "old\r\n");
             return ::symlink(d.File("real").c_str(), p.c_str()) == 0;
         },
         Content, Replaced, S_IFREG},
        {"FIFO", [](const TTempDir&, const std::string& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, OpenError,
         CreateError, S_IFIFO},
        {"link to FIFO",
         [](const TTempDir& d, const std::string& p) {
             // Opening a FIFO for reading normally waits for a writer, and none exists here, so a
             // reader that does not check the type would hang until the limit.
             return ::mkfifo(d.File("fifo").c_str(), 0600) == 0 && ::symlink(d.File("fifo").c_str(), p.c_str()) == 0;
         },
         OpenError, CreateError, S_IFIFO},
        {"character device (mknod)",
         [](const TTempDir&, const std::string& p) { return MakeCharDevice(p, MemMajor, ZeroMinor); }, OpenError,
         CreateError, S_IFCHR},
        {"link to a null device (mknod)",
         [](const TTempDir& d, const std::string& p) {
             return MakeCharDevice(d.File("null"), MemMajor, NullMinor) &&
                    ::symlink(d.File("null").c_str(), p.c_str()) == 0;
         },
         OpenError, CreateError, S_IFCHR},
        // The system's own nodes are only read: a broken replace must never reach them.
        {"link to /dev/zero", [](const TTempDir&, const std::string& p) { return ::symlink("/dev/zero", p.c_str()) == 0; },
         OpenError, NoFile, S_IFCHR},
        {"link to /dev/urandom",
         [](const TTempDir&, const std::string& p) { return ::symlink("/dev/urandom", p.c_str()) == 0; }, OpenError,
         NoFile, S_IFCHR},
        {"folder", [](const TTempDir&, const std::string& p) { return ::mkdir(p.c_str(), 0700) == 0; }, NoFile,
         CreateError, S_IFDIR},
    };
    // clang-format on
    for (const TFileType& type : types) {
        SCOPED_TRACE(type.Name);
        TTempDir dir;
        const std::string path = dir.File("pagememo.ini");
        // A type that cannot be made is reported on the output and passed over, so the test can
        // succeed without having covered every row.
        if (!type.Make(dir, path)) {
            std::cout << "left out, cannot be made here: " << type.Name << "\n";
            continue;
        }
        // The read comes before the replace, which would change the expected old content. A child
        // that hangs gives an empty optional, which equals no outcome and so fails the comparison.
        EXPECT_EQ(RunWithin(FileTypeLimit, [&] { return ReadOutcome(path, "old\r\n"); }), type.Read);
        if (type.Replace == NoFile)
            continue;
        EXPECT_EQ(RunWithin(FileTypeLimit, [&] { return ReplaceOutcome(path); }), type.Replace);
        char resolved[PATH_MAX];
        // Follows every link to the node at the end, so the lstat below reports that node's type.
        // A FIFO or device swapped for a regular file would show up as S_IFREG.
        ASSERT_NE(::realpath(path.c_str(), resolved), nullptr);
        struct stat st {};
        ASSERT_EQ(::lstat(resolved, &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, type.Kind) << "the node was replaced";
        if (type.Replace == Replaced) {
            EXPECT_EQ(ReadBytes(path), "new\r\n");
        }
        // Holds for refused replaces as well as finished ones: no temporary file may stay behind
        // in the folder.
        for (const auto& entry : std::filesystem::directory_iterator(dir.Path()))
            EXPECT_EQ(entry.path().filename().string().find(".tmp"), std::string::npos) << entry.path();
    }
}

struct TResolveCase {
    const char* Name;
    std::string Given;
    std::string Resolved;
};

// Every way a name can lead to a file: each link is followed to the end of its chain, and the
// result is a path without links, so that the lock, the read and the write agree on a folder.
TEST(ResolvedFileName, IsTheFileAtTheEndOfEveryLink)
{
    TTempDir dir;
    std::filesystem::create_directory(dir.File("real"));
    WriteBytes(dir.File("real/pagememo.dat"), "pages");
    // The test folder's own path may contain links, so the expected results are built on its
    // canonical form. Names that are not resolved through a link are expected back exactly as
    // given.
    const std::string real = std::filesystem::canonical(dir.File("real")).string();
    // A relative target is looked up from the folder that holds the link, not from the current
    // folder of the process.
    ASSERT_EQ(::symlink("real/pagememo.dat", dir.File("relative").c_str()), 0);
    ASSERT_EQ(::symlink(dir.File("real/pagememo.dat").c_str(), dir.File("absolute").c_str()), 0);
    ASSERT_EQ(::symlink("relative", dir.File("chain").c_str()), 0);
    ASSERT_EQ(::symlink("real", dir.File("folder").c_str()), 0);
    // Both the link and the folder inside its target are links, so resolving the last part alone
    // would leave folder/ in the result instead of real/.
    ASSERT_EQ(::symlink("folder/pagememo.dat", dir.File("through").c_str()), 0);
    // The file does not exist but its folder does, which is enough to resolve the name. In the
    // next link the folder is missing too, and the given name comes back unchanged.
    ASSERT_EQ(::symlink("real/new.dat", dir.File("ahead").c_str()), 0);
    ASSERT_EQ(::symlink("missing/new.dat", dir.File("nowhere").c_str()), 0);
    // A link to itself has no end; the expected result is the given name, not an error or an
    // endless search.
    ASSERT_EQ(::symlink("loop", dir.File("loop").c_str()), 0);
    const TResolveCase cases[] = {
        {"a file", dir.File("real/pagememo.dat"), dir.File("real/pagememo.dat")},
        {"no file", dir.File("none.dat"), dir.File("none.dat")},
        {"relative link", dir.File("relative"), real + "/pagememo.dat"},
        {"absolute link", dir.File("absolute"), real + "/pagememo.dat"},
        {"link to a link", dir.File("chain"), real + "/pagememo.dat"},
        {"link through a linked folder", dir.File("through"), real + "/pagememo.dat"},
        {"link to a file not made yet", dir.File("ahead"), real + "/new.dat"},
        {"link into no folder", dir.File("nowhere"), dir.File("nowhere")},
        {"loop of links", dir.File("loop"), dir.File("loop")},
    };
    for (const TResolveCase& c : cases)
        EXPECT_EQ(ResolvedFileName(c.Given), c.Resolved) << c.Name;
}

} // namespace
