#pragma once

#include "Files.h"
#include "TFolderLock.h"
#include "TStrings.h"
#include "iFind.h"
#include "iPageFile.h"

#include <cstddef>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

enum class TFindDirection { Forward, Backward };

/// A match found in the pages: the page's index and where the match lies in its text.
struct TFound {
    int Page = 0;
    TMatch Match;
    friend bool operator==(const TFound&, const TFound&) = default;
};

// The memo pad's pages and the page file.
//
// A page is kept as raw bytes: its lines, each followed by CR LF, exactly as the page file
// holds them. A page with no lines is the empty text; a page with one empty line is "\r\n".
// Only the page shown lives in the editor, so a large file costs its bytes and little more.
//
// The page file is in one encoding, decided when it is read (see TEncodingGuess): UTF-8, or
// the legacy code page. Everything the store gives out or takes in (the editor's text, find,
// PageText) is characters as UTF-8; the pages of a legacy file stay in its bytes, each decoded
// when first needed, so a page the run never changed is written back exactly as it was read.
// A changed page is encoded when it is written (the lines the user did not touch keep their
// bytes, so a sign in its second form stays so); when it holds a character the code page cannot
// hold, that write turns the whole file into UTF-8, and says so once (TakeNotice).
//
// The page file is read in the background: the store is made, and the first page shown, as
// soon as the first page's bytes have been read, and the rest arrives while the window is
// up. Whatever needs a page not yet read waits for it (through OnWait); a write waits for
// the whole file, and a read that fails part way never lets the part read be written.
//
// The page file is every page's lines followed by a separator line holding the single byte
// 0x01, all lines ending in CR LF. Reading is lenient: the text ends at the first NUL, lines
// end at CR LF, CR or LF, and content lines after the last separator (or in a file with no
// separator at all) form one last page, so nothing in a page file is dropped.
class TMemoList {
public:
    /// Starts reading the page file at `fileName` and shows the first page in `editorLines`
    /// once it is read. Where `fileName` is a link, the file it leads to is the page file: it
    /// is resolved once, here, and the store's lock, read and writes all go to that file, even
    /// when the link is changed during the run. The store holds the page file's folder for its
    /// whole life, from before the file is read. Throws EFOpenError when the folder cannot be
    /// held (another process has it) or the file exists but cannot be opened, and EReadError
    /// when reading fails before the end of the first page.
    TMemoList(TStrings& editorLines, std::string fileName);
    /// Stops the background read, if it still runs; writes nothing.
    ~TMemoList();
    TMemoList(const TMemoList&) = delete;
    TMemoList& operator=(const TMemoList&) = delete;

    /// Stores the editor's text into the page being left, selects `index` (0 below the
    /// start; one new empty page at or past the end), shows it and returns the index now
    /// current.
    int SelectPage(int index);

    /// Stores the editor's text into the current page and writes the page file; the store's
    /// end. When the page file cannot be written (EFCreateError, EWriteError; the old file
    /// stays whole) the pages go to a rescue file, and ERescued names it; only when no rescue
    /// place takes them either does the original error leave.
    void Close();

    /// Writes the pages, as Close would write them now, to the first place of
    /// RescueFileNames that takes them, privately and durably, as a new file (never over or
    /// through anything at the name: a name that is taken gives way to a free one in the same
    /// place); its name, or nothing when no place does.
    std::optional<std::string> Rescue();

    /// Writes the page file as Close would write it now, when a page has changed or been
    /// added since the file was last read or written; the editor is only read, never
    /// touched. True when written.
    /// Throws like Close.
    bool SaveIfChanged();

    /// Finds `pattern` from byte `from` of the page shown, as the editor holds it: forward, the
    /// first match starting at or after `from`, then the following pages in order, then from
    /// the first page round to the page shown again; backward, the last match starting before
    /// `from`, then the pages before in reverse order, round to the page shown again. Nothing
    /// is stored, written or shown. A search beyond the page shown waits for the whole file,
    /// like PageCount; it throws nothing of its own.
    std::optional<TFound> Find(const TFindPattern& pattern, TFindDirection direction, size_t from);
    /// The page shown as the editor holds it now, whether stored or not.
    std::string CurrentText() const;

    /// Blocks until every page of the page file has been read, through OnWait when it has to
    /// wait. Rethrows the read's error (EFOpenError, EReadError), at every call, when the read
    /// failed part way; the store then never writes. Whatever goes through all pages calls
    /// this first (PageCount, FileText and the writes do).
    void WaitUntilLoaded();
    /// True while the background read still runs.
    bool Loading() const;
    /// Lets the background read go on past the first page, where it waits so that it does
    /// not compete with the window's first frame; anything that needs a later page lets it
    /// go on as well.
    void ReadOn();
    /// Runs `wait`, which blocks until the background read has come far enough, whenever an
    /// operation must wait for a page not yet read; the window shows its busy cursor around
    /// it. Unset, the wait simply runs.
    std::function<void(const std::function<void()>& wait)> OnWait;

    /// Appends one page whose lines are read from `text` by the page file's line rules.
    void AddPage(std::string_view text);
    /// The current page takes the editor's lines.
    void StoreCurrent();
    /// The editor's lines become the current page's.
    void ShowCurrent();
    /// Starts reading the page file into the pages and returns once the first page is read.
    void LoadPages();
    /// Writes every page to the page file. A page file that is no longer the one this store
    /// read or last wrote (another program renamed or copied another version over it) is kept
    /// as a version backup first; when it cannot be kept, nothing is written (EFCreateError,
    /// EWriteError). A page file whose folder is no longer the one held, or that has become a
    /// link, is not written either (EFCreateError).
    void SavePages();

    /// The page file's bytes for the current pages (the current one as last stored).
    std::string FileText();

    int Current() const { return m_current; }
    /// True when a page has changed or been added, as last stored, since the file was last
    /// read or written.
    bool Unsaved() const { return m_unsaved; }
    /// The number of pages, once all are read.
    int PageCount();
    /// Page i as its lines, each followed by CR LF, as characters (UTF-8), once it is read.
    const std::string& PageText(int index);
    /// The page file's encoding, as far as the bytes read so far tell it.
    const TEncoding& Encoding() const { return *m_encoding; }
    /// The bytes of page i in the page file's encoding (as PageText gives it in a UTF-8 file),
    /// once it is read; 0 when there is no such page. Waits only for the pages up to i and
    /// decodes nothing.
    size_t PageSize(int index);

    /// A notice for the user that the last write brought with it, once; nothing when there is
    /// none: the text after a NUL that the read dropped is kept in a backup; the page file had
    /// been replaced from outside and that version is kept in a backup (the first time of a
    /// run); no version of the file could be kept (the first time of a run).
    std::optional<std::string> TakeNotice();

private:
    class TBackgroundRead;
    // Takes the pages read so far and waits, while the read goes on, until there are `count`.
    // Throws the read's error.
    void NeedPages(size_t count);
    const std::vector<std::string_view>& Pieces();
    void KeepBackup();
    void KeepOutsideVersion();
    void AddNotice(const std::string& text);
    void DropAsRead();
    std::vector<std::string_view> AsReadPieces() const;
    // Page i as characters.
    const std::string& Text(size_t index) const;
    void TakeEncoding(const TEncoding& encoding);
    void EncodeChanged();
    void ConvertToUtf8();
    void KeepLoaded(size_t index);

    std::vector<std::string> m_pages; // the pages read so far, and any added
    TStrings& m_editorLines;
    std::vector<std::string_view> m_buffer; // the file's pieces while it is written
    int m_current = 0;
    std::string m_fileName;
    TFolderLock m_folderLock; // no other process keeps this page file as its store meanwhile
    bool m_unsaved = false;   // the pages differ from the file as last read or written
    // The page file as read, until the run's first write has kept it as a backup. Its start,
    // as far as it is in the written form, is the first m_asReadWritten bytes of what the
    // pages as loaded (the first m_loadedPages) give when written, with the text of each as
    // loaded kept aside in m_loadedText when it changes; m_asReadRest holds the bytes after.
    size_t m_asReadWritten = 0;
    std::string m_asReadRest;
    bool m_backupDue = false;
    bool m_keepLoaded = false; // a changed page's text as loaded may still be needed
    size_t m_loadedPages = 0;
    std::map<size_t, std::string> m_loadedText;
    std::optional<std::string> m_notice;
    // The page file's encoding. In a legacy one, m_texts caches the pages as characters and
    // holds the text of the pages in m_changed, whose bytes are made when they are written;
    // in UTF-8, m_changed holds the pages changed while the encoding may still turn out other.
    const TEncoding* m_encoding = &Utf8Encoding();
    mutable std::map<size_t, std::string> m_texts;
    std::set<size_t> m_changed;
    bool m_madeUtf8 = false;                 // a write is to turn the legacy file into UTF-8 and say so
    std::string m_runBackup;                 // the backup this run made of the file as read
    std::unique_ptr<TBackgroundRead> m_read; // until every page has been taken
    std::exception_ptr m_readError;          // the background read failed part way

    // What the page file on disk is known to be, and what the user has been told of it.
    std::optional<TFileIdentity> m_onDisk;       // the page file as last read or written; none: no file
    bool m_toldOutside = false;                  // a replacement from outside has been told of
    bool m_toldNoVersion = false;                // a version that could not be kept has been told of
    std::optional<std::string> m_versionNotKept; // why the last try to keep a version failed
};
