/*
 * Checks how text turns into a number and back, and how a path is cut into folder, name and
 * extension. A table of texts runs through StrToIntDef, and IntToStr is compared with literals and
 * then read back through StrToIntDef.
 */
#include "SysUtils.h"

#include <gtest/gtest.h>

namespace {

// No row's text reads as 77, so getting it back means the text was refused.
constexpr int32_t Default = 77;

struct TNumberCase {
    const char* text;
    // Hex is taken as a 32-bit pattern: $FFFFFFFF gives -1, and a minus before it gives 1. Decimal
    // 2147483648 is out of range and gives Default.
    int32_t expected;
};

// Value texts as a settings file may hold them; Default marks text that is not a number.
// clang-format off
constexpr TNumberCase NumberCases[] = {
    {"346", 346},           {"-20", -20},           {"+20", 20},
    {"  42", 42},           {"007", 7},             {"0", 0},
    {"2147483647", 2147483647}, {"-2147483648", INT32_MIN},
    {"2147483648", Default}, {"-2147483649", Default}, {"99999999999999999999", Default},
    {"0x1F4", 500},         {"0X1f4", 500},         {"$1F4", 500},
    {"x1F4", 500},          {"X1f4", 500},          {"-$10", -16},
    {"$FFFFFFFF", -1},      {"$80000000", INT32_MIN}, {"-$FFFFFFFF", 1},
    {"$000000001", 1},      {"$100000000", Default}, {"$", Default},
    {"0x", Default},        {"$G", Default},        {"346px", Default},
    {"3.5", Default},       {"", Default},          {" ", Default},
    {"12 ", Default},       {"- 5", Default},       {"+-5", Default},
    {"\t5", Default},       {"0x-5", Default},      {"1e3", Default},
};
// clang-format on

TEST(StrToIntDef, ReadsEveryFormOfValueText)
{
    for (const TNumberCase& c : NumberCases)
        EXPECT_EQ(StrToIntDef(c.text, Default), c.expected) << '"' << c.text << '"';
}

TEST(IntToStr, WritesPlainDecimal)
{
    EXPECT_EQ(IntToStr(0), "0");
    EXPECT_EQ(IntToStr(346), "346");
    EXPECT_EQ(IntToStr(-198), "-198");
    EXPECT_EQ(IntToStr(INT32_MIN), "-2147483648");
    for (int32_t v : {0, 1, -1, 500, INT32_MAX, INT32_MIN})
        EXPECT_EQ(StrToIntDef(IntToStr(v), Default), v);
}

TEST(PathRoutines, SplitAtTheLastSlashAndDot)
{
    EXPECT_EQ(ChangeFileExt("/apps/notes", ".ini"), "/apps/notes.ini");
    EXPECT_EQ(ChangeFileExt("/apps/notes.bin", ".dat"), "/apps/notes.dat");
    EXPECT_EQ(ChangeFileExt("/apps/my.memo.bin", ".dat"), "/apps/my.memo.dat");
    // The last dot stands before the last slash, so it belongs to the folder and the extension is
    // appended.
    EXPECT_EQ(ChangeFileExt("/a.b/notes", ".ini"), "/a.b/notes.ini");
    EXPECT_EQ(ExtractFilePath("/apps/notes"), "/apps/");
    EXPECT_EQ(ExtractFilePath("notes"), "");
    EXPECT_EQ(ExtractFileName("/apps/my.memo"), "my.memo");
}

} // namespace
