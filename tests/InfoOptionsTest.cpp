/*
 * Checks what AnswerInfoOption makes of a command line. It takes argc, argv and a function that
 * writes text, and gives an exit status, or none when the command line is not an option. A table
 * of command lines runs with a writer that gathers the text in a string, and one more call has a
 * writer that fails.
 */
#include "InfoOptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct TCase {
    const char* name;
    std::vector<const char*> argv;
    std::optional<int> status;
    const char* begins; // what the output begins with; "" for nothing at all
};

// Only the one argument is an option; every other command line is a start with paths.
const TCase Cases[] = {
    {"help", {"pagememo", "--help"}, 0, "usage: pagememo [path...]\n"},
    {"version", {"pagememo", "--version"}, 0, "pagememo " PAGEMEMO_TEST_VERSION "\n"},
    {"no argument", {"pagememo"}, std::nullopt, ""},
    {"a path", {"pagememo", "notes.txt"}, std::nullopt, ""},
    {"help beside a path", {"pagememo", "--help", "notes.txt"}, std::nullopt, ""},
    {"version after a path", {"pagememo", "notes.txt", "--version"}, std::nullopt, ""},
    {"short help", {"pagememo", "-h"}, std::nullopt, ""},
    {"help with a value", {"pagememo", "--help=all"}, std::nullopt, ""},
    {"upper case", {"pagememo", "--HELP"}, std::nullopt, ""},
    {"empty argument", {"pagememo", ""}, std::nullopt, ""},
};

TEST(InfoOptions, OnlyTheWholeCommandLineIsAnOption)
{
    for (const TCase& c : Cases) {
        std::vector<const char*> argv = c.argv;
        // The null ends the array as in main but is not counted: for --help, argc is 2 and argv[2]
        // is null.
        argv.push_back(nullptr);
        std::string out;
        const auto write = [&out](std::string_view text) {
            out += text;
            return true;
        };
        EXPECT_EQ(AnswerInfoOption(static_cast<int>(c.argv.size()), argv.data(), write), c.status) << c.name;
        EXPECT_TRUE(out.starts_with(c.begins)) << c.name << ": " << out;
        // Every string begins with "", so the check above proves nothing for these cases; the
        // output has to be compared whole.
        if (!c.status) {
            EXPECT_EQ(out, "") << c.name;
        }
    }
}

TEST(InfoOptions, AnOutputThatCannotBeWrittenIsAFailure)
{
    const char* argv[] = {"pagememo", "--version", nullptr};
    EXPECT_EQ(AnswerInfoOption(2, argv, [](std::string_view) { return false; }), 1);
}

} // namespace
