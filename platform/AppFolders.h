#pragma once

#include <string>
#include <vector>

// The system's own part of AppFiles.h. AppFiles.cpp chooses between the executable's folder
// and the user's and names the files; the folders themselves are each system's own, in
// posix/AppFiles.cpp and in win32/AppFiles.cpp.

/// The program's name, as its own folders and its files are called where the executable's
/// name cannot be had.
constexpr const char* ProgramFolderName = "pagememo";

/// True when files can be made in `folder`.
bool FolderWritable(const std::string& folder);

/// The folder of the user's own for the program's file with `extension`, where the files do
/// not live beside the executable, with its trailing delimiter: made when missing, as the
/// first durable write of the file into it needs.
std::string UserFolderFor(const std::string& extension);

/// The folders that a rescue of the pages may go to, best first, each with its trailing
/// delimiter; the program's own among them are made when missing.
std::vector<std::string> RescueFolders();
