#include "TEncoding.h"
#include "iPageFile.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

std::string Decoded(const TEncoding& encoding, std::string_view bytes)
{
    std::string text;
    encoding.Decode(bytes, text);
    return text;
}

struct TCp932Case {
    const char* name;
    std::string bytes; // as a page file from Windows holds them
    std::string text;  // the characters
    std::string typed; // what the characters give when written; empty: the same bytes
};

// Code page 932 both ways. A sign with two forms reads from either and is written in the form
// Windows writes: JIS X 0208 first, then the NEC row 13, then the IBM extensions.
const TCp932Case Cp932Cases[] = {
    {"second byte 0x5C", "\x95\x5C\x83\x5C", "表ソ", ""},
    {"ASCII and the backslash", "a\\b~\r\n", "a\\b~\r\n", ""},
    {"half-width katakana", "\xB1\xB2\xB3\xDE\xDF", "ｱｲｳﾞﾟ", ""},
    {"NEC row 13", "\x87\x40\x87\x8A", "①㈱", ""},
    {"IBM extension", "\xFA\x40", "ⅰ", ""},
    {"user-defined area", "\xF0\x40\xF9\xFC", "\xEE\x80\x80\xEE\x9D\x97", ""}, // U+E000, U+E757
    {"JIS X 0208 kana and kanji", "\x82\xA0\x93\xFA\x96\x7B\x8C\xEA", "あ日本語", ""},
    {"NEC form of a JIS sign", "\x87\x9A", "∵", "\x81\xE6"},
    {"IBM form of a JIS sign", "\xFA\x5B", "∵", "\x81\xE6"},
    {"IBM form of a NEC sign", "\xFA\x4A", "Ⅰ", "\x87\x54"},
    {"NEC-selected form of an IBM sign", "\xEE\xEF", "ⅰ", "\xFA\x40"},
    {"NEC-selected kanji", "\xED\x40", "纊", "\xFA\x5C"},
    {"full-width not sign", "\xEE\xF9", "￢", "\x81\xCA"},
};

TEST(Encoding, Cp932ReadsAndWritesEveryKindOfCharacter)
{
    const TEncoding& cp932 = Cp932Encoding();
    for (const TCp932Case& c : Cp932Cases) {
        EXPECT_EQ(Decoded(cp932, c.bytes), c.text) << c.name;
        std::string bytes;
        EXPECT_TRUE(cp932.Encode(c.text, bytes)) << c.name;
        EXPECT_EQ(bytes, c.typed.empty() ? c.bytes : c.typed) << c.name;
        const auto check = cp932.NewCheck();
        check->Feed(c.bytes);
        EXPECT_TRUE(check->Valid()) << c.name;
    }
}

TEST(Encoding, Cp932HoldsNoCharacterOutsideItsTable)
{
    // Korean, an emoji, a character Windows would write as a look-alike (the yen sign as a
    // backslash, the wave dash as the full-width tilde), and a byte that stands for itself.
    for (const std::string_view text : {"한", "😀", "¥", "〜", "a\xFF"}) {
        std::string bytes;
        EXPECT_FALSE(Cp932Encoding().Encode(text, bytes)) << text;
    }
}

TEST(Encoding, Cp932CheckFailsOnEverySequenceItDoesNotHold)
{
    const std::string_view invalid[] = {
        "\x81",     // a lead byte at the end
        "\x82\r\n", // a lead byte at the end of a line
        "\x80",     // single bytes that stand for nothing
        "\xA0",
        "\xFD",
        "\xFF",
        "\x85\x40", // a lead byte whose row is empty
        "\xEB\x40",
        "\x81\x30",        // a second byte below the pairs' range
        "abc\x82\xA0\x82", // cut inside the last pair
    };
    for (const std::string_view bytes : invalid) {
        const auto check = Cp932Encoding().NewCheck();
        check->Feed(bytes);
        EXPECT_FALSE(check->Valid()) << testing::PrintToString(std::string(bytes));
    }
}

TEST(Encoding, ChecksGiveTheSameAnswerWhereverAPieceEnds)
{
    const std::string_view texts[] = {"\x95\x5C\x83\x5C\r\n\x87\x40", "\x81\r", "あ日本語😀", "\xE3\x81",
                                      "a\xC3"};
    for (const TEncoding* encoding : {&Utf8Encoding(), &Cp932Encoding()}) {
        for (const std::string_view text : texts) {
            const auto whole = encoding->NewCheck();
            whole->Feed(text);
            for (size_t cut = 0; cut <= text.size(); ++cut) {
                const auto pieces = encoding->NewCheck();
                pieces->Feed(text.substr(0, cut));
                pieces->Feed(text.substr(cut));
                EXPECT_EQ(pieces->Valid(), whole->Valid()) << encoding->Name() << " " << cut;
            }
        }
    }
}

struct TGuessCase {
    const char* name;
    std::string file;
    std::string_view encoding;
};

// One encoding per file, from the whole text up to its first NUL.
const TGuessCase GuessCases[] = {
    {"empty", "", "UTF-8"},
    {"ASCII", "abc\r\n\x01\r\n", "UTF-8"},
    {"UTF-8", "表ソ\r\n\x01\r\n", "UTF-8"},
    {"valid in both: UTF-8 wins", "\xC3\xA9\r\n\x01\r\n", "UTF-8"},
    {"code page 932", "\x95\x5C\r\n\x01\r\n\x87\x40\r\n\x01\r\n", "CP932"},
    {"code page 932 after a page valid in both", "\xC3\xA9\r\n\x01\r\n\x95\x5C\r\n\x01\r\n", "CP932"},
    {"invalid in both", "\x95\x5C\r\n\x01\r\n\xFF\r\n\x01\r\n", "UTF-8"},
    {"a lead byte at the end of a line", "\x95\x5C\x82\r\n\x01\r\n", "UTF-8"},
    {"what follows a NUL does not count", std::string("\x95\x5C\r\n\0\xFF", 6), "CP932"},
};

TEST(Encoding, APageFileIsUtf8UnlessOnlyTheLegacyCodePageReadsIt)
{
    for (const TGuessCase& c : GuessCases) {
        TEncodingGuess guess;
        guess.Feed(c.file);
        guess.Finish();
        EXPECT_EQ(guess.Encoding().Name(), c.encoding) << c.name;
    }
}

} // namespace
