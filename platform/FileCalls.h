#pragma once

#include "Files.h"
#include "TSysCalls.h"

#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The system's own part of the routines of Files.h. Files.cpp takes the steps that are the
// same on every system (the read in chunks, the temporary file that a durable write fills,
// flushes and renames into place); these are the calls beneath them that each system makes
// its own way, in posix/Files.cpp and in win32/Files.cpp.

/// The identity of an open file, as the system-call seam tells it.
TFileIdentity IdentityOf(const TFileStatus& status);

/// Opens `fileName` for reading when it is a regular file (links followed), without ever
/// waiting on what is no regular file (a FIFO, a device), and puts what the open file is in
/// `status`; -1 when it is none or cannot be opened.
int OpenRegularForReading(const std::string& fileName, TFileStatus& status);

/// The file a replace goes over, as it was before: what the new file takes over from it.
struct TReplacedFile {
    bool Exists = false;
    TFileMode Mode = 0; // with the set-id bits, where the system has them
    TUserId Owner = 0;
    TUserId Group = 0;
};

/// What is at `target` (links followed) before a replace of it; nothing when it may not be
/// replaced: it is no regular file, or one that is read-only or this process may not write.
std::optional<TReplacedFile> ReplaceableFile(const std::string& target);

/// Gives the filled temporary file `fd` what `old` had (its owner, group and mode, as far as
/// the system keeps them) or, where nothing was there, what a plain creation would; false
/// when that fails.
bool TakeOver(int fd, const TReplacedFile& old);

/// Renames the temporary file `from` over the file at `to`.
int RenameIntoPlace(const std::string& from, const std::string& to);
/// The same, only where nothing is at `to` (EEXIST otherwise).
int RenameIntoFreePlace(const std::string& from, const std::string& to);

/// Makes the renames in `folder` durable, where the system keeps folder entries apart from
/// the files; a folder that cannot be flushed is no failure, as the rename has happened.
void FlushFolder(const std::string& folder);

/// Removes the regular files in `folder` (with its trailing delimiter, or empty for the
/// current folder) whose names `isTemp` accepts: this user's own, where the system keeps
/// owners, and never a link.
void RemoveOwnTemporaries(const std::string& folder, const std::function<bool(std::string_view)>& isTemp);
