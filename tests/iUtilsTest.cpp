/*
 * Checks the formatting of byte counts, the telling of folders from files, the opening of targets
 * and the reading of memory figures with GoogleTest. Most tests walk a table that pairs an input
 * with its expected result, so a new case is usually one more row. Where the real call would reach
 * the system, a scope object puts a lambda in its place: the opener records requests and returns a
 * chosen answer, and the memory provider returns a fixed status. These replacements and the
 * numeric locale outlast a single call, so a test that changes one ends the change before it
 * finishes.
 */
#include "iUtils.h"

#include "Exception.h"
#include "ShellExecute.h"
#include "SysUtils.h"
#include "TMemoryStatus.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

struct TSizeCase {
    int64_t count;
    const char* text;
};

// Counts up to and including 1048576 are written in KB and larger ones in MB, so one byte more
// turns 1024.0KB into 1.0MB. Negative counts stay in KB whatever their size. A positive half
// rounds up: 1280 / 1024 is 1.25 and gives 1.3, where rounding to even would give 1.2. A value
// that rounds to zero carries no minus sign, as the row for -1 shows.
constexpr TSizeCase SizeCases[] = {
    {0, "0.0KB"},
    {51, "0.0KB"},
    {52, "0.1KB"},
    {256, "0.3KB"},
    {1023, "1.0KB"},
    {1280, "1.3KB"},
    {1048575, "1024.0KB"},
    {1048576, "1024.0KB"},
    {1048577, "1.0MB"},
    {123456789, "117.7MB"},
    {2147483647, "2048.0MB"},
    {-1, "0.0KB"},
    {-52, "-0.1KB"},
    {-1048577, "-1024.0KB"},
    {-2147483648LL, "-2097152.0KB"},
    // Beyond 32 bits.
    {4294967296LL, "4096.0MB"},
    {8589934592LL, "8192.0MB"},
    {17179869184LL, "16384.0MB"},
    {1310720, "1.3MB"},
    // A half that a double keeps exactly and would round to even: 8796093022207.25.
    {9223372036853989376LL, "8796093022207.3MB"},
    {INT64_MAX, "8796093022208.0MB"},
    {-4294967296LL, "-4194304.0KB"},
    {INT64_MIN, "-9007199254740992.0KB"},
};

TEST(SizeText, WritesEveryCountOfTheTable)
{
    for (const TSizeCase& c : SizeCases)
        EXPECT_EQ(SizeText(c.count, "."), c.text) << c.count;
}

struct TSeparatorCase {
    const char* separator;
    const char* text;
};

// A separator is used when it is exactly one whole character, however many bytes that takes. Two
// characters, an empty string and broken UTF-8 give the point instead.
constexpr TSeparatorCase SeparatorCases[] = {
    {",", "1024,0KB"},
    {"\xD9\xAB", "1024\xD9\xAB"
                 "0KB"}, // U+066B, one character in two bytes
    {"||", "1024.0KB"},
    {",\xD9\xAB", "1024.0KB"},
    {"", "1024.0KB"},
    {"\x80", "1024.0KB"}, // a stray continuation byte
    {"\xD9", "1024.0KB"}, // a sequence cut short
};

TEST(SizeText, UsesOneCharacterSeparatorsAndFallsBackToAPoint)
{
    for (const TSeparatorCase& c : SeparatorCases)
        EXPECT_EQ(SizeText(1048576, c.separator), c.text) << '"' << c.separator << '"';
}

TEST(SizeText, TakesTheSeparatorOfTheCurrentLocale)
{
    // A program starts in the C locale, whose separator is a point; 256 / 1024 is 0.25 and rounds
    // up to 0.3.
    EXPECT_EQ(SizeText(256), "0.3KB");
    // Copied into a string, because a later setlocale call may overwrite the buffer this one
    // returns.
    const std::string previous = std::setlocale(LC_NUMERIC, nullptr);
    const char* commaLocale = nullptr;
    // The first installed locale wins. A failed setlocale returns null and changes nothing, so the
    // skip below has nothing to restore.
    for (const char* name : {"de_DE.UTF-8", "fr_FR.UTF-8", "ru_RU.UTF-8", "it_IT.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name) != nullptr) {
            commaLocale = name;
            break;
        }
    if (commaLocale == nullptr)
        GTEST_SKIP() << "no locale with a decimal comma is installed";
    const std::string text = SizeText(1048576);
    // The locale belongs to the whole process, so it is put back before the comparison and later
    // tests see the point again.
    std::setlocale(LC_NUMERIC, previous.c_str());
    EXPECT_EQ(text, "1024,0KB") << commaLocale;
}

enum class TKind { Folder, File, Neither };

TEST(PathIsFolder, SortsFoldersFilesAndNothing)
{
    TTempDir dir;
    ASSERT_TRUE(std::filesystem::create_directory(dir.File("folder")));
    WriteBytes(dir.File("file"), "x");
    // If either link cannot be made, both link rows are left out below.
    const bool links = MakeLink("folder", dir.File("to-folder")) && MakeLink("missing", dir.File("dangling"));
    const struct {
        std::string path;
        TKind kind;
        // clang-format off
    } cases[] = {
        {dir.File("folder"), TKind::Folder},   {dir.File("folder") + "/", TKind::Folder},
        {dir.File("to-folder"), TKind::Folder}, {dir.File("file"), TKind::File},
        {"", TKind::Neither},                  {dir.File("missing"), TKind::Neither},
        {dir.File("dangling"), TKind::Neither}, {dir.File("file") + "/", TKind::Neither},
        // Only the part before the NUL exists; the path as a whole names nothing.
        {dir.File("folder") + std::string(1, '\0') + "x", TKind::Neither},
        {dir.File("file") + std::string(1, '\0'), TKind::Neither},
    };
    // clang-format on
    for (const auto& c : cases) {
        if (!links && (c.path == dir.File("to-folder") || c.path == dir.File("dangling")))
            continue; // this system makes no links here
        // A path that names nothing is reported by an exception, so a result of false means an
        // existing file. An exception of another type passes the catch and fails the test.
        if (c.kind == TKind::Neither) {
            try {
                PathIsFolder(c.path);
                ADD_FAILURE() << '"' << c.path << "\" did not throw";
            } catch (const Exception& e) {
                EXPECT_EQ(e.Message(), "is not path");
            }
        } else {
            EXPECT_EQ(PathIsFolder(c.path), c.kind == TKind::Folder) << c.path;
        }
    }
}

struct TOpenRequest {
    std::string target;
    std::string workDir;
};

// Records every request instead of starting a program, for the life of the object.
class TRecordingOpener {
public:
    explicit TRecordingOpener(bool answer)
        : m_opener([this, answer](const std::string& target, const std::string& workDir) {
              requests.push_back({target, workDir});
              return answer;
          })
    {
    }
    // The lambda in m_opener holds a pointer to this object, so a copy would go on recording into
    // the list of the original.
    TRecordingOpener(const TRecordingOpener&) = delete;
    TRecordingOpener& operator=(const TRecordingOpener&) = delete;

    std::vector<TOpenRequest> requests;

private:
    // Declared after requests, so it is built last and destroyed first, and the list exists for as
    // long as the lambda can write to it.
    TShellOpenerScope m_opener;
};

TEST(ShellOpen, HandsTheTargetToTheOpenerInTheExecutablesFolder)
{
    const std::string exeFolder = ExtractFilePath(ExecutablePath());
    ASSERT_FALSE(exeFolder.empty());
    for (bool answer : {true, false}) {
        // A new recorder for each answer starts with an empty list, so the count of 2 covers just
        // the two calls made here.
        TRecordingOpener opener(answer);
        EXPECT_EQ(ShellOpen("https://example.org/a b"), answer);
        EXPECT_EQ(ShellOpen(exeFolder), answer);
        ASSERT_EQ(opener.requests.size(), 2u);
        EXPECT_EQ(opener.requests[0].target, "https://example.org/a b");
        EXPECT_EQ(opener.requests[0].workDir, exeFolder);
        EXPECT_EQ(opener.requests[1].target, exeFolder);
        EXPECT_EQ(opener.requests[1].workDir, exeFolder);
    }
}

TEST(ShellOpen, TargetsReachTheOpenerAsNoOptionAndNeverCutAtANul)
{
    const std::string exeFolder = ExtractFilePath(ExecutablePath());
    using namespace std::string_literals;
    const struct {
        std::string target;
        std::optional<std::string> reaches; // nothing: refused without asking the opener
    } cases[] = {
        {"https://example.org/a b", "https://example.org/a b"},
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"file:///tmp/-x", "file:///tmp/-x"},
        {exeFolder, exeFolder},
        {"relative/file", "relative/file"},
        {"-v", exeFolder + "-v"},
        {"--version", exeFolder + "--version"},
        {"--manual", exeFolder + "--manual"},
        {"-", exeFolder + "-"},
        {"", std::nullopt},
        {exeFolder + "\0--version"s, std::nullopt},
        {"https://example.org/\0evil"s, std::nullopt},
    };
    for (const auto& c : cases) {
        TRecordingOpener opener(true);
        EXPECT_EQ(ShellOpen(c.target), c.reaches.has_value()) << c.target;
        // The opener would have answered true, so an empty list together with a result of false
        // shows that ShellOpen refused by itself.
        if (!c.reaches) {
            EXPECT_TRUE(opener.requests.empty()) << c.target;
            continue;
        }
        ASSERT_EQ(opener.requests.size(), 1u);
        EXPECT_EQ(opener.requests[0].target, *c.reaches);
        EXPECT_EQ(opener.requests[0].workDir, exeFolder);
    }
}

constexpr const char* SampleMemInfo = "MemTotal:       16318056 kB\n"
                                      "MemFree:         1162436 kB\n"
                                      "MemAvailable:    9876544 kB\n"
                                      "Buffers:          460112 kB\n"
                                      "SwapCached:        12344 kB\n"
                                      "SwapTotal:      33554432 kB\n"
                                      "SwapFree:       33000000 kB\n"
                                      "HugePages_Total:       0\n";

TEST(MemoryStatus, ReadsTheFourFiguresInBytes)
{
    // Available memory comes from MemAvailable and not from MemFree, and the page file figures
    // come from the swap lines. Each is multiplied by 1024, so 16318056 kB becomes 16709689344
    // bytes.
    const TMemoryStatus status = TMemoryStatus::Parse(SampleMemInfo);
    EXPECT_EQ(status.TotalPhys, 16318056ULL * 1024);
    EXPECT_EQ(status.AvailPhys, 9876544ULL * 1024);
    EXPECT_EQ(status.TotalPageFile, 33554432ULL * 1024);
    EXPECT_EQ(status.AvailPageFile, 33000000ULL * 1024);
}

TEST(MemoryStatus, GivesZeroForMissingOrGarbledFigures)
{
    // A figure counts when the exact name and its colon are followed by an unsigned whole number
    // and kB, with nothing but whitespace after that. So 12 kB gives 12 * 1024 = 12288, also with
    // a tab or a CRLF. Twenty nines do not fit in 64 bits and give 0.
    const struct {
        const char* text;
        uint64_t totalPhys;
    } cases[] = {
        {"MemTotal: 12 kB", 12288},
        {"MemTotal:\t12 kB\r\n", 12288},
        {"", 0},
        {"\x01\xff garbage\n:::\n", 0},
        {"MemTotal 12 kB", 0},
        {"MemTotal: 12", 0},
        {"MemTotal: 12 MB", 0},
        {"MemTotal: 12 kB extra", 0},
        {"MemTotal: -12 kB", 0},
        {"MemTotal: kB", 0},
        {"MemTotal: 1.5 kB", 0},
        {"MemTotal: 99999999999999999999 kB", 0},
        {"MemTotal: 18014398509481984 kB", 0}, // 2^54 kB is 2^64 bytes
        {"memtotal: 12 kB", 0},
    };
    for (const auto& c : cases) {
        const TMemoryStatus status = TMemoryStatus::Parse(c.text);
        EXPECT_EQ(status.TotalPhys, c.totalPhys) << '"' << c.text << '"';
        EXPECT_EQ(status.AvailPhys, 0u);
        EXPECT_EQ(status.AvailPageFile, 0u);
        EXPECT_EQ(status.TotalPageFile, 0u);
    }
}

TEST(MemoryStatus, ReadsTheMachineOrTheInstalledProvider)
{
    const TMemoryStatus machine = TMemoryStatus::Read();
    EXPECT_GT(machine.TotalPhys, 0u);
    EXPECT_LE(machine.AvailPhys, machine.TotalPhys);

    const TMemoryStatus fake{1, 2, 3, 4};
    {
        // The block bounds the provider's life: Read returns the fake inside it, and the check
        // after the block runs without it.
        const TMemoryStatusScope provider([fake] { return fake; });
        EXPECT_EQ(TMemoryStatus::Read(), fake);
    }
    EXPECT_GT(TMemoryStatus::Read().TotalPhys, 0u);
}

} // namespace
