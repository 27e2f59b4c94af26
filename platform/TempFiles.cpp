/*
 * Creates temporary files beside a target, fills them through TSysCalls and recognises their names
 * later. TempSuffix and IsTempNameOf share the same mark, length and alphabet, so a change to one
 * of these constants also stops files left under the old form from being recognised.
 */
#include "TempFiles.h"

#include "SysUtils.h"
#include "TSysCalls.h"

#include <algorithm>
#include <cerrno>
#include <random>

namespace {

constexpr size_t WriteChunk = 1 << 24;
constexpr size_t GatherSize = 1 << 20;
constexpr int TempNameAttempts = 16;
// The temporary file is private while it fills; it takes its final mode just before the
// rename, so no other user can read a private page file's text through it even for a moment.
constexpr TFileMode TempFileMode = 0600;
constexpr std::string_view TempMark = ".tmp";
constexpr size_t TempRandomLength = 8;
constexpr std::string_view TempAlphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

std::string TempSuffix()
{
    // Seeded once per process. Names need not be unique by themselves, because CreateTemp tries
    // another when one is taken.
    static std::mt19937_64 generator{std::random_device{}()};
    std::string suffix(TempMark);
    for (size_t i = 0; i < TempRandomLength; ++i)
        suffix += TempAlphabet[generator() % TempAlphabet.size()];
    return suffix;
}

} // namespace

bool IsTempNameOf(std::string_view name, std::string_view base)
{
    const std::string_view prefix = base;
    // The length is compared first, which keeps name[0] and the substr positions in range. For the
    // base "a.txt" it must be 1 + 5 + 4 + 8 = 18.
    if (name.size() != 1 + prefix.size() + TempMark.size() + TempRandomLength || name[0] != '.' ||
        name.substr(1, prefix.size()) != prefix ||
        name.substr(1 + prefix.size(), TempMark.size()) != TempMark)
        return false;
    const std::string_view random = name.substr(name.size() - TempRandomLength);
    return random.find_first_not_of(TempAlphabet) == std::string_view::npos;
}

namespace {

bool WriteAll(int fd, std::string_view data)
{
    size_t done = 0;
    while (done < data.size()) {
        const size_t chunk = std::min(data.size() - done, WriteChunk);
        const std::ptrdiff_t n = TSysCalls::Get().Write(fd, data.data() + done, chunk);
        if (n < 0 && errno == EINTR)
            continue;
        // A write of 0 bytes counts as failure, since retrying it might never end; a short write
        // just moves on to the remainder.
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

bool WritePieces(int fd, const std::vector<std::string_view>& pieces)
{
    std::string gathered;
    gathered.reserve(GatherSize);
    for (std::string_view piece : pieces) {
        // Flushing before a piece that does not fit keeps the order: with 600 KiB gathered and 500
        // KiB to come, the 600 go out first. It also leaves the buffer empty whenever a piece of
        // GatherSize or more is written directly below.
        if (gathered.size() + piece.size() > GatherSize) {
            if (!WriteAll(fd, gathered))
                return false;
            gathered.clear();
        }
        if (piece.size() >= GatherSize) {
            if (!WriteAll(fd, piece))
                return false;
        } else {
            gathered.append(piece);
        }
    }
    return WriteAll(fd, gathered);
}

bool IsTempName(std::string_view name)
{
    const size_t tail = TempMark.size() + TempRandomLength;
    // The base is what lies between the leading dot and the 12-character tail, and it must not be
    // empty.
    return name.size() > 1 + tail && IsTempNameOf(name, name.substr(1, name.size() - 1 - tail));
}

int CreateTemp(const std::string& target, std::string& tempName)
{
    // The same folder as the target, because a rename cannot cross file systems.
    std::string base = ExtractFilePath(target);
    base += '.';
    base += ExtractFileName(target);
    for (int attempt = 0; attempt < TempNameAttempts; ++attempt) {
        tempName = base;
        tempName += TempSuffix();
        const int fd = TSysCalls::Get().Open(tempName.c_str(), TSysCalls::CreateNew, TempFileMode);
        // Only a taken name is worth another try; any other error goes back to the caller at once
        // with errno as Open left it.
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}
