#pragma once

#include <optional>
#include <ostream>

/// When the program's one and only argument is "--help" or "--version", writes the usage or
/// the version to `out` and gives the exit status; otherwise nothing, and the arguments are
/// the paths of an ordinary start.
std::optional<int> AnswerInfoOption(int argc, const char* const* argv, std::ostream& out);
