#include "iMemo.h"
#include "Exception.h"
#include "Files.h"
#include "SysUtils.h"
#include "TStringList.h"
#include "TSysCalls.h"
#include "TestSupport.h"
#include "iBackup.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <vector>

namespace {

using TPages = std::vector<std::string>;

const std::string WorkedExample = "abc\r\nde\r\n\x01\r\n\x01\r\n\r\nf\r\n\x01\r\n";

struct TReadCase {
    const char* name;
    std::string file;
    TPages pages;
};

// Reading rules, byte for byte. Each page is its lines followed by CR LF.
const TReadCase ReadCases[] = {
    {"worked example", WorkedExample, {"abc\r\nde\r\n", "", "\r\nf\r\n"}},
    {"LF endings", "abc\nde\n\x01\n\x01\n\nf\n\x01\n", {"abc\r\nde\r\n", "", "\r\nf\r\n"}},
    {"CR endings", "abc\rde\r\x01\r\x01\r\rf\r\x01\r", {"abc\r\nde\r\n", "", "\r\nf\r\n"}},
    {"LF CR is a line end and an empty line", "a\n\rb\r\n\x01\r\n", {"a\r\n\r\nb\r\n"}},
    {"separator without line end", "a\r\n\x01", {"a\r\n"}},
    {"mixed line ends in one page", "a\r\nb\nc\r\nd\re\r\n\x01\r\n", {"a\r\nb\r\nc\r\nd\r\ne\r\n"}},
    {"nothing after NUL is read", std::string("a\r\n\x01\r\nb\0c\r\n\x01\r\n", 13), {"a\r\n", "b\r\n"}},
    {"file starting with NUL", std::string("\0a\r\n\x01\r\n", 7), {""}},
    {"byte-order mark is content", "\xEF\xBB\xBFhi\r\n\x01\r\n", {"\xEF\xBB\xBFhi\r\n"}},
    {"0x01 with other bytes is content",
     "\x01 \r\n \x01\r\n\x01\x01\r\n\x01\r\n",
     {"\x01 \r\n \x01\r\n\x01\x01\r\n"}},
    {"content after the last separator is a last page", "a\r\n\x01\r\nb\r\nc", {"a\r\n", "b\r\nc\r\n"}},
    {"lines without any separator form one page", "x\r\ny\r\n", {"x\r\ny\r\n"}},
    {"empty file", "", {""}},
    {"one empty line and a bare separator", "\r\n\x01\r\n\x01\r\n", {"\r\n", ""}},
};

TEST(PageFile, ReadsByTheRules)
{
    for (const TReadCase& c : ReadCases)
        EXPECT_EQ(ParsePages(c.file), c.pages) << c.name;
}

// The program reads the file in pieces: the same rules hold wherever a piece ends. Each piece
// is a copy that dies after it is fed, as the read buffer's content does.
TEST(PageFile, ReadsByTheRulesWhereverAPieceEnds)
{
    for (const TReadCase& c : ReadCases) {
        for (size_t cut = 0; cut <= c.file.size(); ++cut) {
            TPageReader reader;
            reader.Feed(std::string(c.file.substr(0, cut)));
            reader.Feed(std::string(c.file.substr(cut)));
            EXPECT_EQ(reader.Finish(), c.pages) << c.name << ", cut at " << cut;
        }
    }
}

TEST(PageFile, WrittenFormRoundTripsByteForByte)
{
    EXPECT_EQ(FormatPages(ParsePages(WorkedExample)), WorkedExample);
    EXPECT_EQ(FormatPages({""}), "\x01\r\n");
    EXPECT_EQ(FormatPages({"\r\n"}), "\r\n\x01\r\n");
}

class MemoListTest : public ::testing::Test {
protected:
    TDeadline deadline; // the store's waits for its background read never hang a test
    TTempDir dir;
    std::string file = dir.File("pagememo.dat");
    TStringList editor;
};

TEST_F(MemoListTest, NoFileGivesOneEmptyPageAndWritesASeparator)
{
    TMemoList store(editor, file);
    EXPECT_EQ(store.PageCount(), 1);
    EXPECT_EQ(editor.Count(), 0);
    store.Close();
    EXPECT_EQ(ReadBytes(file), "\x01\r\n");
}

TEST_F(MemoListTest, FolderOfThatNameCountsAsNoFile)
{
    // A folder of its own at the page file's path: the store holds the folder it lies in,
    // and that is the test's own folder, never one that tests running beside it share.
    ASSERT_TRUE(std::filesystem::create_directory(file));
    TMemoList store(editor, file);
    EXPECT_EQ(store.PageCount(), 1);
}

TEST_F(MemoListTest, FirstPageIsShownAndUnshownPagesWriteBackUnchanged)
{
    WriteBytes(file, WorkedExample);
    TMemoList store(editor, file);
    EXPECT_EQ(editor.Lines(), (std::vector<std::string>{"abc", "de"}));
    store.Close();
    EXPECT_EQ(ReadBytes(file), WorkedExample);
}

struct TSelectCase {
    int index;
    int expected;
    int pagesAfter;
};

TEST_F(MemoListTest, SelectPageClampsBelowAndAppendsOnePastTheEnd)
{
    const TSelectCase cases[] = {{-5, 0, 3}, {1, 1, 3}, {3, 3, 4}, {1000, 4, 5}, {3, 3, 5}, {0, 0, 5}};
    WriteBytes(file, WorkedExample);
    TMemoList store(editor, file);
    for (const TSelectCase& c : cases) {
        EXPECT_EQ(store.SelectPage(c.index), c.expected) << c.index;
        EXPECT_EQ(store.PageCount(), c.pagesAfter) << c.index;
    }
}

TEST_F(MemoListTest, FlippingStoresTheEditorIntoThePageLeft)
{
    TMemoList store(editor, file);
    editor.Add("first");
    EXPECT_EQ(store.SelectPage(1), 1);
    EXPECT_EQ(editor.Count(), 0);
    editor.Add("second");
    editor.Add("");
    EXPECT_EQ(store.SelectPage(0), 0);
    EXPECT_EQ(editor.Lines(), std::vector<std::string>{"first"});
    store.Close();
    EXPECT_EQ(ReadBytes(file), "first\r\n\x01\r\nsecond\r\n\r\n\x01\r\n");
}

TEST_F(MemoListTest, LongLinesAreNeverCut)
{
    const std::string longLine(100000, 'w');
    TMemoList store(editor, file);
    editor.Add(longLine);
    store.Close();
    EXPECT_EQ(ReadBytes(file), longLine + "\r\n\x01\r\n");
}

TEST_F(MemoListTest, NulTypedIntoTheEditorCannotCutOffLaterPages)
{
    TMemoList store(editor, file);
    editor.Add(std::string("a\0b", 3));
    store.SelectPage(1);
    editor.Add("later");
    store.Close();
    EXPECT_EQ(ParsePages(ReadBytes(file)), (TPages{"ab\r\n", "later\r\n"}));
}

TEST_F(MemoListTest, ReadOnlyFileIsLeftAsItWasAndTheErrorNamesIt)
{
    TPrivateHome home(dir);
    WriteBytes(file, WorkedExample);
    MakeReadOnly(file);
    TMemoList store(editor, file);
    editor.Add("changed");
    try {
        store.Close();
        FAIL() << "no error";
    } catch (const ERescued& e) {
        EXPECT_TRUE(e.Message().starts_with("ファイル " + file + " を作成できません.\nページを "))
            << e.Message();
    }
    EXPECT_EQ(ReadBytes(file), WorkedExample);
}

// The page file cannot be written; the places blocked (a plain file where the folder should
// be) and where the pages go instead.
struct TRescueCase {
    const char* name;
    int blocked;            // of the state folder, the data folder, the home folder, the temporary folder
    bool systemTempBlocked; // /tmp as well
    const char* expectedIn; // in the test's folder, or an absolute path; "" when nowhere
};

// Refuses to create files in /tmp whose names carry `mark`.
class TTmpRefused final : public TSysCalls {
public:
    explicit TTmpRefused(std::string mark) : m_mark(std::move(mark)) {}
    int Open(const char* path, int flags, TFileMode mode) override
    {
        const std::string_view name(path);
        if ((flags & CreateNew) && name.starts_with("/tmp/") && name.find(m_mark) != std::string_view::npos) {
            errno = EACCES;
            return -1;
        }
        return TSysCalls::Open(path, flags, mode);
    }

private:
    std::string m_mark;
};

TEST_F(MemoListTest, FailedEndGoesToTheFirstRescuePlaceThatTakesItAndTheErrorSaysWhere)
{
    if (!PosixSystem())
        GTEST_SKIP() << "the rescue places of POSIX systems (XDG, HOME, TMPDIR, /tmp)";
    const TRescueCase cases[] = {
        {"all open", 0, false, "state/pagememo/"},
        {"state blocked", 1, false, "data/pagememo/"},
        {"state and data blocked", 2, false, "home/"},
        {"only the temporary folder open", 3, false, "tmp/"},
        {"TMPDIR blocked too: the system's own", 4, false, "/tmp/"},
        {"everything blocked", 4, true, ""},
    };
    for (const TRescueCase& c : cases) {
        TTempDir places;
        TPrivateHome home(places);
        TTmpRefused refused("pagememo-rescue-");
        std::optional<TSysCallsScope> refusing;
        if (c.systemTempBlocked)
            refusing.emplace(refused);
        const std::string blockable[] = {home.State + "/pagememo", home.Data + "/pagememo", home.Home,
                                         home.Temp};
        for (int i = 0; i < c.blocked; ++i) {
            std::filesystem::remove_all(blockable[i]);
            WriteBytes(blockable[i], "in the way");
        }
        std::filesystem::create_directory(file); // a folder where the page file should be
        TMemoList store(editor, file);
        editor.Add("typed");
        store.SelectPage(1);
        editor.Add("second");
        const std::string expected = "typed\r\n\x01\r\nsecond\r\n\x01\r\n";
        try {
            store.Close();
            FAIL() << c.name << ": no error";
        } catch (const ERescued& e) {
            const std::string message = e.Message();
            const std::string prefix = "ファイル " + file + " を作成できません.\nページを ";
            ASSERT_TRUE(message.starts_with(prefix)) << message;
            const std::string rescue =
                message.substr(prefix.size(), message.rfind(" に保存しました") - prefix.size());
            const std::string in =
                c.expectedIn[0] == '/' ? std::string(c.expectedIn) : places.File(c.expectedIn);
            EXPECT_TRUE(rescue.starts_with(in + "pagememo-rescue-")) << c.name << ": " << rescue;
            EXPECT_TRUE(rescue.ends_with(".dat")) << rescue;
            EXPECT_EQ(ReadBytes(rescue), expected) << c.name;
            struct stat st {};
            EXPECT_EQ(::stat(rescue.c_str(), &st), 0);
            if (SystemHasModes()) {
                EXPECT_EQ(st.st_mode & 0777, 0600u) << c.name;
            }
            if (c.expectedIn[0] == '/')
                std::filesystem::remove(rescue); // outside the test's folder
        } catch (const EFCreateError&) {
            EXPECT_STREQ(c.expectedIn, "") << c.name;
        }
        std::filesystem::remove_all(file);
        editor.Clear();
    }
}

// What someone put at a rescue file's name before the rescue came: another user who
// foresaw the name in /tmp, an older rescue, a link planted to lead the write elsewhere.
enum class TPlanted { OtherUsersFile, LinkToAFile, LinkToNothing, Folder };

void Plant(TPlanted kind, const std::string& at, const std::string& target)
{
    switch (kind) {
    case TPlanted::OtherUsersFile:
        WriteBytes(at, "someone else's");
        if (RunsAsRoot())
            (void)GiveToAnotherUser(at);
        break;
    case TPlanted::LinkToAFile: (void)MakeLink(target, at); break;
    case TPlanted::LinkToNothing: (void)MakeLink("/nonexistent/x", at); break;
    case TPlanted::Folder: std::filesystem::create_directory(at); break;
    }
}

TEST_F(MemoListTest, ARescueNameTakenInEveryPlaceGivesWayToAFreeNameInTheFirst)
{
    if (!PosixSystem())
        GTEST_SKIP() << "the rescue places of POSIX systems (XDG, HOME, TMPDIR, /tmp)";
    for (const TPlanted planted :
         {TPlanted::OtherUsersFile, TPlanted::LinkToAFile, TPlanted::LinkToNothing, TPlanted::Folder}) {
        for (const int taken : {1, 9}) {
            TTempDir places;
            TPrivateHome home(places);
            const std::string target = places.File("target");
            WriteBytes(target, "target");
            std::filesystem::create_directory(file);
            TMemoList store(editor, file);
            editor.Add("typed");
            store.StoreCurrent();
            std::optional<std::string> rescued;
            std::vector<std::string> plants;
            // The names carry the time to the second; a rescue that went into the next second
            // met none of the plants, and is tried again.
            for (int attempt = 0; attempt < 3; ++attempt) {
                const std::vector<std::string> names = RescueFileNames(file);
                for (const std::string& name : names) {
                    for (int n = 0; n < taken; ++n) {
                        const size_t dot = name.rfind('.');
                        const std::string at =
                            n == 0 ? name
                                   : name.substr(0, dot) + "-" + std::to_string(n + 1) + name.substr(dot);
                        if (!std::filesystem::exists(std::filesystem::symlink_status(at))) {
                            Plant(planted, at, target);
                            plants.push_back(at);
                        }
                    }
                }
                rescued = store.Rescue();
                if (RescueFileNames(file) == names)
                    break;
            }
            const int kind = static_cast<int>(planted);
            ASSERT_TRUE(rescued) << "kind " << kind << ", " << taken << " taken";
            EXPECT_TRUE(rescued->starts_with(home.State + "/pagememo/pagememo-rescue-")) << *rescued;
            EXPECT_TRUE(rescued->ends_with(".dat")) << *rescued;
            EXPECT_EQ(std::find(plants.begin(), plants.end(), *rescued), plants.end()) << *rescued;
            EXPECT_EQ(ReadBytes(*rescued), "typed\r\n\x01\r\n")
                << "kind " << kind << ", " << taken << " taken";
            EXPECT_EQ(ReadBytes(target), "target") << "written through a link";
            for (const std::string& at : plants) {
                if (planted == TPlanted::OtherUsersFile) {
                    EXPECT_EQ(ReadBytes(at), "someone else's") << at;
                } else if (planted != TPlanted::Folder) {
                    EXPECT_TRUE(std::filesystem::is_symlink(at)) << at;
                }
            }
            for (const std::string& at : plants)
                if (at.starts_with("/tmp/"))
                    std::filesystem::remove_all(at);
            std::filesystem::remove_all(file);
            editor.Clear();
        }
    }
}

// A name that was taken when the rename came, and free again a moment later (another rescue
// that was made there and moved away): the place is not full, the next name takes the pages.
class TNameTakenOnce final : public TSysCalls {
public:
    int RenameNoReplace(const char* from, const char* to) override
    {
        if (m_taken) {
            m_taken = false;
            errno = EEXIST;
            return -1;
        }
        return TSysCalls::RenameNoReplace(from, to);
    }

private:
    bool m_taken = true;
};

TEST_F(MemoListTest, ANameTakenOnlyWhileTheRescueRenamesGivesWayToTheNextName)
{
    TTempDir places;
    TPrivateHome home(places);
    std::filesystem::create_directory(file);
    TMemoList store(editor, file);
    editor.Add("typed");
    store.StoreCurrent();
    TNameTakenOnce takenOnce;
    std::optional<std::string> rescued;
    {
        TSysCallsScope scope(takenOnce);
        rescued = store.Rescue();
    }
    ASSERT_TRUE(rescued);
    // In the first place, at its second name.
    EXPECT_EQ(ExtractFilePath(*rescued), ExtractFilePath(RescueFileNames(file).front())) << *rescued;
    EXPECT_TRUE(rescued->ends_with("-2.dat")) << *rescued;
    EXPECT_EQ(ReadBytes(*rescued), "typed\r\n\x01\r\n");
    std::filesystem::remove(*rescued);
    std::filesystem::remove_all(file);
}

} // namespace

namespace {

TEST_F(MemoListTest, SaveIfChangedWritesOnlyAChangeAndLeavesTheEditorAlone)
{
    WriteBytes(file, "a\n\x01\n"); // not in the written form: still no change of content
    TMemoList store(editor, file);
    EXPECT_FALSE(store.SaveIfChanged());
    EXPECT_EQ(ReadBytes(file), "a\n\x01\n");
    editor.Add("b");
    EXPECT_TRUE(store.SaveIfChanged());
    EXPECT_EQ(ReadBytes(file), "a\r\nb\r\n\x01\r\n");
    EXPECT_EQ(editor.Lines(), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(store.SaveIfChanged());
    store.SelectPage(1); // a flip adds a page: that is a change
    EXPECT_TRUE(store.SaveIfChanged());
    EXPECT_EQ(ReadBytes(file), "a\r\nb\r\n\x01\r\n\x01\r\n");
}

} // namespace

namespace {

// The page file is read in pieces of ReadChunkSize; line ends and NULs that straddle a
// boundary must read as they would in one piece.
constexpr size_t ReadPiece = ReadChunkSize;

TEST_F(MemoListTest, LoadingInPiecesReadsLikeOnePiece)
{
    const std::string fill(ReadPiece - 1, 'x');
    const std::string files[] = {
        fill + "\r\n\x01\r\nnext\r\n\x01\r\n", // CR LF across the boundary
        fill + "\r\r\n\x01\r\n",               // CR, then CR LF across it
        fill + "\n\x01\r\n" + std::string(ReadPiece, 'y') + "\r\n\x01\r\n",
        fill + "\x01" + std::string("\0tail\r\n\x01\r\n", 11), // NUL just after the boundary
        std::string(ReadPiece - 2, 'z') + "\r\n\x01" + "\r\nlast",
    };
    for (const std::string& bytes : files) {
        WriteBytes(file, bytes);
        TMemoList store(editor, file);
        EXPECT_EQ(store.FileText(), FormatPages(ParsePages(bytes))) << bytes.size();
    }
}

} // namespace

// Four pages; "memo" stands on pages 0, 1 (twice) and 3, never on page 2.
const std::string FindFile =
    "a memo\r\n\x01\r\nmemo and\r\nmemo\r\n\x01\r\nnothing\r\n\x01\r\nlast Memo\r\n\x01\r\n";
// Only page 1 holds "word", twice.
const std::string ShownOnlyFile = "x\r\n\x01\r\none word and word\r\n\x01\r\n";
// One match in all, on page 1, bytes 4 to 9.
const std::string OneMatchFile = "x\r\n\x01\r\nthe caret is here\r\n\x01\r\nlast\r\n\x01\r\n";

struct TStoreFindCase {
    const char* name;
    const std::string& file;
    const char* word;
    int page;    // the page shown when the search starts
    size_t from; // where on it
    TFindDirection direction;
    std::optional<TFound> found;
    TCaseSense sense = TCaseSense::Ignore;
};

constexpr TFindDirection Forward = TFindDirection::Forward;
constexpr TFindDirection Backward = TFindDirection::Backward;

// clang-format off
const TStoreFindCase StoreFindCases[] = {
    {"forward from the start of the page shown", FindFile, "memo", 0, 0, Forward, TFound{0, {2, 6}}},
    {"forward from the middle goes on to the next page", FindFile, "memo", 0, 3, Forward, TFound{1, {0, 4}}},
    {"forward within a page after the first match", FindFile, "memo", 1, 4, Forward, TFound{1, {10, 14}}},
    {"forward skips a page without it", FindFile, "memo", 1, 14, Forward, TFound{3, {5, 9}}},
    {"forward from the last page wraps to the first", FindFile, "memo", 3, 9, Forward, TFound{0, {2, 6}}},
    {"backward within a page", FindFile, "memo", 1, 10, Backward, TFound{1, {0, 4}}},
    {"backward from the start goes to the page before", FindFile, "memo", 1, 0, Backward, TFound{0, {2, 6}}},
    {"backward from the first page wraps to the last", FindFile, "memo", 0, 2, Backward, TFound{3, {5, 9}}},
    {"backward from a page without it", FindFile, "memo", 2, 3, Backward, TFound{1, {10, 14}}},
    {"case asked for passes over the other case", FindFile, "memo", 0, 2, Backward, TFound{1, {10, 14}},
     TCaseSense::Match},
    {"forward: the page shown only, before the caret, found on the way round", ShownOnlyFile, "word", 1, 14,
     Forward, TFound{1, {4, 8}}},
    {"backward: the page shown only, after the caret, found on the way round", ShownOnlyFile, "word", 1, 4,
     Backward, TFound{1, {13, 17}}},
    {"forward: the one match holds the caret", OneMatchFile, "caret", 1, 6, Forward, TFound{1, {4, 9}}},
    {"backward: the one match holds the caret", OneMatchFile, "caret", 1, 6, Backward, TFound{1, {4, 9}}},
    {"forward: the caret right after the one match", OneMatchFile, "caret", 1, 9, Forward, TFound{1, {4, 9}}},
    {"backward: the caret right at the one match", OneMatchFile, "caret", 1, 4, Backward, TFound{1, {4, 9}}},
    {"a word on no page", FindFile, "none", 1, 0, Forward, std::nullopt},
    {"a word on no page, backward", FindFile, "none", 1, 0, Backward, std::nullopt},
    {"the empty word", FindFile, "", 0, 0, Forward, std::nullopt},
};
// clang-format on

// Searching shows nothing and stores nothing: the page shown stays, and the file is written
// back as it was read.
TEST_F(MemoListTest, FindGoesRoundThePagesBothWays)
{
    for (const TStoreFindCase& c : StoreFindCases) {
        WriteBytes(file, c.file);
        TMemoList store(editor, file);
        store.SelectPage(c.page);
        EXPECT_EQ(store.Find(TFindPattern(c.word, c.sense), c.direction, c.from), c.found) << c.name;
        EXPECT_EQ(store.Current(), c.page) << c.name;
        store.Close();
        EXPECT_EQ(ReadBytes(file), c.file) << c.name;
    }
}

TEST_F(MemoListTest, FindSearchesThePageShownAsTheEditorHoldsIt)
{
    WriteBytes(file, "stored text\r\n\x01\r\nother\r\n\x01\r\n");
    TMemoList store(editor, file);
    editor.Clear();
    editor.Add("typed words");
    const TFindPattern typed("typed", TCaseSense::Ignore);
    EXPECT_EQ(store.Find(typed, TFindDirection::Forward, 0), (TFound{0, {0, 5}}));
    EXPECT_EQ(store.Find(TFindPattern("stored", TCaseSense::Ignore), TFindDirection::Forward, 0),
              std::nullopt);
    // Nothing was stored by searching: the page still holds the text from the file.
    EXPECT_EQ(store.PageText(0), "stored text\r\n");
}

namespace {

std::string BackupFolderOf(const std::string& file)
{
    return TBackupFolder(file).Folder();
}

TEST_F(MemoListTest, TextAfterANulIsAllInTheBackupAndTheFirstWriteSaysWhere)
{
    constexpr char Text[] = "a\r\n\x01\r\nb\0hidden tail\r\n\x01\r\nmore\r\n";
    const std::string bytes(Text, sizeof Text - 1);
    WriteBytes(file, bytes);
    TMemoList store(editor, file);
    editor.Add("typed");
    ASSERT_TRUE(store.SaveIfChanged());
    const std::vector<std::string> names = TBackupFolder(file).Names();
    ASSERT_EQ(names.size(), 1u);
    const std::string backup = BackupFolderOf(file) + names[0];
    EXPECT_EQ(ReadBytes(backup), bytes);
    const std::optional<std::string> notice = store.TakeNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(*notice, "ファイル " + file + " は NUL バイトより後ろが読み込まれていません.\n元のファイルは " +
                           backup + " に保存しました");
    EXPECT_FALSE(store.TakeNotice()) << "said once";
    editor.Add("again");
    store.Close();
    EXPECT_EQ(TBackupFolder(file).Names().size(), 1u) << "one backup a run";
    EXPECT_FALSE(store.TakeNotice());
}

TEST_F(MemoListTest, BackupOnlyWhenTheWriteChangesTheFileAndNoneWithoutAFile)
{
    WriteBytes(file, WorkedExample);
    {
        TMemoList store(editor, file);
        store.Close(); // the same bytes back
    }
    EXPECT_TRUE(TBackupFolder(file).Names().empty());
    {
        TMemoList store(editor, file);
        editor.Add("new");
        store.Close();
    }
    ASSERT_EQ(TBackupFolder(file).Names().size(), 1u);
    EXPECT_EQ(ReadBytes(BackupFolderOf(file) + TBackupFolder(file).Names()[0]), WorkedExample);
    const std::string other = dir.File("fresh.dat");
    {
        TMemoList store(editor, other);
        editor.Add("first");
        store.Close();
    }
    EXPECT_FALSE(std::filesystem::exists(BackupFolderOf(other)));
}

// Watches every write: while a backup is written the page file still holds the old bytes,
// and while the page file's replacement is written the backup is complete.
class TCopyWatch final : public TSysCalls {
public:
    TCopyWatch(std::string file, std::string old) : m_file(std::move(file)), m_old(std::move(old)) {}
    int Open(const char* path, int flags, TFileMode mode) override
    {
        const int fd = TSysCalls::Open(path, flags, mode);
        if (fd >= 0 && (flags & CreateNew))
            m_paths[fd] = path;
        return fd;
    }
    ssize_t Write(int fd, const void* buffer, size_t count) override
    {
        const std::string& path = m_paths[fd];
        const std::string folder = BackupFolderOf(m_file);
        if (path.starts_with(folder)) {
            ++backupWrites;
            EXPECT_EQ(ReadBytes(m_file), m_old) << "the page file is not whole while the backup is written";
        } else {
            ++pageWrites;
            const std::vector<std::string> names = TBackupFolder(m_file).Names();
            EXPECT_TRUE(!names.empty() && ReadBytes(folder + names.back()) == m_old)
                << "the page file is written before its backup is complete";
        }
        return TSysCalls::Write(fd, buffer, count);
    }

    int backupWrites = 0;
    int pageWrites = 0;

private:
    std::string m_file;
    std::string m_old;
    std::map<int, std::string> m_paths;
};

TEST_F(MemoListTest, ABackupIsNeverTheOnlyCopyBeingWritten)
{
    std::string old;
    for (int page = 0; page < 40; ++page)
        old += std::string(100000, static_cast<char>('a' + page % 26)) + "\r\n\x01\r\n";
    WriteBytes(file, old);
    TMemoList store(editor, file);
    editor.Add("new");
    TCopyWatch watch(file, old);
    {
        const TSysCallsScope scope(watch);
        store.Close();
    }
    EXPECT_GT(watch.backupWrites, 0);
    EXPECT_GT(watch.pageWrites, 0);
    EXPECT_EQ(ReadBytes(file).substr(100002, 5), "new\r\n");
}

TEST_F(MemoListTest, ABackupThatCannotBeMadeHoldsUpOnlyAWriteThatWouldLoseBytes)
{
    TPrivateHome home(dir);
    WriteBytes(BackupFolderOf(file).substr(0, BackupFolderOf(file).size() - 1), "in the way");
    WriteBytes(file, WorkedExample);
    {
        TMemoList store(editor, file);
        editor.Add("new");
        EXPECT_TRUE(store.SaveIfChanged());
    }
    EXPECT_TRUE(ReadBytes(file).starts_with("abc\r\nde\r\nnew\r\n"));
    const std::string withNul("a\r\n\x01\r\n\0tail", 11);
    WriteBytes(file, withNul);
    TMemoList store(editor, file);
    editor.Add("new");
    EXPECT_THROW(store.SaveIfChanged(), EFCreateError);
    EXPECT_EQ(ReadBytes(file), withNul);
}

// The backup in `file`'s backup folder that holds `bytes`; empty when none does.
std::string BackupHolding(const std::string& file, const std::string& bytes)
{
    for (const std::string& name : TBackupFolder(file).Names())
        if (ReadBytes(BackupFolderOf(file) + name) == bytes)
            return BackupFolderOf(file) + name;
    return {};
}

struct TReplacement {
    const char* Name;
    bool FileAtStart;
    std::function<void(const std::string& file, const std::string& bytes)> Make;
};

// Another program puts its own version of the page file in place while the store runs: the
// next write keeps that version as a backup before the pages go over it, and the first such
// write of the run says where.
TEST_F(MemoListTest, AFileReplacedFromOutsideIsKeptBeforeTheWriteAndToldOnce)
{
    const auto renameOver = [](const std::string& at, const std::string& bytes) {
        WriteBytes(at + ".sync", bytes);
        std::filesystem::rename(at + ".sync", at);
    };
    const TReplacement cases[] = {
        {"renamed over", true, renameOver},
        {"copied over", true, [](const std::string& at, const std::string& bytes) { WriteBytes(at, bytes); }},
        {"put where there was none", false, renameOver},
    };
    const std::string old = std::string("old\r\n") + "\x01\r\n";
    for (const TReplacement& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir folder;
        const std::string pages = folder.File("pagememo.dat");
        if (c.FileAtStart)
            WriteBytes(pages, old);
        TMemoList store(editor, pages);
        store.WaitUntilLoaded(); // as it is soon after the window is up
        const std::string theirs = "their version\r\n\x01\r\n";
        c.Make(pages, theirs);
        editor.SetText("typed\r\n");
        ASSERT_TRUE(store.SaveIfChanged());
        EXPECT_EQ(ReadBytes(pages), "typed\r\n\x01\r\n");
        const std::string kept = BackupHolding(pages, theirs);
        ASSERT_NE(kept, "");
        EXPECT_EQ(store.TakeNotice(), "ファイル " + pages +
                                          " は実行中に外から置き換えられていました.\nその版は " + kept +
                                          " に保存しました");
        if (c.FileAtStart) {
            EXPECT_NE(BackupHolding(pages, old), "") << "the file as read is kept as ever";
        }
        // What the store wrote itself is no outside version.
        editor.SetText("again\r\n");
        ASSERT_TRUE(store.SaveIfChanged());
        const size_t versions = TBackupFolder(pages).Names().size();
        // A second replacement is kept as well, without a second word.
        const std::string later = "later version\r\n\x01\r\n";
        c.Make(pages, later);
        store.Close();
        EXPECT_NE(BackupHolding(pages, later), "");
        EXPECT_EQ(TBackupFolder(pages).Names().size(), versions + 1);
        EXPECT_FALSE(store.TakeNotice());
        EXPECT_EQ(ReadBytes(pages), "again\r\n\x01\r\n");
    }
}

TEST_F(MemoListTest, TheSameBytesPutBackFromOutsideAreNoVersion)
{
    WriteBytes(file, WorkedExample);
    TMemoList store(editor, file);
    store.WaitUntilLoaded();
    WriteBytes(file + ".sync", WorkedExample);
    std::filesystem::rename(file + ".sync", file);
    store.Close();
    EXPECT_TRUE(TBackupFolder(file).Names().empty());
    EXPECT_FALSE(store.TakeNotice());
}

TEST_F(MemoListTest, AnOutsideVersionThatCannotBeKeptIsNotWrittenOver)
{
    WriteBytes(file, WorkedExample);
    TMemoList store(editor, file);
    store.WaitUntilLoaded();
    const std::string theirs = "theirs\r\n\x01\r\n";
    WriteBytes(file, theirs);
    WriteBytes(BackupFolderOf(file).substr(0, BackupFolderOf(file).size() - 1), "in the way");
    editor.Add("new");
    EXPECT_THROW(store.SaveIfChanged(), EFCreateError);
    EXPECT_EQ(ReadBytes(file), theirs);
}

struct TBlockedBackups {
    const char* Name;
    std::function<void(const std::string& folder)> Make;
};

// Where no version can be kept (something else in the backup folder's place), the write still
// keeps the user's text, and the user hears of it once a run.
TEST_F(MemoListTest, AVersionThatCannotBeKeptIsToldOnce)
{
    const TBlockedBackups cases[] = {
        {"a file in its place", [](const std::string& folder) { WriteBytes(folder, "in the way"); }},
        {"a link to no folder",
         [](const std::string& folder) {
             if (!MakeLink("gone", folder))
                 WriteBytes(folder, "no link here"); // the system makes none: a file stands in
         }},
    };
    for (const TBlockedBackups& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir folder;
        const std::string pages = folder.File("pagememo.dat");
        WriteBytes(pages, WorkedExample);
        c.Make(folder.File(".pagememo.dat.backups"));
        TMemoList store(editor, pages);
        editor.Add("new");
        ASSERT_TRUE(store.SaveIfChanged());
        EXPECT_TRUE(ReadBytes(pages).starts_with("abc\r\nde\r\nnew\r\n"));
        EXPECT_EQ(store.TakeNotice(), "ファイル " + pages + " の以前の版を保存できませんでした.\nファイル " +
                                          folder.File(".pagememo.dat.backups/") + " を作成できません");
        editor.Add("more");
        store.Close();
        EXPECT_FALSE(store.TakeNotice()) << "told once a run";
    }
}

// A page file in the written form: `count` pages of a few lines each.
std::string ManyPages(int count)
{
    std::string file;
    for (int i = 0; i < count; ++i)
        file += "page " + std::to_string(i) + "\r\n" + std::string(static_cast<size_t>(i % 7) * 11, 'w') +
                "\r\n\r\nend\r\n\x01\r\n";
    return file;
}

// Wherever the pieces of the read end, the store holds exactly the pages of a whole read.
TEST_F(MemoListTest, TheBackgroundReadGivesThePagesOfAWholeRead)
{
    const std::string files[] = {
        WorkedExample,
        "a\r\n\x01\r\nb\r\n\x01\r\n", // with piece 4: "\x01" alone, then "\r\n"
        "ab\r\n\x01\r\ncd",           // with piece 5: "\r" | "\nc": CR LF split
        "abc\r\r\n\x01\r\x01\n\x01",  // CR, then CR LF, odd separators
        std::string("one\r\n\x01\r\ntwo\0gone\r\n\x01\r\n", 22),
        "no separator at all\r\nsecond line",
        ManyPages(300),
    };
    const size_t pieces[] = {1, 2, 3, 4, 5, 7, 64, 4096};
    for (const std::string& bytes : files) {
        const std::vector<std::string> whole = ParsePages(bytes);
        for (const size_t piece : pieces) {
            WriteBytes(file, bytes);
            TPieceCalls calls(piece);
            TMemoList store(editor, file);
            EXPECT_EQ(editor.Text(), whole.front()) << piece;
            EXPECT_EQ(store.PageCount(), static_cast<int>(whole.size())) << piece;
            for (size_t i = 0; i < whole.size(); ++i)
                EXPECT_EQ(store.PageText(static_cast<int>(i)), whole[i]) << piece << " page " << i;
            EXPECT_FALSE(store.Loading());
        }
    }
}

enum class TUse { Flip, AllPages, Exit, AutoSave };

// A flip, a search through all pages and the exit, while the rest of the file is still being
// read, wait for what they need and then act on the whole file.
TEST_F(MemoListTest, WhatNeedsPagesStillBeingReadWaitsAndSeesTheWholeFile)
{
    TPrivateHome home(dir); // where the backups of the file as read go
    constexpr int Pages = 200;
    const std::string bytes = ManyPages(Pages);
    const std::vector<std::string> whole = ParsePages(bytes);
    for (const TUse use : {TUse::Flip, TUse::AllPages, TUse::Exit, TUse::AutoSave}) {
        WriteBytes(file, bytes);
        TPieceCalls calls(1024, 1);
        TMemoList store(editor, file);
        int waits = 0;
        store.OnWait = [&](const std::function<void()>& wait) {
            ++waits;
            calls.Release();
            wait();
        };
        EXPECT_EQ(editor.Text(), whole.front());
        EXPECT_TRUE(store.Loading());
        switch (use) {
        case TUse::Flip:
            EXPECT_EQ(store.SelectPage(Pages - 1), Pages - 1);
            EXPECT_EQ(editor.Text(), whole.back());
            EXPECT_EQ(store.SelectPage(Pages), Pages); // past the end of the whole file
            EXPECT_EQ(store.PageCount(), Pages + 1);
            break;
        case TUse::AllPages: {
            store.WaitUntilLoaded();
            std::vector<std::string> seen;
            for (int i = 0; i < store.PageCount(); ++i)
                seen.push_back(store.PageText(i));
            EXPECT_EQ(seen, whole);
            break;
        }
        case TUse::Exit:
            store.Close();
            EXPECT_TRUE(ReadBytes(file) == bytes);
            break;
        case TUse::AutoSave:
            EXPECT_FALSE(store.SaveIfChanged()); // nothing changed: nothing to wait for
            EXPECT_EQ(waits, 0);
            editor.Add("typed");
            EXPECT_TRUE(store.SaveIfChanged());
            EXPECT_TRUE(ReadBytes(file) == whole.front() + "typed\r\n" + bytes.substr(whole.front().size()));
            break;
        }
        EXPECT_GE(waits, 1) << static_cast<int>(use); // it waited, with the busy cursor
        EXPECT_FALSE(store.Loading());
    }
}

// A read that fails after the first page: the page is shown, but nothing is ever written
// from the part read, and every use of the pages reports the read's error.
TEST_F(MemoListTest, AReadThatFailsPartWayIsNeverWritten)
{
    const std::string bytes = ManyPages(50);
    WriteBytes(file, bytes);
    {
        TPieceCalls calls(256, std::numeric_limits<int>::max(), 3);
        TMemoList store(editor, file);
        EXPECT_EQ(editor.Text(), ParsePages(bytes).front());
        editor.Add("typed");
        EXPECT_THROW(store.SaveIfChanged(), EReadError);
        EXPECT_THROW(store.SelectPage(40), EReadError);
        EXPECT_THROW(store.PageCount(), EReadError);
        EXPECT_THROW(store.Close(), EReadError);
        EXPECT_THROW(store.Close(), EReadError);
    }
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(CountEntries(dir.Path()), 1);
    // Failing before the first page is complete fails the store's making, as ever.
    TPieceCalls calls(16, std::numeric_limits<int>::max(), 2);
    EXPECT_THROW(TMemoList(editor, file), EReadError);
    EXPECT_EQ(ReadBytes(file), bytes);
}

// A store that goes while its file is still being read stops the read and writes nothing.
TEST_F(MemoListTest, AStoreMadeAndDroppedDuringTheReadWritesNothing)
{
    const std::string bytes = ManyPages(100);
    WriteBytes(file, bytes);
    TPieceCalls calls(64, 1);
    {
        TMemoList store(editor, file);
        EXPECT_TRUE(store.Loading());
        calls.Release();
    }
    EXPECT_EQ(ReadBytes(file), bytes);
    EXPECT_EQ(CountEntries(dir.Path()), 1);
}

} // namespace

namespace {

// A file in the written form is kept as its pages, a file in any other form as its bytes;
// either way the backup is the file as it was read, whatever pages changed since.
TEST_F(MemoListTest, TheBackupIsTheFileAsReadAfterChangesToSeveralPages)
{
    const std::string files[] = {WorkedExample, "a\nb\n\x01\nc\rd\r\x01\r\x01\n", "no separator\r\nat all"};
    for (const std::string& bytes : files) {
        std::filesystem::remove_all(BackupFolderOf(file));
        WriteBytes(file, bytes);
        TMemoList store(editor, file);
        editor.Add("one");
        store.SelectPage(2);
        editor.Add("three");
        store.SelectPage(0);
        editor.Add("one again");
        store.SelectPage(7);
        editor.Add("new");
        store.Close();
        const std::vector<std::string> names = TBackupFolder(file).Names();
        ASSERT_EQ(names.size(), 1u) << bytes;
        EXPECT_EQ(ReadBytes(BackupFolderOf(file) + names[0]), bytes);
        EXPECT_NE(ReadBytes(file), bytes);
    }
}

// However the file deviates from the written form, and wherever the pieces of the read end,
// the backup is the file byte for byte: the bytes in the written form come back from the pages,
// the rest as read. Page 0 changes while the rest is still being read.
TEST_F(MemoListTest, TheBackupIsTheFileByteForByteInEveryForm)
{
    using namespace std::string_literals;
    const std::pair<const char*, std::string> files[] = {
        {"written form", WorkedExample},
        {"LF only", "abc\nde\n\x01\n\x01\n\nf\n\x01\n"},
        {"lone CR", "abc\r\nde\rx\r\n\x01\r\nlast\r\n\x01\r\n"},
        {"LF CR", "a\n\rb\r\n\x01\r\n"},
        {"NUL with bytes after", "a\r\n\x01\r\nb\0tail\r\n\x01\nmore\r"s},
        {"NUL right after a CR", "a\r\n\x01\r\nb\r\0c\r\n"s},
        {"NUL first", "\0a\r\n\x01\r\n"s},
        {"no final line end", "a\r\n\x01\r\nlast line"},
        {"CR at the file's end", "a\r\n\x01\r\nb\r"},
        {"separator without line end", "a\r\n\x01"},
        {"text after the last separator", "a\r\n\x01\r\nb\r\nc\r\n"},
        {"no separator at all", "x\r\ny\r\n"},
        {"deviation only on the last page", "a\r\n\x01\r\nb\r\n\x01\r\nc\r\nd\n\x01\r\n"},
        {"CR CR LF", "ab\r\r\n\x01\r\ncd\r\n\x01\r\n"},
        {"a long written start, then LF", ManyPages(40) + "tail\nend"},
    };
    for (const auto& [name, bytes] : files) {
        for (const size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{4096}}) {
            std::filesystem::remove_all(BackupFolderOf(file));
            WriteBytes(file, bytes);
            {
                // The reads up to the first page's end go on at once, the rest once waited for.
                const size_t separator = std::min(bytes.find('\x01'), bytes.size());
                TPieceCalls calls(piece, static_cast<int>((separator + 3) / piece) + 2);
                TMemoList store(editor, file);
                store.OnWait = [&](const std::function<void()>& wait) {
                    calls.Release();
                    wait();
                };
                editor.Add("typed");
                store.SelectPage(1);
                editor.Add("typed too");
                store.Close();
            }
            const std::vector<std::string> names = TBackupFolder(file).Names();
            ASSERT_EQ(names.size(), 1u) << name << ", pieces of " << piece;
            EXPECT_EQ(ReadBytes(BackupFolderOf(file) + names[0]), bytes) << name << ", pieces of " << piece;
        }
    }
}

} // namespace

namespace {

// A page file from Windows in code page 932: a second byte of 0x5C, half-width katakana, the
// NEC row 13, the IBM extensions, the user-defined area, and signs in their second forms (the
// NEC ∵, the IBM ∵, the NEC-selected ⅰ), on three pages.
const std::string LegacyFile = "\x95\x5C\x83\x5C \xB1\xB2\xB3\r\n\x87\x40\x87\x8A\xFA\x40\xF0\x40\r\n\x01\r\n"
                               "\x87\x9A\xFA\x5B\xEE\xEF\r\n\x01\r\n"
                               "\x93\xFA\x96\x7B\x8C\xEA\x82\xCC\x8C\x9F\x8D\xF5\r\n\x01\r\n";
const std::vector<std::string> LegacyPages = {"表ソ ｱｲｳ\r\n①㈱ⅰ\xEE\x80\x80\r\n", "∵∵ⅰ\r\n",
                                              "日本語の検索\r\n"};

} // namespace

TEST_F(MemoListTest, ALegacyFileIsShownAsItsCharactersAndWrittenBackByteForByte)
{
    WriteBytes(file, LegacyFile);
    TMemoList store(editor, file);
    EXPECT_EQ(editor.Lines(), (std::vector<std::string>{"表ソ ｱｲｳ", "①㈱ⅰ\xEE\x80\x80"}));
    ASSERT_EQ(store.PageCount(), 3);
    EXPECT_EQ(store.Encoding().Name(), "CP932");
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.PageText(i), LegacyPages[static_cast<size_t>(i)]) << i;
    // Find folds the characters as in any text: the full-width word finds the half-width one.
    const std::optional<TFound> found =
        store.Find(TFindPattern("アイウ", TCaseSense::Ignore), TFindDirection::Forward, 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Page, 0);
    EXPECT_EQ(found->Match, (TMatch{std::string("表ソ ").size(), std::string("表ソ ｱｲｳ").size()}));
    // Flipping through every page, the doubly mapped one included, changes no byte.
    EXPECT_EQ(store.SelectPage(1), 1);
    EXPECT_EQ(store.SelectPage(2), 2);
    EXPECT_EQ(store.SelectPage(0), 0);
    EXPECT_FALSE(store.SaveIfChanged());
    store.Close();
    EXPECT_EQ(ReadBytes(file), LegacyFile);
    EXPECT_TRUE(TBackupFolder(file).Names().empty());
    EXPECT_FALSE(store.TakeNotice());
}

TEST_F(MemoListTest, AChangedLegacyPageIsWrittenInTheCodePageAndTheOthersKeepTheirBytes)
{
    WriteBytes(file, LegacyFile);
    TMemoList store(editor, file);
    EXPECT_EQ(store.SelectPage(1), 1);
    // Typed, ∵ takes the JIS form and ⅰ the IBM one, as Windows writes them.
    editor.SetText("∵ⅰ 表\r\n");
    EXPECT_EQ(store.SelectPage(2), 2);
    ASSERT_TRUE(store.SaveIfChanged());
    const std::string written = ReadBytes(file);
    EXPECT_EQ(written, LegacyFile.substr(0, LegacyFile.find("\x87\x9A")) +
                           "\x81\xE6\xFA\x40 \x95\x5C\r\n\x01\r\n" +
                           LegacyFile.substr(LegacyFile.find("\x93\xFA")));
    // Find sees characters, at their places in the text the editor holds.
    const std::optional<TFound> found =
        store.Find(TFindPattern("検索", TCaseSense::Ignore), TFindDirection::Forward, 0);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->Page, 2);
    EXPECT_EQ(found->Match, (TMatch{std::string("日本語の").size(), std::string("日本語の検索").size()}));
    EXPECT_FALSE(store.TakeNotice());
    store.Close();
    EXPECT_EQ(ReadBytes(file), written);
}

TEST_F(MemoListTest, ACharacterTheCodePageCannotHoldTurnsTheFileIntoUtf8AndTheBackupKeepsIt)
{
    WriteBytes(file, LegacyFile);
    TMemoList store(editor, file);
    editor.SetText("表 한 😀\r\n");
    ASSERT_TRUE(store.SaveIfChanged());
    EXPECT_EQ(ReadBytes(file), FormatPages({"表 한 😀\r\n", LegacyPages[1], LegacyPages[2]}));
    const std::vector<std::string> names = TBackupFolder(file).Names();
    ASSERT_EQ(names.size(), 1u);
    const std::string backup = BackupFolderOf(file) + names[0];
    EXPECT_EQ(ReadBytes(backup), LegacyFile);
    const std::optional<std::string> notice = store.TakeNotice();
    ASSERT_TRUE(notice);
    EXPECT_EQ(*notice, "ファイル " + file +
                           " には CP932 で書けない文字があるため, UTF-8 で保存しました.\n元のファイルは " +
                           backup + " に保存しました");
    // From then on the file is UTF-8.
    EXPECT_EQ(store.Encoding().Name(), "UTF-8");
    editor.SetText("表\r\n");
    store.Close();
    EXPECT_EQ(ReadBytes(file), FormatPages({"表\r\n", LegacyPages[1], LegacyPages[2]}));
    EXPECT_FALSE(store.TakeNotice()) << "said once";
    TStringList again;
    TMemoList reread(again, file);
    EXPECT_EQ(reread.Encoding().Name(), "UTF-8");
    EXPECT_EQ(again.Lines(), (std::vector<std::string>{"表"}));
}

struct TLegacyReadCase {
    const char* name;
    std::string file;
    std::string_view encoding;
    std::vector<std::string> shown; // the first page in the editor once the file is read
};

// Whatever the first page alone suggests, the whole file decides, and the first page follows.
const TLegacyReadCase LegacyReadCases[] = {
    {"ASCII first page", "abc\r\n\x01\r\n\x95\x5C\r\n\x01\r\n", "CP932", {"abc"}},
    {"first page valid in both", "\xC3\xA9\r\n\x01\r\n\x95\x5C\r\n\x01\r\n", "CP932", {"ﾃｩ"}},
    {"valid in both throughout", "\xC3\xA9\r\n\x01\r\n", "UTF-8", {"é"}},
    {"invalid in both later", "\x95\x5C\r\n\x01\r\n\xFF\r\n\x01\r\n", "UTF-8", {"\x95\x5C"}},
    {"a lead byte at the end of a line", "\x95\x5C\x82\r\n\x01\r\n", "UTF-8", {"\x95\x5C\x82"}},
};

TEST_F(MemoListTest, TheWholeLegacyFileDecidesItsEncodingAndUnchangedItIsWrittenBack)
{
    for (const TLegacyReadCase& c : LegacyReadCases) {
        WriteBytes(file, c.file);
        TStringList shown;
        TMemoList store(shown, file);
        store.WaitUntilLoaded();
        EXPECT_EQ(store.Encoding().Name(), c.encoding) << c.name;
        EXPECT_EQ(shown.Lines(), c.shown) << c.name;
        store.Close();
        EXPECT_EQ(ReadBytes(file), c.file) << c.name;
    }
}

namespace {

// An editor that knows whether its lines changed since a page went in, as the real one does.
class TTrackedLines final : public TStrings {
public:
    int Count() const override { return static_cast<int>(m_lines.size()); }
    std::string Strings(int index) const override { return m_lines.at(static_cast<size_t>(index)); }
    void Clear() override
    {
        m_lines.clear();
        m_changed = true;
    }
    void Add(const std::string& line) override
    {
        m_lines.push_back(line);
        m_changed = true;
    }
    void SetText(const std::string& text) override
    {
        TStrings::SetText(text);
        m_changed = false;
    }
    bool Changed() const override { return m_changed; }
    void MarkUnchanged() override { m_changed = false; }
    const std::vector<std::string>& Lines() const { return m_lines; }

private:
    std::vector<std::string> m_lines;
    bool m_changed = true;
};

} // namespace

TEST_F(MemoListTest, AFirstPageShownBeforeTheFileShowedItsEncodingFollowsItOrKeepsWhatWasTyped)
{
    // The first page is valid in both encodings and read in the first piece; only a later
    // piece shows the file to be code page 932.
    std::string padding;
    while (padding.size() <= ReadChunkSize)
        padding += "plain words on a line\r\n";
    const std::string tail = padding + "\x95\x5C\r\n\x01\r\n";
    const std::string bytes = "\xC3\xA9\r\n\x01\r\n" + tail;
    for (const bool typed : {false, true}) {
        WriteBytes(file, bytes);
        TTrackedLines shown;
        TMemoList store(shown, file);
        EXPECT_EQ(shown.Lines(), (std::vector<std::string>{"é"})) << "as the first piece tells it";
        if (typed)
            shown.Add("typed");
        store.WaitUntilLoaded();
        EXPECT_EQ(store.Encoding().Name(), "CP932");
        if (!typed) {
            EXPECT_EQ(shown.Lines(), (std::vector<std::string>{"ﾃｩ"})) << "shown again as the file is";
            store.Close();
            EXPECT_EQ(ReadBytes(file), bytes);
            continue;
        }
        // What the user saw and typed stays: code page 932 has no é, so the file turns UTF-8.
        EXPECT_EQ(shown.Lines(), (std::vector<std::string>{"é", "typed"}));
        store.Close();
        EXPECT_EQ(ReadBytes(file), "é\r\ntyped\r\n\x01\r\n" + padding + "表\r\n\x01\r\n");
        EXPECT_TRUE(store.TakeNotice());
    }
}

TEST_F(MemoListTest, LinesNotTouchedOnAChangedLegacyPageKeepTheFormsOfTheirSigns)
{
    WriteBytes(file, LegacyFile);
    TMemoList store(editor, file);
    EXPECT_EQ(store.SelectPage(1), 1);
    editor.SetText("新\r\n∵∵ⅰ\r\n∵\r\n");
    store.Close();
    EXPECT_EQ(ReadBytes(file), LegacyFile.substr(0, LegacyFile.find("\x87\x9A")) +
                                   "\x90\x56\r\n\x87\x9A\xFA\x5B\xEE\xEF\r\n\x81\xE6\r\n\x01\r\n" +
                                   LegacyFile.substr(LegacyFile.find("\x93\xFA")));
}

TEST_F(MemoListTest, TheRescueFileOfALegacyFileIsInItsCodePage)
{
    TTempDir places;
    TPrivateHome home(places);
    WriteBytes(file, LegacyFile);
    TMemoList store(editor, file);
    editor.SetText("新\r\n");
    store.StoreCurrent();
    const std::optional<std::string> rescued = store.Rescue();
    ASSERT_TRUE(rescued);
    EXPECT_EQ(ReadBytes(*rescued), "\x90\x56\r\n\x01\r\n" + LegacyFile.substr(LegacyFile.find("\x87\x9A")));
}
