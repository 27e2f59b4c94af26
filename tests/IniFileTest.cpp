/*
 * Runs TIniFile on real files in a temporary folder and compares the bytes it leaves and the
 * values it reads back. A write goes to the file at once, unless BeginUpdate came before it: then
 * it is held, already visible to reads, until UpdateFile puts all held values into the file in one
 * replace. TCountingCalls counts the renames and flushes made while it lives, which is how the
 * tests tell one replace from several or from none.
 */
#include "Exception.h"
#include "TIniFile.h"
#include "TestSupport.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <optional>
#include <utility>

namespace {

using TKeys = std::vector<std::pair<std::string, int>>;
// The order matters: a new file gets its lines in the order of the writes.
const TKeys Bounds = {{"Top", 346}, {"Left", 198}, {"Width", 251}, {"Height", 300}};

void WriteKeys(TIniFile& ini, const TKeys& keys)
{
    for (const auto& [key, value] : keys)
        ini.WriteInteger("TMainForm", key, value);
}

class IniFileTest : public ::testing::Test {
protected:
    TTempDir dir;
    std::string name = dir.File("pagememo.ini");
};

TEST_F(IniFileTest, NewFileHoldsTheKeysInWritingOrder)
{
    TIniFile ini(name);
    ini.WriteInteger("TMainForm", "Top", 346);
    ini.WriteInteger("TMainForm", "Left", 198);
    ini.WriteInteger("TMainForm", "Width", 251);
    ini.WriteInteger("TMainForm", "Height", 300);
    EXPECT_EQ(ReadBytes(name), "[TMainForm]\r\nTop=346\r\nLeft=198\r\nWidth=251\r\nHeight=300\r\n");
    // Section and key names are found whatever their case.
    EXPECT_EQ(ini.ReadInteger("tmainform", "HEIGHT", 0), 300);
}

TEST_F(IniFileTest, ForeignSectionsKeysAndCommentsSurviveAWrite)
{
    WriteBytes(name, "; mine\n[Other]\nx = 1\n\n[TMAINFORM]\ntop=5\nColour=red\n\n[Last]\ny=2\n");
    TIniFile ini(name);
    // An existing key keeps its place and its own spelling, so "top=5" becomes "top=10". A new key
    // goes after the last line of its section, before the blank line that parts it from the next,
    // and a new section goes to the end. Line ends all become CR LF, while the spaces in "x = 1"
    // stay.
    ini.WriteInteger("TMainForm", "Top", 10);
    ini.WriteInteger("TMainForm", "Width", 300);
    ini.WriteInteger("New", "K", -1);
    EXPECT_EQ(ReadBytes(name), "; mine\r\n[Other]\r\nx = 1\r\n\r\n[TMAINFORM]\r\ntop=10\r\nColour=red\r\n"
                               "Width=300\r\n\r\n[Last]\r\ny=2\r\n[New]\r\nK=-1\r\n");
    EXPECT_EQ(ini.ReadString("other", "X", "?"), "1");
}

TEST_F(IniFileTest, ReadsByThePrivateProfileRules)
{
    WriteBytes(name,
               "[A]\r\n  Key  =  \"quoted\"  \r\nKey=second\r\n;Gone=1\r\nnoequals\r\n[A]\r\nLater=1\r\n"
               "[B]\r\nNum=0x1F4\r\nBad=346px\r\nEmpty=\r\n");
    TIniFile ini(name);
    // Spaces around key and value and the quotes are dropped, and of two equal keys the first one
    // counts.
    EXPECT_EQ(ini.ReadString("a", "key", "?"), "quoted");
    EXPECT_EQ(ini.ReadString("A", "Gone", "?"), "?");
    EXPECT_EQ(ini.ReadString("A", "Later", "?"), "?"); // only the first [A] counts
    // Hexadecimal is read, so 0x1F4 gives 500. A value that is not a number as a whole, such as
    // 346px, gives the default and not 346.
    EXPECT_EQ(ini.ReadInteger("B", "Num", 1), 500);
    EXPECT_EQ(ini.ReadInteger("B", "Bad", 1), 1);
    EXPECT_EQ(ini.ReadInteger("B", "Empty", 1), 1);
    EXPECT_EQ(ini.ReadInteger("C", "Num", 1), 1);
    EXPECT_EQ(TIniFile(dir.File("missing.ini")).ReadInteger("B", "Num", 9), 9);
}

TEST_F(IniFileTest, GarbledFileReadsAsDefaultsAndIsKeptOnWrite)
{
    // The length is given because the first byte is a null, which would otherwise make the string
    // empty.
    const std::string garbage("\0\xff[[=\x01\r\r\n]]\0=", 14);
    WriteBytes(name, garbage);
    TIniFile ini(name);
    EXPECT_EQ(ini.ReadInteger("TMainForm", "Top", 3), 3);
    ini.WriteInteger("TMainForm", "Top", 4);
    EXPECT_EQ(ini.ReadInteger("TMainForm", "Top", 3), 4);
    EXPECT_NE(ReadBytes(name).find(std::string("\xff[[", 3)), std::string::npos);
}

// The held writes leave exactly the bytes that one replace per key leaves, in one replace.
TEST_F(IniFileTest, HeldWritesLeaveTheBytesOfSingleWritesInOneReplace)
{
    // No value means that there is no file at all, which is a different start from the empty file
    // at the end of the list.
    const std::optional<std::string> starts[] = {
        std::nullopt,
        "; mine\n[Other]\nx = 1\n\n[TMAINFORM]\ntop=5\nColour=red\n\n[Last]\ny=2\n",
        "[tmainform]\r\nheight = 1\r\nLEFT=\"2\"\r\n[TMainForm]\r\nTop=3\r\n",
        std::string("\0\xff[[=\x01\r\r\n]]\0=", 14),
        "",
    };
    for (const std::optional<std::string>& start : starts) {
        const std::string single = dir.File("single.ini");
        const std::string held = dir.File("held.ini");
        for (const std::string& file : {single, held}) {
            ::unlink(file.c_str());
            if (start)
                WriteBytes(file, *start);
        }
        TIniFile singleIni(single);
        WriteKeys(singleIni, Bounds);
        TIniFile heldIni(held);
        // Made only after the single writes, so that it counts nothing but the held ones.
        TCountingCalls calls;
        heldIni.BeginUpdate();
        WriteKeys(heldIni, Bounds);
        EXPECT_EQ(heldIni.ReadInteger("TMainForm", "Width", 0), 251);
        EXPECT_EQ(calls.renames, 0) << "held writes touch no file";
        heldIni.UpdateFile();
        EXPECT_EQ(ReadBytes(held), ReadBytes(single)) << start.value_or("(no file)");
        EXPECT_EQ(calls.renames, 1);
        EXPECT_EQ(calls.fsyncs, FlushesPerReplace());
    }
}

// A settings file that already holds the values is not replaced, held or not.
TEST_F(IniFileTest, AFileThatWouldNotChangeIsNotWritten)
{
    TIniFile ini(name);
    WriteKeys(ini, Bounds);
    const std::string before = ReadBytes(name);
    struct stat old {};
    ::stat(name.c_str(), &old);
    TCountingCalls calls;
    ini.BeginUpdate();
    WriteKeys(ini, Bounds);
    ini.UpdateFile();
    WriteKeys(ini, Bounds);
    EXPECT_EQ(calls.renames, 0);
    EXPECT_EQ(calls.fsyncs, 0);
    struct stat now {};
    ::stat(name.c_str(), &now);
    // A replace by rename would bring in a new file with another inode number, even if the bytes
    // were the same.
    EXPECT_EQ(now.st_ino, old.st_ino);
    EXPECT_EQ(ReadBytes(name), before);
    ini.BeginUpdate();
    WriteKeys(ini, {{"Top", 347}});
    ini.UpdateFile();
    // The count runs on from above, so this one rename belongs to the changed Top alone.
    EXPECT_EQ(calls.renames, 1);
    EXPECT_EQ(ini.ReadInteger("TMainForm", "Top", 0), 347);
}

TEST_F(IniFileTest, WriteIntoReadOnlyFileRaisesAndKeepsIt)
{
    WriteBytes(name, "[TMainForm]\r\nTop=1\r\n");
    ::chmod(name.c_str(), 0444);
    TIniFile ini(name);
    // The folder is still writable, so a rename by itself could replace the file in spite of its
    // 0444 mode; the write has to respect that mode and raise.
    EXPECT_THROW(ini.WriteInteger("TMainForm", "Top", 2), EFCreateError);
    EXPECT_EQ(ReadBytes(name), "[TMainForm]\r\nTop=1\r\n");
    ini.BeginUpdate();
    ini.WriteInteger("TMainForm", "Top", 2);
    // The held write raises nothing, as it touches no file; the error comes out here.
    EXPECT_THROW(ini.UpdateFile(), EFCreateError);
    EXPECT_EQ(ReadBytes(name), "[TMainForm]\r\nTop=1\r\n");
    EXPECT_EQ(ini.ReadInteger("TMainForm", "Top", 0), 1); // nothing stays held after a failure
}

} // namespace
