#include "InfoOptions.h"

#include <cstdio>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view HelpOption = "--help";
constexpr std::string_view VersionOption = "--version";
constexpr const char* Usage = "usage: pagememo [path...]\n"
                              "       pagememo --help | --version\n"
                              "\n"
                              "A small memo pad whose text is split into pages. Ctrl+N and Ctrl+P flip\n"
                              "them, Ctrl+F finds a word, Esc closes the window; the pages and the\n"
                              "window's place are written back at the exit. Only one copy runs at a\n"
                              "time: a second start brings its window forward. See pagememo(1).\n";

} // namespace

std::optional<int> AnswerInfoOption(int argc, const char* const* argv, const TInfoWriter& write)
{
    // Only as the whole command line: with anything beside it, "--help" is a path like any
    // other argument, as the desktop hands over a dropped file of that name.
    if (argc != 2 || !argv[1])
        return std::nullopt;
    const std::string_view argument = argv[1];
    std::string answer;
    if (argument == HelpOption)
        answer = Usage;
    else if (argument == VersionOption)
        answer = std::string("pagememo ") + PAGEMEMO_VERSION + "\n";
    else
        return std::nullopt;
    return write(answer) ? 0 : 1;
}

bool WriteToStandardOutput(std::string_view text)
{
    const bool written = std::fwrite(text.data(), 1, text.size(), stdout) == text.size();
    return std::fflush(stdout) == 0 && written;
}
