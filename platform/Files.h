#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

/// Which file a name stood for at one moment: the same file, untouched since, has the same
/// identity; a file renamed over it or written into meanwhile has another.
struct TFileIdentity {
    uint64_t Device = 0;
    uint64_t File = 0; // the file's number on its device
    int64_t Size = 0;
    int64_t ModifiedNs = 0; // the time of its last change of content, in nanoseconds
    friend bool operator==(const TFileIdentity&, const TFileIdentity&) = default;
};

/// The identity of the regular file at `fileName` (links followed); nothing when there is
/// none.
std::optional<TFileIdentity> FileIdentity(const std::string& fileName);

/// True when `path` is a symbolic link (whatever it leads to, or nothing).
bool IsLink(const std::string& path);

/// The file that reading or replacing `fileName` reaches: where `fileName` is a link (or a
/// chain of them), the full path of the file it leads to with every link on the way resolved,
/// also where that file does not exist yet but its folder does; otherwise `fileName` itself.
std::string ResolvedFileName(const std::string& fileName);

/// The whole content of the file at `fileName`, or nothing when no file is there (a folder
/// counts as none). Throws EFOpenError when the file exists but cannot be opened or is no
/// regular file (a FIFO, a device, a link to one: never opened, so never waited for), and
/// EReadError when reading fails part way.
std::optional<std::string> ReadWholeFile(const std::string& fileName);

/// The size of the pieces that ReadFileChunks reads; the last one may be shorter.
constexpr size_t ReadChunkSize = 1 << 20;

/// Hands the file's content to `onChunk` piece by piece (of ReadChunkSize bytes), in order,
/// and returns true; false when no file is there (a folder counts as none). Throws like
/// ReadWholeFile.
bool ReadFileChunks(const std::string& fileName, const std::function<void(std::string_view)>& onChunk);
/// The same; `identity` receives the identity of the file as it was opened (none when there is
/// no file).
bool ReadFileChunks(const std::string& fileName, std::optional<TFileIdentity>& identity,
                    const std::function<void(std::string_view)>& onChunk);

/// Replaces the file at `fileName` with `data` durably: the bytes go to a temporary file in
/// the same folder, are flushed to disk and renamed over the old file, and the folder is
/// flushed. A link is followed and its target replaced. The old file's mode is kept, and its
/// owner and group where the writer may set them; the bytes are never readable by others
/// before the file is in place. Throws
/// EFCreateError when the file is read-only, is no regular file (a FIFO, a device, a link to
/// one: left as it is) or cannot be created there and EWriteError when
/// writing, flushing or renaming fails; in both cases the old file stays byte for byte and
/// no temporary file is left. Returns the identity of the file now in place.
TFileIdentity ReplaceFileDurably(const std::string& fileName, const std::string& data);

/// The same, for a file made of `pieces` one after another, written without first joining
/// them in memory.
TFileIdentity ReplaceFileDurably(const std::string& fileName, const std::vector<std::string_view>& pieces);

/// Writes `pieces` durably to a new file at `fileName`, readable by its owner alone: through a
/// temporary file beside it, flushed, and renamed into place only where nothing is there, so
/// nothing is ever replaced, and a link planted at the name is never followed. Throws
/// ENameTaken when something is there already, EFCreateError when the file cannot be created
/// and EWriteError when writing, flushing or renaming fails; no temporary file is left.
void WriteNewFileDurably(const std::string& fileName, const std::vector<std::string_view>& pieces);

/// Removes the temporary files that replaces of `fileName` left behind when the process was
/// killed in the middle (this user's own regular files, by their exact name pattern).
void RemoveStaleTemporaries(const std::string& fileName);

/// The same for the replaces of every file in `folder`, a folder of the program's own; a
/// link in its place is not, and nothing it leads to is touched.
void RemoveStaleTemporariesIn(const std::string& folder);

/// The names of the regular files in `folder` (no links, no folders), sorted; none when the
/// folder cannot be read.
std::vector<std::string> FileNamesIn(const std::string& folder);

/// Makes the folder at `path`, readable by its owner alone, unless a folder is there
/// already: a real one, or a link of this user's own to a folder of this user's own (a user
/// who moved the folder elsewhere); true when one is there afterwards.
bool MakePrivateFolder(const std::string& path);

/// Removes the file at `path`; true when it went.
bool RemoveFile(const std::string& path);

/// The size in bytes of the file at `fileName` (links followed); 0 when there is none.
uint64_t FileSize(const std::string& fileName);
