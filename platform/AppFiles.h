#pragma once

#include <string>

/// The path of the program's own file with `extension` (".dat", ".ini"): the executable's
/// path with its extension replaced, so a copy in any folder has files of its own.
std::string AppFileName(const std::string& extension);

/// Makes AppFileName answer for `basePath` in place of the executable's path (tests); an
/// empty text restores the executable's path.
void SetAppFileBase(const std::string& basePath);
