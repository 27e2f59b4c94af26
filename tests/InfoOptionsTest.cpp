#include "InfoOptions.h"

#include <gtest/gtest.h>

#include <sstream>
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
        argv.push_back(nullptr);
        std::ostringstream out;
        EXPECT_EQ(AnswerInfoOption(static_cast<int>(c.argv.size()), argv.data(), out), c.status) << c.name;
        EXPECT_TRUE(out.str().starts_with(c.begins)) << c.name << ": " << out.str();
        if (!c.status) {
            EXPECT_EQ(out.str(), "") << c.name;
        }
    }
}

TEST(InfoOptions, AnOutputThatCannotBeWrittenIsAFailure)
{
    const char* argv[] = {"pagememo", "--version", nullptr};
    std::ostringstream out;
    out.setstate(std::ios::badbit);
    EXPECT_EQ(AnswerInfoOption(2, argv, out), 1);
}

} // namespace
