#pragma once

#include <QString>
#include <QTextOption>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <list>
#include <string>
#include <string_view>
#include <unordered_map>

class QTextDocument;
class TMemoEditor;

/// What a page's bytes are recognised by: a kept document or caret comes back only to a page
/// whose bytes are still the ones it was kept with.
struct TTextPrint {
    uint64_t Hash = 0;
    size_t Size = 0;
    friend bool operator==(const TTextPrint&, const TTextPrint&) = default;
};

/// The print of `bytes`.
TTextPrint PrintOf(std::string_view bytes);

// What a memo keeps of the pages it has shown in a run, so that coming back to a page finds
// it as it was left: the caret and the selection, the lines scrolled to, and the undo history.
//
// The undo history lives in the page's document, so a page left keeps its whole document and
// comes back by a turn of the editor to it: nothing is put in again, and the turn itself adds
// nothing to the history. Documents are kept for the KeptDocuments pages left most recently,
// as long as they hold no more than KeptCharacters in all; beyond that the page left longest
// ago loses its document (and with it its history) and comes back as a new text. The caret,
// the selection and the scroll position are a few numbers and are kept for every page.
//
// A page comes back as kept only when its bytes are those it was left with; a page whose
// text was changed on the way (the store cleans a line, say) comes back as a new text at
// the top.
class TPageDocuments {
public:
    static constexpr size_t KeptDocuments = 16;
    static constexpr qsizetype KeptCharacters = qsizetype{16} * 1024 * 1024;

    using TNewDocument = std::function<QTextDocument*()>;
    using TText = std::function<std::string()>;

    /// `newDocument` makes an empty document owned by the memo; `text` reads the editor's
    /// text as bytes, as the store would.
    TPageDocuments(TMemoEditor& editor, TNewDocument newDocument, TText text);
    ~TPageDocuments();
    TPageDocuments(const TPageDocuments&) = delete;
    TPageDocuments& operator=(const TPageDocuments&) = delete;

    /// The stored text that comes in next is page `page`.
    void Expect(int page);
    /// Puts in the stored text `text`, whose bytes have the print `print`: the page shown is
    /// kept, and the page expected comes back as kept, or as a new text when nothing is kept.
    /// Without a page expected the text simply replaces the editor's.
    void Show(const QString& text, TTextPrint print);
    /// The editor's text was just read as bytes with the print `print`.
    void Read(TTextPrint print);
    /// The text last read is now the page's.
    void MarkUnchanged();
    /// The text shown changed.
    void Edited();

private:
    struct TState {
        int Anchor = 0;
        int Position = 0;
        int TopBlock = 0;
        int TopLine = 0;
        QTextOption::WrapMode Wrap = QTextOption::WrapAtWordBoundaryOrAnywhere;
        TTextPrint Print;
        QTextDocument* Document = nullptr; // kept, owned here; none when let go
    };

    void Leave();
    void Restore(const TState& state);
    void PutIn(const QString& text);
    void Trim();
    void Drop(int page);

    TMemoEditor& m_editor;
    TNewDocument m_newDocument;
    TText m_text;
    std::unordered_map<int, TState> m_states;
    std::list<int> m_kept; // pages whose documents are kept, the one left last first
    int m_shown = -1;      // the page shown, or none
    int m_expected = -1;   // the page the next stored text is
    TTextPrint m_print;    // the shown text's print, while m_printKnown
    bool m_printKnown = false;
    TTextPrint m_read; // the print of the text last read, while m_readKnown
    bool m_readKnown = false;
};
