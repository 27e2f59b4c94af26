#pragma once

#include <string>
#include <string_view>
#include <vector>

// Version backups of a page file: the file as a run read it, kept before the run's first
// write replaces it, so that a loss no write discipline prevents (a page overwritten by
// mistake and autosaved, text after a NUL that the reading rules drop, a bug) can be undone.
//
// They live in a hidden folder beside the page file, ".pagememo.dat.backups" for
// "pagememo.dat": a portable copy keeps its versions with its pages, two copies in two folders
// never share or prune each other's, and the folder is held with the page file's own (the
// store's folder lock). Folder 0700, files 0600, each written durably. A user who moved the
// folder elsewhere and left a link of their own to a folder of their own in its place keeps
// the backups there; a link or anything else of another user's is never written through. A backup is named
// after the page file and the local date and time it was made, "pagememo-YYYYMMDD-HHMMSS.dat",
// in the page file's own format, so going back is copying it over the page file.
class TBackupFolder {
public:
    /// At least this many of the newest backups are kept...
    static constexpr size_t KeptRuns = 10;
    /// ...and the newest of each of this many days, today included.
    static constexpr int KeptDays = 7;

    /// The backup folder of the page file at `pageFileName`.
    explicit TBackupFolder(const std::string& pageFileName);

    /// Writes `bytes` as a new backup made at `stamp` (YYYYMMDD-HHMMSS), privately and
    /// durably, then removes the backups that `days` (YYYYMMDD, the days whose newest backup
    /// stays) and KeptRuns no longer keep, of those made up to it (any dated after it stay); the
    /// new backup's full name. Throws EFCreateError or
    /// EWriteError when it cannot be written (nothing is removed then).
    std::string Keep(std::string_view bytes, const std::string& stamp, const std::vector<std::string>& days);
    /// The same for a file made of `pieces` one after another, made now, keeping the last
    /// KeptDays days.
    std::string Keep(const std::vector<std::string_view>& pieces);

    /// The folder's path, with a trailing "/".
    const std::string& Folder() const { return m_folder; }
    /// The backups' file names in the folder, oldest first.
    std::vector<std::string> Names() const;

private:
    std::string Keep(const std::vector<std::string_view>& pieces, const std::string& stamp,
                     const std::vector<std::string>& days);

    std::string m_folder;
    std::string m_stem; // "pagememo" for "pagememo.dat"
    std::string m_extension;
};

/// Of the names of `stem`'s backups (oldest first), those to remove: all but the newest
/// `keptRuns` and the newest of each day in `days` (YYYYMMDD).
std::vector<std::string> BackupsToPrune(const std::vector<std::string>& names, std::string_view stem,
                                        size_t keptRuns, const std::vector<std::string>& days);
