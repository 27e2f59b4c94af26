#include "iMemo.h"

#include "AppFiles.h"
#include "Exception.h"
#include "Files.h"
#include "SysUtils.h"
#include "iAsRead.h"
#include "iBackup.h"
#include "iPageRead.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <utility>

using pagefile::FileSizeOf;
using pagefile::NormalizedText;
using pagefile::PageFromEditor;
using pagefile::SeparatorLine;

namespace {

// How many names a rescue tries in one place before it counts the place as failed: the
// plain name, numbered ones, then names that nobody can foresee.
constexpr int RescueNameAttempts = 24;
constexpr int NumberedRescueNames = 8;
constexpr size_t RandomNameLength = 8;

// The `attempt`th name for a rescue file at `name`: the name itself, then "-2", "-3", ...
// before its extension, then a random tag there.
std::string RescueNameVariant(const std::string& name, int attempt)
{
    if (attempt == 0)
        return name;
    std::string tag;
    if (attempt <= NumberedRescueNames) {
        tag = std::to_string(attempt + 1);
    } else {
        static std::mt19937_64 generator{std::random_device{}()};
        constexpr std::string_view Alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";
        for (size_t i = 0; i < RandomNameLength; ++i)
            tag += Alphabet[generator() % Alphabet.size()];
    }
    const size_t slash = name.rfind('/');
    const size_t dot = name.rfind('.');
    const size_t at =
        dot == std::string::npos || (slash != std::string::npos && dot < slash) ? name.size() : dot;
    return name.substr(0, at) + "-" + tag + name.substr(at);
}

std::string NulNotice(const std::string& fileName, const std::string& backup)
{
    return "ファイル " + fileName + " は NUL バイトより後ろが読み込まれていません.\n元のファイルは " +
           backup + " に保存しました";
}

std::string OutsideNotice(const std::string& fileName, const std::string& backup)
{
    return "ファイル " + fileName + " は実行中に外から置き換えられていました.\nその版は " + backup +
           " に保存しました";
}

// True when `bytes` are the pieces one after another.
bool SameBytes(std::string_view bytes, const std::vector<std::string_view>& pieces)
{
    size_t at = 0;
    for (std::string_view piece : pieces) {
        if (piece.size() > bytes.size() - at || bytes.substr(at, piece.size()) != piece)
            return false;
        at += piece.size();
    }
    return at == bytes.size();
}

std::string NoVersionNotice(const std::string& fileName, const std::string& reason)
{
    return "ファイル " + fileName + " の以前の版を保存できませんでした.\n" + reason;
}

std::string Utf8Notice(const std::string& fileName, const std::string& backup)
{
    std::string notice = "ファイル " + fileName + " には " + std::string(LegacyEncoding().Name()) +
                         " で書けない文字があるため, UTF-8 で保存しました";
    if (!backup.empty())
        notice += ".\n元のファイルは " + backup + " に保存しました";
    return notice;
}

// `text` (a page as characters) in `encoding`, into `bytes`; false when the encoding cannot hold
// it. A line that `before` (the page's bytes until now) holds as well keeps the bytes it had
// there, so a sign in its second form (the NEC or the IBM one) stays as it was in every line
// the user did not touch.
bool EncodePage(const TEncoding& encoding, std::string_view text, std::string_view before, std::string& bytes)
{
    std::map<std::string, std::string_view, std::less<>> kept;
    for (size_t at = 0, end; (end = before.find(pagefile::LineEnd, at)) != std::string_view::npos;
         at = end + pagefile::LineEnd.size()) {
        const std::string_view line = before.substr(at, end - at);
        std::string decoded, again;
        encoding.Decode(line, decoded);
        if (!encoding.Encode(decoded, again) || again != line)
            kept.emplace(std::move(decoded), line);
    }
    for (size_t at = 0; at < text.size();) {
        size_t end = text.find(pagefile::LineEnd, at);
        end = end == std::string_view::npos ? text.size() : end;
        const std::string_view line = text.substr(at, end - at);
        if (const auto same = kept.find(line); same != kept.end())
            bytes.append(same->second);
        else if (!encoding.Encode(line, bytes))
            return false;
        if (end < text.size())
            bytes.append(pagefile::LineEnd);
        at = end + pagefile::LineEnd.size();
    }
    return true;
}

} // namespace

TMemoList::TMemoList(TStrings& editorLines, std::string fileName)
    : m_editorLines(editorLines), m_fileName(ResolvedFileName(fileName)),
      m_folderLock(ExtractFilePath(m_fileName))
{
    if (!m_folderLock.Held())
        throw EFOpenError(m_fileName);
    LoadPages();
    ShowCurrent();
}

TMemoList::~TMemoList() = default;

void TMemoList::NeedPages(size_t count)
{
    if (m_read) {
        auto take = [&] { return m_read->Take(m_pages) || m_pages.size() >= count; };
        if (count > 1)
            m_read->GoOn();
        if (!take()) {
            auto wait = [&] {
                while (!take())
                    m_read->WaitBeyond(m_pages.size());
            };
            if (OnWait)
                OnWait(wait);
            else
                wait();
        }
        // Every page so far came from the file: a page is only added once all are read.
        m_loadedPages = m_pages.size();
        if (m_read->Over()) {
            (void)m_read->Take(m_pages);
            m_loadedPages = m_pages.size();
            m_readError = m_read->Error();
            m_onDisk = m_read->Identity();
            TAsReadBytes asRead = m_read->TakeAsRead();
            m_asReadWritten = asRead.WrittenSize();
            m_asReadRest = asRead.TakeRest();
            m_backupDue = !m_readError && m_asReadWritten + m_asReadRest.size() > 0;
            const TEncoding& encoding = m_read->Encoding();
            m_read.reset();
            if (!m_backupDue)
                DropAsRead();
            TakeEncoding(encoding);
        } else {
            TakeEncoding(m_read->Encoding());
        }
    }
    // Pages read before a failure are the store's as any others; only a wait for more than
    // the read could give reports the failure.
    if (m_readError && m_pages.size() < count)
        std::rethrow_exception(m_readError);
}

void TMemoList::DropAsRead()
{
    m_backupDue = false;
    m_keepLoaded = false;
    m_asReadWritten = 0;
    std::string().swap(m_asReadRest);
    m_loadedText.clear();
}

void TMemoList::WaitUntilLoaded()
{
    NeedPages(std::numeric_limits<size_t>::max());
}

bool TMemoList::Loading() const
{
    return m_read && !m_read->Over();
}

void TMemoList::ReadOn()
{
    if (m_read)
        m_read->GoOn();
}

int TMemoList::PageCount()
{
    WaitUntilLoaded();
    return static_cast<int>(m_pages.size());
}

const std::string& TMemoList::PageText(int index)
{
    if (index >= 0)
        NeedPages(static_cast<size_t>(index) + 1);
    return Text(static_cast<size_t>(index));
}

size_t TMemoList::PageSize(int index)
{
    if (index < 0)
        return 0;
    NeedPages(static_cast<size_t>(index) + 1);
    return static_cast<size_t>(index) < m_pages.size() ? m_pages[static_cast<size_t>(index)].size() : 0;
}

int TMemoList::SelectPage(int index)
{
    StoreCurrent();
    if (index > 0)
        NeedPages(static_cast<size_t>(index) + 1);
    const int count = static_cast<int>(m_pages.size());
    if (index < 0)
        m_current = 0;
    else if (index < count)
        m_current = index;
    else {
        m_current = count;
        AddPage({});
    }
    ShowCurrent();
    return m_current;
}

void TMemoList::Close()
{
    WaitUntilLoaded();
    StoreCurrent();
    try {
        SavePages();
    } catch (const Exception& failure) {
        // The store's end must not take the text with it: the pages go where they can, and
        // the error says where.
        if (const std::optional<std::string> rescued = Rescue())
            throw ERescued(failure.Message(), *rescued);
        throw;
    }
}

std::optional<std::string> TMemoList::Rescue()
{
    try {
        WaitUntilLoaded();
    } catch (const Exception&) {
        // A read that failed part way: the pages read are all there is to rescue, and the
        // rescue file is never the page file.
    }
    EncodeChanged();
    for (const std::string& place : RescueFileNames(m_fileName)) {
        // A name already taken (by an older rescue, or by anyone who foresaw it in a shared
        // folder) says nothing about the place: the next free name there is as good.
        for (int attempt = 0; attempt < RescueNameAttempts; ++attempt) {
            const std::string name = RescueNameVariant(place, attempt);
            try {
                WriteNewFileDurably(name, Pieces());
                m_buffer.clear();
                return name;
            } catch (const ENameTaken&) {
                // Taken when the rename came, even if gone again by now.
            } catch (const Exception&) {
                if (!NameTaken(name))
                    break; // that place is full or closed; the next one may take the pages
            }
        }
    }
    m_buffer.clear();
    return std::nullopt;
}

bool TMemoList::SaveIfChanged()
{
    StoreCurrent();
    if (!m_unsaved)
        return false;
    SavePages();
    return true;
}

void TMemoList::AddPage(std::string_view text)
{
    // A page goes after the last page of the file, never among the pages still arriving.
    WaitUntilLoaded();
    std::string page = NormalizedText(text);
    if (m_encoding->IsUtf8()) {
        m_pages.push_back(std::move(page));
    } else {
        m_pages.emplace_back();
        m_texts[m_pages.size() - 1] = std::move(page);
        m_changed.insert(m_pages.size() - 1);
    }
    m_unsaved = true;
}

void TMemoList::StoreCurrent()
{
    // An editor untouched since the page went in still holds exactly that page.
    if (!m_editorLines.Changed())
        return;
    std::string text = PageFromEditor(m_editorLines.Text());
    const size_t index = static_cast<size_t>(m_current);
    if (!m_encoding->IsUtf8()) {
        // A legacy file's page keeps its bytes until a write encodes its text.
        if (text != Text(index)) {
            m_texts[index] = std::move(text);
            m_changed.insert(index);
            m_unsaved = true;
        }
        m_editorLines.MarkUnchanged();
        return;
    }
    std::string& page = m_pages.at(static_cast<size_t>(m_current));
    if (text != page) {
        if (m_keepLoaded && index < m_loadedPages && !m_loadedText.contains(index))
            m_loadedText.emplace(index, std::move(page));
        page = std::move(text);
        m_unsaved = true;
        // The read may yet find the file in another encoding, which then writes this text.
        if (m_read)
            m_changed.insert(index);
    }
    m_editorLines.MarkUnchanged();
}

void TMemoList::ShowCurrent()
{
    m_editorLines.SetText(Text(static_cast<size_t>(m_current)));
}

void TMemoList::LoadPages()
{
    m_read.reset();
    m_readError = nullptr;
    DropAsRead();
    m_keepLoaded = true; // until the read shows whether there is a backup to make
    m_loadedPages = 0;
    m_pages.clear();
    m_current = 0;
    m_unsaved = false;
    m_onDisk.reset();
    m_encoding = &Utf8Encoding();
    m_texts.clear();
    m_changed.clear();
    m_madeUtf8 = false;
    m_runBackup.clear();
    // A write killed half way leaves its temporary file; only one copy of us runs, so any
    // such file now is a leftover.
    RemoveStaleTemporaries(m_fileName);
    RemoveStaleTemporariesIn(TBackupFolder(m_fileName).Folder());
    // The file is read in pieces and split as it comes; only the first page is waited for.
    // The file as read is kept beside the pages only until the run's first write has made
    // its backup of it, which so never reads the file a second time; of a file in the written
    // form nothing but its size is kept, the pages being its bytes.
    m_read = std::make_unique<TBackgroundRead>(m_fileName);
    NeedPages(1);
}

const std::vector<std::string_view>& TMemoList::Pieces()
{
    m_buffer.clear();
    m_buffer.reserve(2 * m_pages.size());
    for (const std::string& page : m_pages) {
        m_buffer.emplace_back(page);
        m_buffer.emplace_back(SeparatorLine);
    }
    return m_buffer;
}

void TMemoList::SavePages()
{
    // Nothing is ever written from a file read only in part.
    WaitUntilLoaded();
    EncodeChanged();
    KeepBackup();
    KeepOutsideVersion();
    const std::vector<std::string_view>& pieces = Pieces();
    m_onDisk = ReplaceFileDurably(m_fileName, pieces);
    if (m_versionNotKept && !std::exchange(m_toldNoVersion, true))
        AddNotice(NoVersionNotice(m_fileName, *m_versionNotKept));
    m_versionNotKept.reset();
    m_unsaved = false;
    m_buffer.clear();
    if (m_madeUtf8) {
        m_madeUtf8 = false;
        AddNotice(Utf8Notice(m_fileName, m_runBackup));
    }
}

std::vector<std::string_view> TMemoList::AsReadPieces() const
{
    // The written form's part is the start of what the pages as loaded give when written.
    std::vector<std::string_view> pieces;
    pieces.reserve(2 * m_loadedPages + 1);
    size_t left = m_asReadWritten;
    const auto add = [&](std::string_view piece) {
        pieces.push_back(piece.substr(0, std::min(left, piece.size())));
        left -= pieces.back().size();
    };
    for (size_t i = 0; i < m_loadedPages && left > 0; ++i) {
        const auto loaded = m_loadedText.find(i);
        add(loaded == m_loadedText.end() ? m_pages[i] : loaded->second);
        add(SeparatorLine);
    }
    pieces.emplace_back(m_asReadRest);
    return pieces;
}

void TMemoList::KeepBackup()
{
    // What an earlier write's attempt could not keep counts only if this attempt fails too.
    m_versionNotKept.reset();
    if (!m_backupDue)
        return;
    // A write of exactly the bytes read changes nothing: there is no version to keep.
    const bool same = m_loadedText.empty() && m_pages.size() == m_loadedPages && m_asReadRest.empty() &&
                      m_asReadWritten == FileSizeOf(m_pages);
    if (!same) {
        const bool cut = CutAtNul(m_asReadRest);
        try {
            const std::string backup = TBackupFolder(m_fileName).Keep(AsReadPieces());
            m_runBackup = backup;
            if (cut)
                AddNotice(NulNotice(m_fileName, backup));
        } catch (const Exception& failure) {
            // A version that cannot be kept does not hold up the user's text, which the
            // write is about to keep; the next write tries again. Only when the write would
            // also lose bytes of the file for good (those after a NUL) does it wait. Either
            // way the user hears of it, once a run, so a backup folder in the way (a file, a
            // link of someone else's) is never unnoticed: once the write has gone over the
            // file, since a write that fails leaves the version where it was.
            if (cut)
                throw;
            m_versionNotKept = failure.Message();
            return;
        }
    }
    DropAsRead();
}

void TMemoList::KeepOutsideVersion()
{
    // The write goes only where the lock is: into the folder held since the start, over a
    // file and not through a link put in its place meanwhile, which would lead elsewhere.
    if (!m_folderLock.StillHolds(ExtractFilePath(m_fileName)) || IsLink(m_fileName))
        throw EFCreateError(m_fileName);
    // A file that is not the one this run read or last wrote was put there by someone else
    // (a sync tool renamed another machine's version over it, the user copied a backup
    // over it): it is a version of its own, and is kept before the pages go over it. When it
    // cannot be kept the write waits, as it would lose that version for good.
    const std::optional<TFileIdentity> onDisk = FileIdentity(m_fileName);
    if (!onDisk || onDisk == m_onDisk)
        return;
    const std::optional<std::string> bytes = ReadWholeFile(m_fileName);
    // A tool that put the very bytes back (a sync that rewrites what it has) made no version
    // of its own that the write could lose.
    if (!bytes || SameBytes(*bytes, Pieces())) {
        m_onDisk = onDisk;
        return;
    }
    const std::string backup = TBackupFolder(m_fileName).Keep(std::vector<std::string_view>{*bytes});
    m_onDisk = onDisk;
    if (!std::exchange(m_toldOutside, true))
        AddNotice(OutsideNotice(m_fileName, backup));
}

void TMemoList::AddNotice(const std::string& text)
{
    m_notice = m_notice ? *m_notice + "\n\n" + text : text;
}

std::optional<std::string> TMemoList::TakeNotice()
{
    std::optional<std::string> notice;
    notice.swap(m_notice);
    return notice;
}

std::string TMemoList::FileText()
{
    WaitUntilLoaded();
    EncodeChanged();
    return FormatPages(m_pages);
}

std::string TMemoList::CurrentText() const
{
    // An editor untouched since the page went in holds exactly the stored page.
    return m_editorLines.Changed() ? m_editorLines.Text() : Text(static_cast<size_t>(m_current));
}

const std::string& TMemoList::Text(size_t index) const
{
    const std::string& bytes = m_pages.at(index);
    if (m_encoding->IsUtf8())
        return bytes;
    auto text = m_texts.find(index);
    if (text == m_texts.end()) {
        std::string decoded;
        m_encoding->Decode(bytes, decoded);
        text = m_texts.emplace(index, std::move(decoded)).first;
    }
    return text->second;
}

void TMemoList::TakeEncoding(const TEncoding& encoding)
{
    if (&encoding != m_encoding) {
        // What the bytes read so far told was wrong: the pages are read again in the file's
        // encoding, the changed ones keep their text, and the page shown follows unless the
        // user has changed it meanwhile.
        // An editor that does not tell whether it changed is asked for its text.
        const size_t current = static_cast<size_t>(m_current);
        const std::string shown = current < m_pages.size() ? Text(current) : std::string();
        const bool follow = current < m_pages.size() &&
                            (!m_editorLines.Changed() || PageFromEditor(m_editorLines.Text()) == shown);
        if (m_encoding->IsUtf8()) {
            for (const size_t index : m_changed)
                m_texts[index] = m_pages[index];
        } else {
            for (const size_t index : m_changed) {
                KeepLoaded(index);
                m_pages[index] = std::move(m_texts[index]);
            }
            m_texts.clear();
        }
        m_encoding = &encoding;
        if (follow && Text(current) != shown)
            ShowCurrent();
    }
    if (!m_read && m_encoding->IsUtf8())
        m_changed.clear();
}

void TMemoList::KeepLoaded(size_t index)
{
    if (m_keepLoaded && index < m_loadedPages && !m_loadedText.contains(index))
        m_loadedText.emplace(index, std::move(m_pages[index]));
}

void TMemoList::EncodeChanged()
{
    if (m_encoding->IsUtf8()) {
        m_changed.clear();
        return;
    }
    for (const size_t index : m_changed) {
        std::string bytes;
        if (!EncodePage(*m_encoding, m_texts.at(index), m_pages[index], bytes)) {
            ConvertToUtf8();
            return;
        }
        KeepLoaded(index);
        m_pages[index] = std::move(bytes);
    }
    m_changed.clear();
}

void TMemoList::ConvertToUtf8()
{
    // Nothing typed is lost or replaced: a text the code page cannot hold takes the whole
    // file to UTF-8, which holds every text.
    for (size_t index = 0; index < m_pages.size(); ++index) {
        std::string text = Text(index);
        KeepLoaded(index);
        m_pages[index] = std::move(text);
    }
    m_texts.clear();
    m_changed.clear();
    m_encoding = &Utf8Encoding();
    m_madeUtf8 = true;
    m_unsaved = true;
}

std::optional<TFound> TMemoList::Find(const TFindPattern& pattern, TFindDirection direction, size_t from)
{
    if (pattern.MatchesNothing())
        return std::nullopt;
    const std::string shown = CurrentText();
    const bool forward = direction == TFindDirection::Forward;
    const auto found = [](int page, const std::optional<TMatch>& match) {
        return match ? std::optional<TFound>(TFound{page, *match}) : std::nullopt;
    };
    if (auto match = forward ? pattern.FindNext(shown, from) : pattern.FindLast(shown, from))
        return found(m_current, match);
    // Only a search beyond the page shown waits for the pages still being read.
    const int count = PageCount();
    for (int step = 1; step < count; ++step) {
        const int page = forward ? (m_current + step) % count : (m_current - step + count) % count;
        const std::string& text = PageText(page);
        if (auto match = forward ? pattern.FindNext(text) : pattern.FindLast(text))
            return found(page, match);
    }
    // Round again to the page shown: the part of it not searched at first.
    std::optional<TMatch> match = forward ? pattern.FindNext(shown) : pattern.FindLast(shown);
    if (match && (forward ? match->Start < from : match->Start >= from))
        return found(m_current, match);
    return std::nullopt;
}
