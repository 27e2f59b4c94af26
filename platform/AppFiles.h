#pragma once

#include <string>

// Where the program keeps its two files. Beside the executable whenever its folder can be
// written: a portable copy in any folder runs with files of its own. An installed copy's
// folder (such as /usr/bin) cannot be written by its user, so there the pages go to
// $XDG_DATA_HOME/pagememo/ and the settings to $XDG_CONFIG_HOME/pagememo/ (by default
// ~/.local/share and ~/.config). The choice is made once, at the first call, and holds for
// both files.

/// The full path of the program's file with `extension` (".dat" or ".ini").
std::string AppFileName(const std::string& extension);

/// Makes AppFileName answer for `basePath` in place of the executable's path, beside it
/// (tests); an empty text returns to the rule above.
void SetAppFileBase(const std::string& basePath);
