#include "iBackup.h"

#include "Exception.h"
#include "Files.h"
#include "SysUtils.h"

#include <algorithm>
#include <cctype>

namespace {

constexpr std::string_view BackupFolderSuffix = ".backups";
constexpr size_t DateSize = 8;                 // YYYYMMDD
constexpr size_t StampSize = DateSize + 1 + 6; // YYYYMMDD-HHMMSS
constexpr size_t MostDigits = 9;               // of the number that tells runs within one second apart

bool AllDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)); });
}

// The date of a backup name "<stem>-YYYYMMDD-HHMMSS...", or empty when the name is no backup's.
std::string_view DateOf(std::string_view name, std::string_view stem)
{
    if (name.size() < stem.size() + 1 + StampSize || !name.starts_with(stem) || name[stem.size()] != '-')
        return {};
    const std::string_view stamp = name.substr(stem.size() + 1, StampSize);
    if (!AllDigits(stamp.substr(0, DateSize)) || stamp[DateSize] != '-' ||
        !AllDigits(stamp.substr(DateSize + 1)))
        return {};
    return stamp.substr(0, DateSize);
}

// The number after a backup's date and time: 0 for none ("" ), n for "-n"; -1 for anything else.
int RunNumber(std::string_view rest)
{
    if (rest.empty())
        return 0;
    if (rest.size() < 2 || rest.size() > MostDigits || rest[0] != '-' || !AllDigits(rest.substr(1)))
        return -1;
    return std::stoi(std::string(rest.substr(1)));
}

} // namespace

std::vector<std::string> BackupsToPrune(const std::vector<std::string>& names, std::string_view stem,
                                        size_t keptRuns, const std::vector<std::string>& days)
{
    std::vector<bool> kept(names.size(), false);
    for (size_t i = names.size() > keptRuns ? names.size() - keptRuns : 0; i < names.size(); ++i)
        kept[i] = true;
    for (const std::string& day : days) {
        // The names come oldest first: the last of a day is its newest.
        for (size_t i = names.size(); i-- > 0;) {
            if (DateOf(names[i], stem) == day) {
                kept[i] = true;
                break;
            }
        }
    }
    std::vector<std::string> pruned;
    for (size_t i = 0; i < names.size(); ++i)
        if (!kept[i])
            pruned.push_back(names[i]);
    return pruned;
}

TBackupFolder::TBackupFolder(const std::string& pageFileName)
{
    const std::string name = ExtractFileName(pageFileName);
    m_folder = ExtractFilePath(pageFileName) + "." + name + std::string(BackupFolderSuffix) + "/";
    const size_t dot = name.rfind('.');
    m_stem = name.substr(0, dot);
    m_extension = dot == std::string::npos ? std::string() : name.substr(dot);
}

std::vector<std::string> TBackupFolder::Names() const
{
    // Only the names Keep gives count: anything else in the folder (a copy the user keeps
    // there, "pagememo-20261201-080000 old.dat") is never pruned.
    const size_t stampEnd = m_stem.size() + 1 + StampSize;
    const size_t extension = m_extension.size();
    std::vector<std::string> names;
    for (std::string& name : FileNamesIn(m_folder))
        if (!DateOf(name, m_stem).empty() && name.size() >= stampEnd + extension &&
            name.ends_with(m_extension) &&
            RunNumber(std::string_view(name).substr(stampEnd, name.size() - stampEnd - extension)) >= 0)
            names.push_back(std::move(name));
    // By date and time, then by the number that a second backup within one second carries
    // ("-1" after none, "-10" after "-9").
    std::sort(names.begin(), names.end(), [&](const std::string& a, const std::string& b) {
        const std::string_view stampA(a.data(), stampEnd), stampB(b.data(), stampEnd);
        if (stampA != stampB)
            return stampA < stampB;
        const std::string_view restA = std::string_view(a).substr(stampEnd, a.size() - stampEnd - extension);
        const std::string_view restB = std::string_view(b).substr(stampEnd, b.size() - stampEnd - extension);
        return restA.size() != restB.size() ? restA.size() < restB.size() : restA < restB;
    });
    return names;
}

std::string TBackupFolder::Keep(std::string_view bytes, const std::string& stamp,
                                const std::vector<std::string>& days)
{
    return Keep(std::vector<std::string_view>{bytes}, stamp, days);
}

std::string TBackupFolder::Keep(const std::vector<std::string_view>& pieces, const std::string& stamp,
                                const std::vector<std::string>& days)
{
    if (!MakePrivateFolder(m_folder.substr(0, m_folder.size() - 1)))
        throw EFCreateError(m_folder);
    // A backup killed half way left its temporary file; the store holds this folder, so any
    // such file now is a leftover.
    RemoveStaleTemporariesIn(m_folder);
    // A later run within the same second gets a name of its own that sorts after the others
    // of that second, even once the first of them has been pruned.
    const std::string base = m_stem + "-" + stamp;
    int next = 0;
    for (const std::string& old : Names()) {
        if (!old.starts_with(base))
            continue;
        const size_t restSize = old.size() - base.size() - m_extension.size();
        next = std::max(next, RunNumber(std::string_view(old).substr(base.size(), restSize)) + 1);
    }
    // Whatever else is at a name (a folder, a link put there) is never written over or through:
    // the backup takes the next name.
    std::string name;
    for (;; ++next) {
        name = next == 0 ? base + m_extension : base + "-" + std::to_string(next) + m_extension;
        if (!NameTaken(m_folder + name))
            break;
    }
    WriteNewFileDurably(m_folder + name, pieces);
    // Only once the new backup is safely on disk do older ones go. Backups dated after it were
    // made while the clock was ahead; how old they are is unknown, so they neither go nor take
    // the place of one of the newest.
    std::vector<std::string> names = Names();
    if (const auto made = std::find(names.begin(), names.end(), name); made != names.end())
        names.erase(made + 1, names.end());
    for (const std::string& old : BackupsToPrune(names, m_stem, KeptRuns, days))
        if (old != name)
            (void)RemoveFile(m_folder + old);
    return m_folder + name;
}

std::string TBackupFolder::Keep(const std::vector<std::string_view>& pieces)
{
    std::vector<std::string> days;
    for (int ago = 0; ago < KeptDays; ++ago)
        days.push_back(LocalDate(ago));
    return Keep(pieces, LocalDateTime(), days);
}
