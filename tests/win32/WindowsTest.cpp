// What the plain platform half does on Windows where it differs from POSIX: the path rules of
// drives, shares and long paths, the durable replace over MoveFileExW, the read-only refusal
// the program makes itself, the guard's named mutex, the folder's lock file and the mailslot
// of second starts.
#include "AppFiles.h"
#include "Exception.h"
#include "Files.h"
#include "SysUtils.h"
#include "TActivationChannel.h"
#include "TFolderLock.h"
#include "TInstanceGuard.h"
#include "TMemoryStatus.h"
#include "TStringList.h"
#include "TestSupport.h"
#include "iMemo.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// One row of the path table. In each row Folder followed by Name gives Path back, so the split
// neither drops nor adds a separator.
struct TPathCase {
    const char* Path;
    const char* Folder;  // ExtractFilePath
    const char* Name;    // ExtractFileName
    const char* WithIni; // ChangeFileExt(path, ".ini")
    bool Absolute;
};

// The rows mark where a root ends and an extension begins. "C:pagememo.dat" and "\rooted\file.txt"
// are not absolute, because they still depend on a current folder or drive. A share root such as
// "\\server\share" is all folder and has no name. A dot in a server, share or folder name starts
// no extension, so "dir.v1\name" becomes "dir.v1\name.ini" and not "dir.ini".
TEST(WindowsPaths, DrivesSharesAndLongPathsPartWhereWindowsDoes)
{
    // clang-format off
    const TPathCase cases[] = {
        {"C:\\memo\\pagememo.dat", "C:\\memo\\", "pagememo.dat", "C:\\memo\\pagememo.ini", true},
        {"C:/memo/pagememo.dat", "C:/memo/", "pagememo.dat", "C:/memo/pagememo.ini", true},
        {"C:\\memo/mixed.dat", "C:\\memo/", "mixed.dat", "C:\\memo/mixed.ini", true},
        {"C:pagememo.dat", "C:", "pagememo.dat", "C:pagememo.ini", false},
        {"C:\\", "C:\\", "", "C:\\.ini", true},
        {"\\\\server\\share\\notes\\pagememo.dat", "\\\\server\\share\\notes\\", "pagememo.dat",
         "\\\\server\\share\\notes\\pagememo.ini", true},
        {"\\\\server\\share", "\\\\server\\share", "", "\\\\server\\share.ini", true},
        {"\\\\server.example\\share.v2\\x", "\\\\server.example\\share.v2\\", "x", "\\\\server.example\\share.v2\\x.ini", true},
        {"\\\\?\\C:\\deep\\pagememo.dat", "\\\\?\\C:\\deep\\", "pagememo.dat", "\\\\?\\C:\\deep\\pagememo.ini", true},
        {"\\\\?\\UNC\\server\\share\\a.b\\c", "\\\\?\\UNC\\server\\share\\a.b\\", "c", "\\\\?\\UNC\\server\\share\\a.b\\c.ini", true},
        {"\\rooted\\file.txt", "\\rooted\\", "file.txt", "\\rooted\\file.ini", false},
        {"dir.v1\\name", "dir.v1\\", "name", "dir.v1\\name.ini", false},
        {"plain", "", "plain", "plain.ini", false},
    };
    // clang-format on
    for (const TPathCase& c : cases) {
        SCOPED_TRACE(c.Path);
        EXPECT_EQ(ExtractFilePath(c.Path), c.Folder);
        EXPECT_EQ(ExtractFileName(c.Path), c.Name);
        EXPECT_EQ(ChangeFileExt(c.Path, ".ini"), c.WithIni);
        EXPECT_EQ(IsAbsolutePath(c.Path), c.Absolute);
    }
}

// googletest builds a new fixture for each test, so the tests share no files. `dir` has to stay
// declared before `name`, whose initializer uses it.
class WindowsFiles : public ::testing::Test {
protected:
    TTempDir dir;
    std::string name = dir.File("pagememo.dat");
    const std::string oldBytes = "old\r\n\x01\r\n";
    // 100005 bytes against the 8 of oldBytes, so a file that was only partly replaced cannot pass
    // for either one.
    const std::string newBytes = std::string(100000, 'n') + "\r\n\x01\r\n";
};

TEST_F(WindowsFiles, AReadOnlyPageFileIsRefusedAsWindowsRefusesIt)
{
    WriteBytes(name, oldBytes);
    std::filesystem::permissions(name, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // The refusal below proves nothing unless the permission change really set the Win32
    // attribute, so the test stops here if it did not.
    ASSERT_TRUE(::GetFileAttributesW(std::filesystem::path(name).c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_THROW(ReplaceFileDurably(name, newBytes), EFCreateError);
    EXPECT_EQ(ReadBytes(name), oldBytes);
    // The one entry is the page file itself: the refused replace left no temporary beside it.
    EXPECT_EQ(CountEntries(dir.Path()), 1);
    // With the attribute taken off again, the same call succeeds, which shows that the attribute
    // alone caused the refusal.
    std::filesystem::permissions(name, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add);
    ReplaceFileDurably(name, newBytes);
    EXPECT_EQ(ReadBytes(name), newBytes);
}

TEST_F(WindowsFiles, AFolderInTheWayIsNeitherReplacedNorWrittenInto)
{
    // The folder takes the very name of the page file. Both writers must throw, while the reader
    // reports the same obstacle as an empty optional.
    std::filesystem::create_directory(name);
    EXPECT_THROW(ReplaceFileDurably(name, newBytes), EFCreateError);
    EXPECT_THROW(WriteNewFileDurably(name, {newBytes}), EFCreateError);
    EXPECT_TRUE(std::filesystem::is_directory(name));
    EXPECT_FALSE(ReadWholeFile(name).has_value());
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

// The step of a replace that is made to fail. SCOPED_TRACE prints it as a number, from 0 for
// ShortWrite to 3 for CreateTemp.
enum class TFault { ShortWrite, Fsync, Rename, CreateTemp };

// Real calls, except the one chosen to fail, as a full disk or a failing device fails them.
class TFaultyCalls final : public TSysCalls {
public:
    explicit TFaultyCalls(TFault fault) : m_fault(fault) {}
    int Open(const char* path, int flags, TFileMode mode) override
    {
        // Only an open that asks for a new file fails. Opens without CreateNew still reach the
        // system, so the fault hits the creation of the temporary and nothing else.
        return m_fault == TFault::CreateTemp && (flags & CreateNew) ? Fail(EACCES)
                                                                    : TSysCalls::Open(path, flags, mode);
    }
    std::ptrdiff_t Write(int fd, const void* buffer, size_t count) override
    {
        // The first write takes half of its bytes and reports that count, and each later one fails
        // with ENOSPC. A caller that goes on after the short count therefore meets the full disk,
        // and one that ignored the count would leave a truncated file.
        if (m_fault == TFault::ShortWrite)
            return m_writes++ == 0 ? TSysCalls::Write(fd, buffer, count / 2) : Fail(ENOSPC);
        return TSysCalls::Write(fd, buffer, count);
    }
    int Fsync(int fd) override { return m_fault == TFault::Fsync ? Fail(EIO) : TSysCalls::Fsync(fd); }
    int Rename(const char* from, const char* to) override
    {
        // EXDEV is the error of a rename across volumes. By this step the new bytes are already
        // written, so the temporary is there to be cleaned up.
        return m_fault == TFault::Rename ? Fail(EXDEV) : TSysCalls::Rename(from, to);
    }

private:
    // Keeps the convention of the calls it stands in for: -1 as the result and the reason in
    // errno.
    static int Fail(int error)
    {
        errno = error;
        return -1;
    }
    TFault m_fault;
    // Counts writes under ShortWrite only. Each case builds its own TFaultyCalls, so the count
    // starts again at 0.
    int m_writes = 0;
};

TEST_F(WindowsFiles, AFailedReplaceLeavesTheOldFileWholeAndNoTemporary)
{
    // CreateError selects the exception expected. A temporary that cannot be created gives
    // EFCreateError; a failure after that, in writing, flushing or renaming, gives EWriteError.
    const struct {
        TFault Fault;
        bool CreateError;
    } cases[] = {{TFault::ShortWrite, false},
                 {TFault::Fsync, false},
                 {TFault::Rename, false},
                 {TFault::CreateTemp, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.Fault));
        WriteBytes(name, oldBytes);
        TFaultyCalls calls(c.Fault);
        {
            // The inner block ends the scope before the checks, so the folder and the old bytes
            // are read back without the faulty calls. `calls` is declared outside it and outlives
            // the scope that refers to it.
            const TSysCallsScope scope(calls);
            if (c.CreateError)
                EXPECT_THROW(ReplaceFileDurably(name, newBytes), EFCreateError);
            else
                EXPECT_THROW(ReplaceFileDurably(name, newBytes), EWriteError);
        }
        EXPECT_EQ(ReadBytes(name), oldBytes);
        EXPECT_EQ(CountEntries(dir.Path()), 1);
    }
}

TEST_F(WindowsFiles, PathsLongerThanMaxPathAndJapaneseNamesWork)
{
    std::string folder = dir.Path();
    // MAX_PATH is 260, so folders are added until the path has at least 520 characters. Each round
    // adds one level of 41: the separator and 40 letters. No single component comes near the
    // length limit of a file name; only the whole path is long.
    while (folder.size() < 2 * MAX_PATH) {
        folder += "\\" + std::string(40, 'f');
        ASSERT_TRUE(MakePrivateFolder(folder)) << folder.size();
    }
    const std::string deep = folder + "\\メモ.dat";
    ReplaceFileDurably(deep, newBytes);
    EXPECT_EQ(ReadWholeFile(deep).value_or(""), newBytes);
    EXPECT_EQ(FileSize(deep), newBytes.size());
    EXPECT_TRUE(FileExists(deep));
    // The listing gives bare names without the folder, and the Japanese name comes back in the
    // same UTF-8 bytes. It also shows that the replace left no temporary here.
    EXPECT_EQ(FileNamesIn(folder), std::vector<std::string>{"メモ.dat"});
    // The parts are joined in order with nothing between them, so "a" and "b" read back as "ab".
    WriteNewFileDurably(folder + "\\新しい.dat", {"a", "b"});
    EXPECT_EQ(ReadWholeFile(folder + "\\新しい.dat").value_or(""), "ab");
    EXPECT_TRUE(RemoveFile(deep));
    EXPECT_FALSE(FileExists(deep));
}

TEST_F(WindowsFiles, AReplaceRidesOutAScannerThatHoldsTheFileForAMoment)
{
    WriteBytes(name, oldBytes);
    // A scanner's open without FILE_SHARE_DELETE refuses the rename while it lasts.
    const HANDLE scanner = ::CreateFileW(std::filesystem::path(name).c_str(), GENERIC_READ, FILE_SHARE_READ,
                                         nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(scanner, INVALID_HANDLE_VALUE);
    // The thread takes over the scanner handle and closes it after 150 ms, so the test must not
    // close it as well. The lambda captures nothing, which lets it convert to a plain thread
    // function; the handle travels as the thread's parameter.
    const HANDLE timer = ::CreateThread(
        nullptr, 0,
        [](void* handle) -> DWORD {
            ::Sleep(150);
            ::CloseHandle(handle);
            return 0;
        },
        scanner, 0, nullptr);
    // Starts while the scanner may still hold the file, so the call has to outlast a refused
    // rename instead of throwing at the first one.
    ReplaceFileDurably(name, newBytes);
    ::WaitForSingleObject(timer, INFINITE);
    ::CloseHandle(timer);
    EXPECT_EQ(ReadBytes(name), newBytes);
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

// The page file's bytes are the same as on every system: CR LF after every line, the 0x01
// separator line, invalid UTF-8 kept byte for byte.
TEST_F(WindowsFiles, APageFileIsWrittenByteForByteAsOnLinux)
{
    // Two pages, each closed by a 0x01 line. The first has two lines, the second has one that
    // begins with the bytes FF FE, which are not valid UTF-8.
    const std::string stored =
        std::string("first\r\n\xe3\x83\xa1\xe3\x83\xa2\r\n\x01\r\n") + "\xff\xfe bytes\r\n\x01\r\n";
    WriteBytes(name, stored);
    {
        TStringList editor;
        TMemoList store(editor, name);
        // Constructing the store has already put the first page into the editor: "first" and the
        // Japanese line. SelectPage(1) then moves to the second page, as pages count from 0, and
        // "more" lands after its only line.
        EXPECT_EQ(editor.Count(), 2);
        EXPECT_EQ(store.SelectPage(1), 1);
        editor.Add("more");
        store.Close();
    }
    EXPECT_EQ(ReadBytes(name), std::string("first\r\n\xe3\x83\xa1\xe3\x83\xa2\r\n\x01\r\n") +
                                   "\xff\xfe bytes\r\nmore\r\n\x01\r\n");
}

// Runs the probe (a second process) on `what` and `target`; its exit status.
DWORD RunProbe(const std::string& what, const std::string& target)
{
    // The probe is looked for beside the test executable, so the two have to be built into the
    // same folder.
    const std::wstring probe =
        (std::filesystem::path(ExecutablePath()).parent_path() / "WindowsProbe.exe").wstring();
    // CreateProcessW may write into the command line, so it needs a buffer of its own that can be
    // changed. The program and the target are quoted because their paths may hold spaces; `what`
    // is not, so it has to be a single word.
    std::wstring commandLine = L"\"" + probe + L"\" " + std::filesystem::path(what).wstring() + L" \"" +
                               std::filesystem::path(target).wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    if (!::CreateProcessW(probe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                          &startup, &process))
        return 99;
    ::WaitForSingleObject(process.hProcess, INFINITE);
    // 99 is neither ProbeHeld nor ProbeHeldElsewhere, so a probe that did not start, or whose
    // status could not be read, fails the comparison in the calling test.
    DWORD status = 99;
    ::GetExitCodeProcess(process.hProcess, &status);
    ::CloseHandle(process.hThread);
    ::CloseHandle(process.hProcess);
    return status;
}

// The probe's exit statuses: 0 when it got the hold itself, 1 when it found another holder. The
// activation test also expects 0, for a request that was delivered.
constexpr DWORD ProbeHeld = 0, ProbeHeldElsewhere = 1;

TEST(WindowsGuard, ASecondProcessFindsTheNamedMutexAndEnds)
{
    // The process id keeps the mutex of this run apart from those of other test runs on the same
    // machine.
    const std::string name =
        "{4755072D-8284-4B38-8059-2CA59583CE46}-test-" + std::to_string(::GetCurrentProcessId());
    {
        const TInstanceGuard guard(name);
        EXPECT_TRUE(guard.Held());
        EXPECT_FALSE(guard.HeldElsewhere());
        EXPECT_EQ(RunProbe("guard", name), ProbeHeldElsewhere);
        // A second guard in the same process is turned away too, so the answer does not depend on
        // which process asks.
        EXPECT_TRUE(TInstanceGuard(name).HeldElsewhere());
    }
    // The first guard is gone with its block, so the name is free again for another process.
    EXPECT_EQ(RunProbe("guard", name), ProbeHeld);
    // Win32 allows no backslash in a mutex name beyond its namespace prefix. Such a guard is in a
    // third state: neither held nor held elsewhere, with the reason in Refusal(). Callers must not
    // read "not held" as "another copy is running".
    const TInstanceGuard unfit("a\\b");
    EXPECT_FALSE(unfit.Held());
    EXPECT_FALSE(unfit.HeldElsewhere());
    EXPECT_NE(unfit.Refusal(), "") << "a copy without a guard says why";
    EXPECT_EQ(unfit.Folder(), -1);
}

TEST(WindowsActivation, ASecondStartsRequestsReachTheMailslotInOrder)
{
    // Sends before, during and after the life of one listener. Only those made while it lives
    // succeed.
    EXPECT_FALSE(TActivationChannel::Send(-1, "")) << "nobody listens yet";
    {
        TActivationChannel channel(-1);
        ASSERT_TRUE(channel.Listening());
        EXPECT_FALSE(TActivationChannel(-1).Listening()) << "one listener per user and session";
        EXPECT_TRUE(channel.TakeRequests().empty());
        EXPECT_EQ(RunProbe("activate", "first"), ProbeHeld);
        EXPECT_TRUE(TActivationChannel::Send(-1, ""));
        EXPECT_FALSE(TActivationChannel::Send(-1, "a token with spaces")) << "no token";
        // Both accepted requests arrive in the order sent, one from the probe's process and one
        // from this one. The empty token counts as a request, and the refused one left no trace.
        // Taking them empties the queue, as the next line shows.
        EXPECT_EQ(channel.TakeRequests(), (std::vector<std::string>{"first", ""}));
        EXPECT_TRUE(channel.TakeRequests().empty());
    }
    EXPECT_FALSE(TActivationChannel::Send(-1, "")) << "the mailslot went with its listener";
    EXPECT_EQ(TActivationChannel::LauncherToken(), "");
}

TEST(WindowsFolderLock, AnotherProcessFindsTheFolderHeldUntilItIsLetGo)
{
    TTempDir dir;
    {
        const TFolderLock lock(dir.Path());
        ASSERT_TRUE(lock.Held());
        // This second lock is a temporary that ends with the statement. The probe on the next line
        // still finds the folder held, so letting go of one lock does not release the hold while
        // another in the process remains.
        EXPECT_TRUE(TFolderLock(dir.Path()).Held()) << "locks of one process share the hold";
        EXPECT_EQ(RunProbe("folder", dir.Path()), ProbeHeldElsewhere);
        EXPECT_TRUE(FileExists(dir.File(".pagememo.lock")));
    }
    EXPECT_EQ(RunProbe("folder", dir.Path()), ProbeHeld);
    // A folder that does not exist gives the state Failed, which is not the same as being held by
    // someone else.
    EXPECT_EQ(TFolderLock(dir.File("missing")).State(), TFolderLock::TState::Failed);
}

TEST(WindowsFolderLock, AHoldStillHoldsOnlyUnderTheFoldersOwnName)
{
    TTempDir dir;
    const std::string pages = dir.File("pages");
    std::filesystem::create_directory(pages);
    const TFolderLock lock(pages);
    ASSERT_TRUE(lock.Held());
    EXPECT_TRUE(lock.StillHolds(pages));
    // A trailing separator does not make it another folder.
    EXPECT_TRUE(lock.StillHolds(pages + "\\"));
    // The lock file is open, so the folder cannot be renamed under it: a folder beside it
    // stands for the other one.
    std::filesystem::create_directory(dir.File("other"));
    EXPECT_FALSE(lock.StillHolds(dir.File("other")));
    EXPECT_FALSE(lock.StillHolds(dir.File("missing")));
    // A lock that was not obtained holds nothing, not even under the name it was asked for.
    EXPECT_FALSE(TFolderLock(dir.File("missing")).StillHolds(dir.File("missing")));
}

TEST(WindowsIdentities, ComeFromTheVolumeTheFileIndexTheSizeAndTheLastWrite)
{
    TTempDir dir;
    const std::string file = dir.File("pagememo.dat");
    const TFileIdentity written = ReplaceFileDurably(file, std::string("pages"));
    EXPECT_EQ(written.Size, 5);
    EXPECT_NE(written.ModifiedNs, 0);
    EXPECT_EQ(FileIdentity(file), written) << "the rename keeps the file's index and time";
    EXPECT_EQ(FileIdentity(dir.File("PAGEMEMO.DAT")), written) << "names are told apart without case";
    // The same five bytes are written again, so the size cannot tell the two files apart. The new
    // file is made while the old one still exists, so it gets a different index.
    const TFileIdentity again = ReplaceFileDurably(file, std::string("pages"));
    EXPECT_NE(again.File, written.File) << "a replace puts another file in place";
    EXPECT_EQ(FileIdentity(dir.Path()), std::nullopt) << "a folder";
    EXPECT_EQ(FileIdentity(dir.File("missing")), std::nullopt);
    EXPECT_EQ(FileIdentity("NUL"), std::nullopt) << "a device";
}

TEST(WindowsLinks, NamesThatAreNoLinksStandForThemselves)
{
    TTempDir dir;
    const std::string file = dir.File("pagememo.dat");
    WriteBytes(file, "pages");
    // A file, a missing name, a folder and a drive root: each comes back exactly as given, and the
    // missing one raises no error.
    for (const std::string& name : {file, dir.File("missing.dat"), dir.Path(), std::string("C:\\")}) {
        EXPECT_FALSE(IsLink(name)) << name;
        EXPECT_EQ(ResolvedFileName(name), name);
    }
    // A link, where the system makes one (Wine makes host links that Win32 does not see).
    if (!MakeLink(file, dir.File("link.dat")))
        GTEST_SKIP() << "this system makes no links here";
    EXPECT_TRUE(IsLink(dir.File("link.dat")));
    const std::string resolved = ResolvedFileName(dir.File("link.dat"));
    // Win32 can report a resolved path in its "\\?\" form; the caller must get the ordinary one.
    // The next check compares identities instead of text, since one file can be spelled in several
    // ways.
    EXPECT_FALSE(resolved.starts_with("\\\\?\\")) << resolved;
    EXPECT_EQ(FileIdentity(resolved), FileIdentity(file)) << resolved;
}

TEST(WindowsPlaces, TheFilesLiveBesideTheExecutableWhoseFolderCanBeWritten)
{
    EXPECT_EQ(AppFileName(".dat"), ChangeFileExt(ExecutablePath(), ".dat"));
    EXPECT_EQ(AppFileName(".ini"), ChangeFileExt(ExecutablePath(), ".ini"));
}

TEST(WindowsPlaces, RescuesGoToLocalAppDataTheProfileAndTheTemporaryFolder)
{
    TTempDir dir;
    const std::string local = dir.File("local");
    const std::string profile = dir.File("profile");
    std::filesystem::create_directories(local);
    std::filesystem::create_directories(profile);
    // Points both variables into the test's folder, so that neither the names nor the rescue
    // written below touch the real profile. The temporary folder is not redirected.
    const TEnvScope env({{"LOCALAPPDATA", local}, {"USERPROFILE", profile}});
    const std::vector<std::string> names = RescueFileNames("C:\\notes\\pagememo.dat");
    ASSERT_EQ(names.size(), 3u);
    EXPECT_TRUE(names[0].starts_with(local + "\\pagememo\\pagememo-rescue-")) << names[0];
    // Nothing in the test made this subfolder, so RescueFileNames creates it while building the
    // names.
    EXPECT_TRUE(DirectoryExists(local + "\\pagememo"));
    EXPECT_TRUE(names[1].starts_with(profile + "\\pagememo-rescue-")) << names[1];
    EXPECT_TRUE(names[2].starts_with(std::filesystem::temp_directory_path().string())) << names[2];
    for (const std::string& name : names)
        EXPECT_TRUE(name.ends_with(".dat")) << name;

    // A folder where the page file should be: the pages go to the first of them.
    const std::string file = dir.File("pagememo.dat");
    std::filesystem::create_directory(file);
    TStringList editor;
    TMemoList store(editor, file);
    editor.Add("typed");
    try {
        // The folder in the way makes the save fail. Close() then writes the pages to a rescue
        // file and throws ERescued, so even a successful rescue reaches the caller as an
        // exception.
        store.Close();
        FAIL() << "no error";
    } catch (const ERescued& e) {
        const std::string prefix = "ファイル " + file + " を作成できません.\nページを ";
        // Has to stop the test on a mismatch, because the cut below relies on the prefix being
        // there. What lies between the prefix and the closing words is the rescue file's path.
        ASSERT_TRUE(e.Message().starts_with(prefix)) << e.Message();
        const std::string rescue =
            e.Message().substr(prefix.size(), e.Message().rfind(" に保存しました") - prefix.size());
        EXPECT_TRUE(rescue.starts_with(local + "\\pagememo\\")) << rescue;
        // The rescue has the format of a page file: the line, CR LF and the separator line.
        EXPECT_EQ(ReadBytes(rescue), "typed\r\n\x01\r\n");
    }
}

TEST(WindowsMemory, TheFourFiguresComeFromTheSystem)
{
    const TMemoryStatus status = TMemoryStatus::ReadSystem();
    EXPECT_GT(status.TotalPhys, 0u);
    // The figures differ between machines and moments, so only their relations are checked: some
    // physical memory exists, and no more is available than the total.
    EXPECT_LE(status.AvailPhys, status.TotalPhys);
    EXPECT_LE(status.AvailPageFile, status.TotalPageFile);
}

} // namespace
