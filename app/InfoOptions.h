#pragma once

#include <functional>
#include <optional>
#include <string_view>

/// Writes text out; false when it could not be written whole.
using TInfoWriter = std::function<bool(std::string_view text)>;

/// When the program's one and only argument is "--help" or "--version", writes the usage or
/// the version through `write` and gives the exit status; otherwise nothing, and the arguments
/// are the paths of an ordinary start.
std::optional<int> AnswerInfoOption(int argc, const char* const* argv, const TInfoWriter& write);

/// A writer to standard output, flushed. No C++ stream is set up for it: an ordinary start
/// pays nothing for the two options.
bool WriteToStandardOutput(std::string_view text);
