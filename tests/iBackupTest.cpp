#include "iBackup.h"
#include "Exception.h"
#include "Files.h"
#include "SysUtils.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

// What the README promises the user: the newest ten backups are kept, and the newest of each of
// the last seven days (today one of them).
constexpr size_t ReadmeKeptRuns = 10;
constexpr int ReadmeKeptDays = 7;

// "YYYYMMDD" for a day of December 2026.
std::string December(int day)
{
    char text[16];
    std::snprintf(text, sizeof text, "202612%02d", day);
    return text;
}

// The seven days up to and including `day`.
std::vector<std::string> WeekUpTo(int day)
{
    std::vector<std::string> days;
    for (int d = day; d > day - ReadmeKeptDays && d >= 1; --d)
        days.push_back(December(d));
    return days;
}

unsigned ModeOf(const std::string& path)
{
    struct stat st {};
    ::stat(path.c_str(), &st);
    return static_cast<unsigned>(st.st_mode) & 07777;
}

class BackupTest : public ::testing::Test {
protected:
    TTempDir dir;
    TBackupFolder backups{dir.File("pagememo.dat")};
};

TEST_F(BackupTest, KeepsTheLastTenRunsAndTheNewestOfEachOfTheLastSevenDays)
{
    // Three runs a day, twelve days in a row.
    for (int day = 1; day <= 12; ++day)
        for (const char* time : {"080000", "120000", "200000"})
            backups.Keep("run " + December(day) + time, December(day) + "-" + time, WeekUpTo(day));
    const std::vector<std::string> expected = {
        "pagememo-20261206-200000.dat", "pagememo-20261207-200000.dat", "pagememo-20261208-200000.dat",
        "pagememo-20261209-200000.dat", "pagememo-20261210-080000.dat", "pagememo-20261210-120000.dat",
        "pagememo-20261210-200000.dat", "pagememo-20261211-080000.dat", "pagememo-20261211-120000.dat",
        "pagememo-20261211-200000.dat", "pagememo-20261212-080000.dat", "pagememo-20261212-120000.dat",
        "pagememo-20261212-200000.dat",
    };
    EXPECT_EQ(backups.Names(), expected);
    EXPECT_EQ(ReadBytes(backups.Folder() + "pagememo-20261207-200000.dat"), "run 20261207200000");
    EXPECT_EQ(backups.Folder(), dir.File(".pagememo.dat.backups/"));
    if (!SystemHasModes())
        return;
    EXPECT_EQ(ModeOf(dir.File(".pagememo.dat.backups")), 0700u);
    for (const std::string& name : backups.Names())
        EXPECT_EQ(ModeOf(backups.Folder() + name), 0600u) << name;
}

// A run's backup, made now, prunes by today's date: of a backup at noon on each of the days
// before, and of a row of them yesterday afternoon, what the README promises stays.
TEST_F(BackupTest, ARunsBackupKeepsWhatTheReadmePromisesByTodaysDate)
{
    const std::string yesterday = LocalDate(1);
    std::filesystem::create_directory(backups.Folder());
    ::chmod(backups.Folder().c_str(), 0700);
    const auto name = [](const std::string& day, int hour, int second) {
        char time[16];
        std::snprintf(time, sizeof time, "%02d00%02d", hour, second);
        return "pagememo-" + day + "-" + time + ".dat";
    };
    for (int ago = 1; ago <= ReadmeKeptDays + 2; ++ago)
        WriteBytes(backups.Folder() + name(LocalDate(ago), 12, 0), "noon");
    for (int run = 1; run <= static_cast<int>(ReadmeKeptRuns); ++run)
        WriteBytes(backups.Folder() + name(yesterday, 13, run), "afternoon");
    const std::string made = backups.Keep(std::vector<std::string_view>{"now"});
    if (LocalDate(1) != yesterday)
        GTEST_SKIP() << "the day changed during the test";
    std::vector<std::string> expected;
    for (int ago = ReadmeKeptDays - 1; ago >= 2; --ago) // the newest of each of the last days
        expected.push_back(name(LocalDate(ago), 12, 0));
    for (int run = 2; run <= static_cast<int>(ReadmeKeptRuns); ++run) // with the run's own, the newest
        expected.push_back(name(yesterday, 13, run));
    expected.push_back(made.substr(backups.Folder().size()));
    EXPECT_EQ(backups.Names(), expected);
}

TEST_F(BackupTest, RunsWithinOneSecondGetNamesOfTheirOwnInOrder)
{
    const std::vector<std::string> days = WeekUpTo(22);
    for (int run = 0; run < 12; ++run)
        backups.Keep("run " + std::to_string(run), "20261222-080000", days);
    const std::vector<std::string> names = backups.Names();
    ASSERT_EQ(names.size(), ReadmeKeptRuns);
    EXPECT_EQ(ReadBytes(backups.Folder() + names.front()), "run 2");
    EXPECT_EQ(ReadBytes(backups.Folder() + names.back()), "run 11");
}

TEST_F(BackupTest, OtherFilesInTheFolderAreLeftAloneAndLeftoversOfKilledBackupsGo)
{
    const std::vector<std::string> days = WeekUpTo(22);
    backups.Keep("first", "20261201-080000", days);
    // Names that only look like a backup's are the user's: a copy kept beside the backups.
    const char* foreign[] = {"notes.txt",
                             "pagememo-copy.dat",
                             "pagememo-20261101-080000.txt",
                             "other-20261101-080000.dat",
                             "pagememo-20261101-080000 old.dat",
                             "pagememo-20261101-080000-copy.dat",
                             "pagememo-20261101-080000.dat.dat"};
    for (const char* name : foreign)
        WriteBytes(backups.Folder() + name, "mine");
    const std::string leftover = backups.Folder() + ".pagememo-20261201-090000.dat.tmpab12cd34";
    WriteBytes(leftover, "half a backup, killed");
    for (int run = 0; run < 12; ++run)
        backups.Keep("run", "20261222-08000" + std::to_string(run % 10) + (run >= 10 ? "-x" : ""), days);
    for (const char* name : foreign)
        EXPECT_EQ(ReadBytes(backups.Folder() + name), "mine") << name;
    EXPECT_EQ(ReadBytes(backups.Folder() + "pagememo-20261201-080000.dat"), "") << "pruned";
    EXPECT_FALSE(std::filesystem::exists(leftover)) << "a killed backup's temporary file stays";
}

// Something already at the name a backup would take (a folder, a link to a file elsewhere) is
// neither written over nor followed: the backup takes the next name.
TEST_F(BackupTest, WhatIsAlreadyAtTheNameStaysAndTheBackupTakesTheNext)
{
    const std::vector<std::string> days = WeekUpTo(22);
    backups.Keep("first", "20261201-080000", days);
    const std::string outside = dir.File("outside.txt");
    WriteBytes(outside, "outside");
    if (!MakeLink(outside, backups.Folder() + "pagememo-20261222-080000.dat"))
        GTEST_SKIP() << "this system makes no links here";
    std::filesystem::create_directory(backups.Folder() + "pagememo-20261222-080000-1.dat");
    EXPECT_EQ(backups.Keep("run", "20261222-080000", days),
              backups.Folder() + "pagememo-20261222-080000-2.dat");
    EXPECT_EQ(ReadBytes(backups.Folder() + "pagememo-20261222-080000-2.dat"), "run");
    EXPECT_EQ(ReadBytes(outside), "outside");
    EXPECT_TRUE(std::filesystem::is_symlink(backups.Folder() + "pagememo-20261222-080000.dat"));
    EXPECT_TRUE(std::filesystem::is_directory(backups.Folder() + "pagememo-20261222-080000-1.dat"));
}

TEST_F(BackupTest, BackupsDatedAheadOfTheClockTakeNoPlaceOfTheNewest)
{
    const std::vector<std::string> days = WeekUpTo(22);
    const std::vector<std::string> ahead = {"pagememo-20301230-120000.dat", "pagememo-20301231-235959.dat"};
    for (const std::string& name : ahead)
        backups.Keep("ahead", name.substr(9, 15), days);
    std::vector<std::string> expected;
    for (int run = 0; run < static_cast<int>(ReadmeKeptRuns); ++run) {
        const std::string stamp = "20261222-0800" + std::string(run < 10 ? "0" : "") + std::to_string(run);
        backups.Keep("run", stamp, days);
        expected.push_back("pagememo-" + stamp + ".dat");
    }
    expected.insert(expected.end(), ahead.begin(), ahead.end());
    EXPECT_EQ(backups.Names(), expected);
}

TEST_F(BackupTest, AFolderThatCannotBeMadeIsAnError)
{
    WriteBytes(dir.File(".pagememo.dat.backups"), "in the way");
    EXPECT_THROW(backups.Keep(std::vector<std::string_view>{"bytes"}), EFCreateError);
}

struct TMovedFolder {
    const char* Name;
    bool Followed;
    // Makes the link at `link` to a folder `target`; true when it could.
    std::function<bool(const std::string& link, const std::string& target)> Make;
};

// A user who moves the backups to another disk and links to them keeps getting versions; a
// link or a folder of another user is never written into.
TEST_F(BackupTest, TheUsersOwnLinkToTheirOwnFolderIsFollowedAndNoOtherOne)
{
    const bool root = RunsAsRoot();
    const TMovedFolder cases[] = {
        {"own link to own folder", true,
         [](const std::string& link, const std::string& target) { return MakeLink(target, link); }},
        {"own link to a folder of another user", false,
         [&](const std::string& link, const std::string& target) {
             return root && MakeLink(target, link) && GiveToAnotherUser(target);
         }},
        {"link of another user to own folder", false,
         [&](const std::string& link, const std::string& target) {
             return root && MakeLink(target, link) && GiveToAnotherUser(link, true);
         }},
    };
    for (const TMovedFolder& c : cases) {
        SCOPED_TRACE(c.Name);
        TTempDir pages;
        TTempDir elsewhere;
        const std::string target = elsewhere.File("moved");
        std::filesystem::create_directory(target);
        std::filesystem::permissions(target, std::filesystem::perms::owner_all);
        TBackupFolder folder(pages.File("pagememo.dat"));
        if (!c.Make(pages.File(".pagememo.dat.backups"), target)) {
            // Only root can hand a file to another user, and some systems make no links.
            ASSERT_TRUE(!root || !PosixSystem());
            continue;
        }
        if (c.Followed) {
            const std::string kept = folder.Keep(std::vector<std::string_view>{"bytes"});
            EXPECT_EQ(ReadBytes(kept), "bytes");
            EXPECT_EQ(CountEntries(target), 1);
        } else {
            EXPECT_THROW(folder.Keep(std::vector<std::string_view>{"bytes"}), EFCreateError);
            EXPECT_EQ(CountEntries(target), 0);
        }
    }
}

TEST(BackupPrune, TableOfCases)
{
    struct TCase {
        const char* name;
        std::vector<std::string> names;
        size_t keptRuns;
        std::vector<std::string> days;
        std::vector<std::string> pruned;
    };
    const TCase cases[] = {
        {"fewer than kept", {"p-20261201-000000.d", "p-20261202-000000.d"}, 10, {}, {}},
        {"oldest beyond the runs go",
         {"p-20261201-000000.d", "p-20261202-000000.d", "p-20261203-000000.d"},
         2,
         {},
         {"p-20261201-000000.d"}},
        {"a day's newest stays, its older ones go",
         {"p-20261201-000000.d", "p-20261201-010000.d", "p-20261202-000000.d"},
         1,
         {"20261201"},
         {"p-20261201-000000.d"}},
        {"a day without backups keeps nothing",
         {"p-20261201-000000.d", "p-20261202-000000.d"},
         1,
         {"20261130"},
         {"p-20261201-000000.d"}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(BackupsToPrune(c.names, "p", c.keptRuns, c.days), c.pruned) << c.name;
}

} // namespace
