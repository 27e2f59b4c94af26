#pragma once

#include <string>
#include <vector>

// The program's own command-line arguments, already split by the shell: what is left of argv
// once the application object has taken its own options (-platform and the like).

/// Takes arguments 1 to argc - 1 of `argv` as the program's arguments; the entry point calls
/// it once the application object exists.
void SetParams(int argc, char** argv);
/// Replaces the program's arguments with `params` (tests); returns the ones it replaces.
std::vector<std::string> SetParams(std::vector<std::string> params);

/// The number of arguments after the program's own path.
int ParamCount();
/// Argument `index`, counted from 1; empty beyond the last.
std::string ParamStr(int index);
