#pragma once

#include <string>
#include <vector>

// Where the program keeps its two files. Beside the executable whenever its folder can be
// written or a page file is there already: a portable copy in any folder runs with files of
// its own, and a copy whose folder has become read-only still shows the notes beside it. An
// installed copy's folder (such as /usr/bin) holds no page file and cannot be written by its
// user, so there the pages go to
// $XDG_DATA_HOME/pagememo/ and the settings to $XDG_CONFIG_HOME/pagememo/ (by default
// ~/.local/share and ~/.config); so they do, under the program's name, where the executable's
// own path cannot be had. The choice is made once, at the first call, and holds for both
// files.
//
// On Windows the other place is %LOCALAPPDATA%\pagememo\ for both files, and a rescue goes to
// %LOCALAPPDATA%\pagememo, the profile folder (%USERPROFILE%) or the temporary folder.

/// The full path of the program's file with `extension` (".dat" or ".ini").
std::string AppFileName(const std::string& extension);

/// Makes AppFileName answer for `basePath` in place of the executable's path, beside it
/// (tests); an empty text returns to the rule above. Returns the base it replaces.
std::string SetAppFileBase(std::string basePath);

/// Where the pages go when they cannot be written to the page file `fileName`, best place
/// first: the XDG state folder, then the XDG data folder (each in a "pagememo" folder of its
/// own, made private when missing), then the home folder, then the temporary folder
/// ($TMPDIR), then /tmp. Each is
/// a full file name that carries the page file's name and the date and time, so a rescue
/// never replaces an older one.
std::vector<std::string> RescueFileNames(const std::string& fileName);
