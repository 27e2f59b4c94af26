#include "iMemo.h"

#include "AppFiles.h"
#include "Exception.h"
#include "Files.h"
#include "SysUtils.h"
#include "iBackup.h"

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <mutex>
#include <random>
#include <thread>
#include <utility>

namespace {

constexpr char SeparatorByte = '\x01';
constexpr std::string_view LineEnd = "\r\n";
constexpr std::string_view SeparatorLine = "\x01\r\n";

// Cuts text that arrives in pieces into lines by the page file's reading rules: the text
// ends at its first NUL; a line ends at CR LF, a lone CR or an LF; a last line without a line
// end is still a line. A CR at the end of one piece and an LF at the start of the next are one
// line end.
class TLineSplitter {
public:
    template <typename OnLine>
    void Feed(std::string_view text, OnLine&& onLine)
    {
        if (m_ended || text.empty())
            return;
        if (const void* nul = std::memchr(text.data(), '\0', text.size())) {
            text = text.substr(0, static_cast<size_t>(static_cast<const char*>(nul) - text.data()));
            m_ended = true;
        }
        size_t start = 0;
        if (m_afterCR && !text.empty() && text[0] == '\n')
            start = 1;
        m_afterCR = false;
        // The next CR and the next LF, each found once by a fast scan and kept until passed.
        size_t nextCR = Find(text, '\r', start);
        size_t nextLF = Find(text, '\n', start);
        while (start < text.size()) {
            const size_t end = std::min(nextCR, nextLF);
            if (end == std::string_view::npos) {
                m_partial.append(text.substr(start));
                return;
            }
            const bool crlf = text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n';
            Emit(text.substr(start, end - start), onLine, crlf);
            start = end + 1;
            if (text[end] == '\r') {
                if (start == text.size())
                    m_afterCR = true;
                else if (text[start] == '\n')
                    ++start;
                nextCR = Find(text, '\r', start);
            }
            if (nextLF < start)
                nextLF = Find(text, '\n', start);
        }
    }

    /// The last line, when the text did not end with a line end.
    template <typename OnLine>
    void Finish(OnLine&& onLine)
    {
        if (!m_partial.empty())
            onLine(std::string_view(m_partial), false);
        m_partial.clear();
    }

private:
    static size_t Find(std::string_view text, char c, size_t from)
    {
        if (from >= text.size())
            return std::string_view::npos;
        const void* hit = std::memchr(text.data() + from, c, text.size() - from);
        return hit ? static_cast<size_t>(static_cast<const char*>(hit) - text.data())
                   : std::string_view::npos;
    }

    // `crlf`: the line is followed by CR LF in the same piece, right after its last byte.
    template <typename OnLine>
    void Emit(std::string_view line, OnLine& onLine, bool crlf)
    {
        if (m_partial.empty()) {
            onLine(line, crlf);
            return;
        }
        m_partial.append(line);
        onLine(std::string_view(m_partial), false);
        m_partial.clear();
    }

    std::string m_partial; // the start of a line whose end has not arrived yet
    bool m_afterCR = false;
    bool m_ended = false;
};

// Builds a page's text from its lines, each followed by CR LF. Lines that already stand in
// the input followed by CR LF, one after another, are taken as one run and appended in one
// go when the run ends, so text already in the written form is copied in large pieces.
class TPageText {
public:
    /// Adds one line; `crlf`: CR LF follows it in the same input piece.
    void Add(std::string_view line, bool crlf)
    {
        if (crlf && (m_run.empty() || m_run.data() + m_run.size() == line.data())) {
            m_run = std::string_view(m_run.empty() ? line.data() : m_run.data(),
                                     m_run.size() + line.size() + LineEnd.size());
            return;
        }
        Flush();
        if (crlf) {
            m_run = std::string_view(line.data(), line.size() + LineEnd.size());
            return;
        }
        m_text.append(line);
        m_text.append(LineEnd);
    }
    /// Appends the pending run; due before its input piece goes away.
    void Flush()
    {
        m_text.append(m_run);
        m_run = {};
    }
    /// The text so far (flushed).
    std::string& Text()
    {
        Flush();
        return m_text;
    }
    /// The text so far as a string of exactly its size; the builder starts over, keeping
    /// its room for the next page.
    std::string Take()
    {
        std::string page;
        if (m_text.empty()) {
            page.assign(m_run); // a page that stood in one piece: copied once
        } else {
            Flush();
            page.assign(m_text);
        }
        m_run = {};
        m_text.clear();
        return page;
    }

private:
    std::string m_text;
    std::string_view m_run; // lines with their CR LF, still in the input
};

std::string NormalizedText(std::string_view text)
{
    TPageText page;
    TLineSplitter splitter;
    auto add = [&](std::string_view line, bool crlf) { page.Add(line, crlf); };
    splitter.Feed(text, add);
    page.Flush();
    splitter.Finish(add);
    return std::move(page.Text());
}

// The editor's text as a page. A NUL would end the page file's text at the next load and
// take every later page with it, so it is dropped here.
std::string PageFromEditor(std::string text)
{
    if (text.find('\0') != std::string::npos)
        std::erase(text, '\0');
    return NormalizedText(text);
}

// The page file's bytes as read, held as cheaply as they can be: as long as the file read so
// far is in the written form (every line ends in CR LF, no lone CR or LF, no NUL) its bytes
// are exactly what the pages read from it give when written, so only their count is kept;
// from the first point where the bytes leave that form on they are kept as they are.
class TAsReadBytes {
public:
    /// Takes the next piece read; `restOfFile` is how many bytes the file still holds with
    /// this piece, room made at once when the raw bytes start.
    void Feed(std::string_view piece, size_t restOfFile)
    {
        if (m_left) {
            m_rest.append(piece);
            return;
        }
        const size_t pos = WrittenFormIn(piece);
        if (m_left) {
            m_rest.reserve(m_rest.size() + std::max(restOfFile, piece.size()) - pos);
            m_rest.append(piece.substr(pos));
        }
    }
    /// The bytes at the start of the file that are in the written form and end in CR LF.
    size_t WrittenSize() const { return m_written; }
    /// The bytes after those: the file's last line when it has no line end, or everything
    /// from the line where the file leaves the written form.
    std::string TakeRest() { return std::move(m_rest); }

private:
    // Follows the written form through `piece`, m_rest holding the line not yet ended; sets
    // m_left where the form ends and returns where the piece's bytes still to keep start.
    size_t WrittenFormIn(std::string_view piece)
    {
        if (piece.empty())
            return 0;
        const char* const data = piece.data();
        const void* nul = std::memchr(data, '\0', piece.size());
        const size_t end = nul ? static_cast<size_t>(static_cast<const char*>(nul) - data) : piece.size();
        size_t pos = 0;
        if (!m_rest.empty() && m_rest.back() == '\r') {
            if (piece[0] != '\n')
                return Leave(0); // a lone CR at the last piece's end, or one before a NUL
            m_written += m_rest.size() + 1;
            m_rest.clear();
            pos = 1;
        }
        while (pos < end) {
            const void* lfHit = std::memchr(data + pos, '\n', end - pos);
            const size_t lf = lfHit ? static_cast<size_t>(static_cast<const char*>(lfHit) - data) : end;
            const void* crHit = std::memchr(data + pos, '\r', lf - pos);
            if (!crHit && !lfHit)
                break;
            const size_t cr = crHit ? static_cast<size_t>(static_cast<const char*>(crHit) - data) : lf;
            if (crHit && cr + 1 == piece.size()) {
                m_rest.append(piece.substr(pos)); // a CR at the piece's end: its LF may follow
                return piece.size();
            }
            if (!crHit || !lfHit || cr + 1 != lf)
                return Leave(pos); // a lone LF or CR, or a CR before a NUL
            m_written += m_rest.size() + lf + 1 - pos;
            m_rest.clear();
            pos = lf + 1;
        }
        if (nul)
            return Leave(pos);
        m_rest.append(piece.substr(pos));
        return piece.size();
    }
    // The bytes leave the written form in the line that starts at `pos` of the piece, or in
    // the one m_rest holds the start of.
    size_t Leave(size_t pos)
    {
        m_left = true;
        return pos;
    }

    size_t m_written = 0;
    std::string m_rest;
    bool m_left = false;
};

} // namespace

// The reader's state between pieces: the splitter's pending CR and partial line, the page
// being built and the pages so far.
class TPageReader::TState {
public:
    void Feed(std::string_view piece)
    {
        m_splitter.Feed(piece, [this](std::string_view line, bool crlf) { Line(line, crlf); });
        m_page.Flush();
    }

    /// The pages finished since the last call, in order; the reader keeps none of them.
    std::vector<std::string> TakePages() { return std::exchange(m_pages, {}); }

    /// The pages not yet taken; content lines after the last separator form one last page,
    /// and a file without any page gives one empty page.
    std::vector<std::string> Finish()
    {
        m_splitter.Finish([this](std::string_view line, bool crlf) { Line(line, crlf); });
        if (m_open || !m_anyPage)
            m_pages.push_back(m_page.Take());
        return std::move(m_pages);
    }

private:
    void Line(std::string_view line, bool crlf)
    {
        if (line.size() == 1 && line[0] == SeparatorByte) {
            m_pages.push_back(m_page.Take());
            m_anyPage = true;
            m_open = false;
            return;
        }
        m_page.Add(line, crlf);
        m_open = true;
    }

    TLineSplitter m_splitter;
    std::vector<std::string> m_pages;
    TPageText m_page;
    bool m_open = false;    // content lines seen since the last separator
    bool m_anyPage = false; // a separator has ended a page
};

TPageReader::TPageReader() : m_state(std::make_unique<TState>()) {}

TPageReader::~TPageReader() = default;

void TPageReader::Feed(std::string_view piece)
{
    m_state->Feed(piece);
}

std::vector<std::string> TPageReader::Finish()
{
    return m_state->Finish();
}

std::vector<std::string> TPageReader::TakePages()
{
    return m_state->TakePages();
}

namespace {

// The size of the page file that holds `pages`.
size_t FileSizeOf(const std::vector<std::string>& pages)
{
    size_t size = 0;
    for (const std::string& page : pages)
        size += page.size() + SeparatorLine.size();
    return size;
}

// True when the reading rules ended the text at a NUL with bytes after it.
bool CutAtNul(std::string_view bytes)
{
    const size_t nul = bytes.find('\0');
    return nul != std::string_view::npos && nul + 1 < bytes.size();
}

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

// True when anything at all is at `name`: a file, a folder, a link (even one that leads
// nowhere).
bool NameTaken(const std::string& name)
{
    std::error_code error;
    return std::filesystem::exists(std::filesystem::symlink_status(name, error));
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

} // namespace

std::vector<std::string> ParsePages(std::string_view fileText)
{
    TPageReader reader;
    reader.Feed(fileText);
    return reader.Finish();
}

std::string FormatPages(const std::vector<std::string>& pages)
{
    std::string text;
    text.reserve(FileSizeOf(pages));
    for (const std::string& page : pages) {
        text += page;
        text += SeparatorLine;
    }
    return text;
}

// The page file's reading on a worker thread. The worker reads the file piece by piece,
// splits each piece into pages as it comes and hands the finished pages over under the
// lock; the store's thread takes them when it needs them. A thread rather than pieces
// between the window's events: the read and the split then run beside the window on a core
// of their own, start-up and the first page cost nothing of the event loop, and the whole
// read takes what the plain read takes (the split state never changes hands).
class TMemoList::TBackgroundRead {
public:
    explicit TBackgroundRead(const std::string& fileName) : m_worker([this, fileName] { Run(fileName); }) {}
    ~TBackgroundRead()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_cancel = true;
        }
        m_resumed.notify_all();
        m_worker.join();
    }
    TBackgroundRead(const TBackgroundRead&) = delete;
    TBackgroundRead& operator=(const TBackgroundRead&) = delete;

    /// Moves the pages handed over so far to the end of `pages`; true when the read is over
    /// and every page has been moved.
    bool Take(std::vector<std::string>& pages)
    {
        const std::lock_guard lock(m_mutex);
        for (std::string& page : m_ready)
            pages.push_back(std::move(page));
        m_ready.clear();
        return m_over;
    }
    /// Blocks until more than `taken` pages have been handed over or the read is over.
    void WaitBeyond(size_t taken)
    {
        // Letting the read go on is the caller's choice: waiting for the first page must not
        // end the pause that keeps the rest of the read out of the start-up.
        std::unique_lock lock(m_mutex);
        m_arrived.wait(lock, [&] { return m_over || m_handed > taken; });
    }
    /// Lets the read go on past the first page.
    void GoOn()
    {
        {
            const std::lock_guard lock(m_mutex);
            if (m_goOn)
                return;
            m_goOn = true;
        }
        m_resumed.notify_all();
    }
    bool Over() const
    {
        const std::lock_guard lock(m_mutex);
        return m_over;
    }
    /// The file's bytes as read, once the read is over; the read keeps none of them.
    TAsReadBytes TakeAsRead()
    {
        const std::lock_guard lock(m_mutex);
        return std::move(m_asRead);
    }
    /// The identity of the file as it was opened, once the read is over; none when there
    /// was no file.
    std::optional<TFileIdentity> Identity() const
    {
        const std::lock_guard lock(m_mutex);
        return m_identity;
    }
    /// The read's error, once it is over; null when it succeeded.
    std::exception_ptr Error() const
    {
        const std::lock_guard lock(m_mutex);
        return m_error;
    }

private:
    struct TCancelled {};

    void Run(const std::string& fileName) noexcept
    {
        try {
            TPageReader reader;
            const size_t size = FileSize(fileName);
            size_t done = 0;
            // No file at all reads like an empty one: one empty page.
            (void)ReadFileChunks(fileName, m_identity, [&](std::string_view piece) {
                if (m_cancel)
                    throw TCancelled{};
                m_asRead.Feed(piece, size > done ? size - done : 0);
                done += piece.size();
                reader.Feed(piece);
                std::vector<std::string> pages = reader.TakePages();
                if (!pages.empty()) {
                    Hand(std::move(pages));
                    PauseUntilGoOn();
                }
            });
            Hand(reader.Finish(), TEnd::Over);
        } catch (const TCancelled&) {
            Hand({}, TEnd::Over);
        } catch (...) {
            Hand({}, TEnd::Over, std::current_exception());
        }
    }

    // Once the first page is in, the rest waits for GoOn: the window lets it go on once its
    // first frame is up, so the read's page faults do not compete with the start-up.
    void PauseUntilGoOn()
    {
        std::unique_lock lock(m_mutex);
        m_resumed.wait(lock, [&] { return m_goOn || m_cancel; });
    }

    enum class TEnd { More, Over };
    void Hand(std::vector<std::string> pages, TEnd end = TEnd::More, std::exception_ptr error = nullptr)
    {
        {
            const std::lock_guard lock(m_mutex);
            m_handed += pages.size();
            if (m_ready.empty())
                m_ready = std::move(pages);
            else
                for (std::string& page : pages)
                    m_ready.push_back(std::move(page));
            m_over = end == TEnd::Over;
            m_error = std::move(error);
        }
        m_arrived.notify_all();
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_arrived;
    std::condition_variable m_resumed;
    bool m_goOn = false;              // the read may go on past the first page
    std::vector<std::string> m_ready; // handed over, not yet taken
    size_t m_handed = 0;              // pages handed over in all
    bool m_over = false;
    std::exception_ptr m_error;
    TAsReadBytes m_asRead;                   // the worker's own until the read is over
    std::optional<TFileIdentity> m_identity; // likewise
    std::atomic<bool> m_cancel{false};
    std::thread m_worker; // last: it starts once everything it uses is made
};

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
            m_read.reset();
            if (!m_backupDue)
                DropAsRead();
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
    return m_pages.at(static_cast<size_t>(index));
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
    for (const std::string& place : RescueFileNames(m_fileName)) {
        // A name already taken (by an older rescue, or by anyone who foresaw it in a shared
        // folder) says nothing about the place: the next free name there is as good.
        for (int attempt = 0; attempt < RescueNameAttempts; ++attempt) {
            const std::string name = RescueNameVariant(place, attempt);
            try {
                WriteNewFileDurably(name, Pieces());
                m_buffer.clear();
                return name;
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
    m_pages.push_back(NormalizedText(text));
    m_unsaved = true;
}

void TMemoList::StoreCurrent()
{
    // An editor untouched since the page went in still holds exactly that page.
    if (!m_editorLines.Changed())
        return;
    std::string text = PageFromEditor(m_editorLines.Text());
    std::string& page = m_pages.at(static_cast<size_t>(m_current));
    if (text != page) {
        const size_t index = static_cast<size_t>(m_current);
        if (m_keepLoaded && index < m_loadedPages && !m_loadedText.contains(index))
            m_loadedText.emplace(index, std::move(page));
        page = std::move(text);
        m_unsaved = true;
    }
    m_editorLines.MarkUnchanged();
}

void TMemoList::ShowCurrent()
{
    m_editorLines.SetText(m_pages.at(static_cast<size_t>(m_current)));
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
    KeepBackup();
    KeepOutsideVersion();
    const std::vector<std::string_view>& pieces = Pieces();
    m_onDisk = ReplaceFileDurably(m_fileName, pieces);
    if (m_versionNotKept && !std::exchange(m_toldNoVersion, true))
        AddNotice(NoVersionNotice(m_fileName, *m_versionNotKept));
    m_versionNotKept.reset();
    m_unsaved = false;
    m_buffer.clear();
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
    return FormatPages(m_pages);
}

std::string TMemoList::CurrentText() const
{
    // An editor untouched since the page went in holds exactly the stored page.
    return m_editorLines.Changed() ? m_editorLines.Text() : m_pages.at(static_cast<size_t>(m_current));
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
