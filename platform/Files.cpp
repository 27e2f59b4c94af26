/*
 * Reads files chunk by chunk and writes them by way of a temporary file that is renamed into
 * place. Both writers keep one order: fill, Fsync, close, rename, then flush the folder, so the
 * name never leads to bytes that were not flushed first. A failed step turns `ok` false and skips
 * the later ones except the close; the temporary file is then unlinked before the exception
 * leaves.
 */
#include "Files.h"

#include "Exception.h"
#include "FileCalls.h"
#include "SysUtils.h"
#include "TSysCalls.h"
#include "TempFiles.h"

#include <cerrno>
#include <memory>

// The steps of the whole-file reads and durable writes that are the same on every system;
// the calls beneath them are each system's own (FileCalls.h).

TFileIdentity IdentityOf(const TFileStatus& status)
{
    return TFileIdentity{status.Device, status.Node, static_cast<int64_t>(status.Size), status.ModifiedNs};
}

bool ReadFileChunks(const std::string& fileName, const std::function<void(std::string_view)>& onChunk)
{
    std::optional<TFileIdentity> identity;
    return ReadFileChunks(fileName, identity, onChunk);
}

bool ReadFileChunks(const std::string& fileName, std::optional<TFileIdentity>& identity,
                    const std::function<void(std::string_view)>& onChunk)
{
    // Cleared first, so that a missing or unopenable file does not leave the caller with an
    // identity from an earlier call.
    identity.reset();
    if (!FileExists(fileName))
        return false;
    TFileStatus opened;
    TFileHandle file(OpenRegularForReading(fileName, opened));
    if (!file.Valid())
        throw EFOpenError(fileName);
    // Taken from the open file and not from its name, so it still describes what is read when
    // another file is renamed over the name meanwhile.
    identity = IdentityOf(opened);
    // Left unfilled: the read fills what the piece hands on.
    const std::unique_ptr<char[]> chunk(new char[ReadChunkSize]);
    for (;;) {
        const std::ptrdiff_t n = TSysCalls::Get().Read(file.Fd(), chunk.get(), ReadChunkSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            throw EReadError();
        if (n == 0)
            return true;
        onChunk(std::string_view(chunk.get(), static_cast<size_t>(n)));
    }
}

std::optional<std::string> ReadWholeFile(const std::string& fileName)
{
    std::string data;
    // The size is only a hint for the buffer: a file that grows meanwhile is still read to its
    // end.
    data.reserve(static_cast<size_t>(FileSize(fileName)));
    if (!ReadFileChunks(fileName, [&](std::string_view chunk) { data.append(chunk); }))
        return std::nullopt;
    return data;
}

TFileIdentity ReplaceFileDurably(const std::string& fileName, const std::string& data)
{
    return ReplaceFileDurably(fileName, std::vector<std::string_view>{data});
}

TFileIdentity ReplaceFileDurably(const std::string& fileName, const std::vector<std::string_view>& pieces)
{
    // A rename over a link would replace the link itself, so the temporary file is made beside the
    // link's target and renamed over that.
    const std::string target = ResolvedFileName(fileName);
    const std::optional<TReplacedFile> old = ReplaceableFile(target);
    if (!old)
        throw EFCreateError(fileName);

    std::string tempName;
    TFileHandle temp(CreateTemp(target, tempName));
    if (!temp.Valid())
        throw EFCreateError(fileName);

    bool ok = WritePieces(temp.Fd(), pieces);
    // Before the Fsync, so that the flush comes after the last change to the file.
    ok = ok && TakeOver(temp.Fd(), *old);
    ok = ok && TSysCalls::Get().Fsync(temp.Fd()) == 0;
    // Its last write is done: the file keeps this identity through the rename, until someone
    // changes it.
    TFileStatus written;
    ok = ok && TSysCalls::Get().Fstat(temp.Fd(), written) == 0;
    // Close stands left of the && so that it runs after a failed step too, and its own error still
    // counts.
    ok = temp.Close() == 0 && ok;
    ok = ok && RenameIntoPlace(tempName, target) == 0;
    if (!ok) {
        (void)TSysCalls::Get().Unlink(tempName.c_str());
        throw EWriteError();
    }
    FlushFolder(ExtractFilePath(target));
    return IdentityOf(written);
}

void WriteNewFileDurably(const std::string& fileName, const std::vector<std::string_view>& pieces)
{
    std::string tempName;
    TFileHandle temp(CreateTemp(fileName, tempName));
    if (!temp.Valid())
        throw EFCreateError(fileName);
    bool ok = WritePieces(temp.Fd(), pieces);
    ok = ok && TSysCalls::Get().Fsync(temp.Fd()) == 0;
    ok = temp.Close() == 0 && ok;
    if (!ok || RenameIntoFreePlace(tempName, fileName) != 0) {
        // Read before Unlink, which may change errno; `ok` makes sure that the error is the
        // rename's and not an earlier step's.
        const bool taken = ok && errno == EEXIST;
        (void)TSysCalls::Get().Unlink(tempName.c_str());
        if (taken)
            throw ENameTaken(fileName);
        throw EWriteError();
    }
    FlushFolder(ExtractFilePath(fileName));
}

void RemoveStaleTemporaries(const std::string& fileName)
{
    const std::string target = ResolvedFileName(fileName);
    // The resolved name, as a replace through a link names its temporary file after the target.
    const std::string base = ExtractFileName(target);
    RemoveOwnTemporaries(ExtractFilePath(target),
                         [&](std::string_view name) { return IsTempNameOf(name, base); });
}

bool RemoveFile(const std::string& path)
{
    return TSysCalls::Get().Unlink(path.c_str()) == 0;
}
