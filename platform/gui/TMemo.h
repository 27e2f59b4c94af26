#pragma once

#include "TControl.h"
#include "TMemoLines.h"
#include "TPageDocuments.h"

#include <cstddef>
#include <memory>
#include <string>

class QPlainTextEdit;
class QTextDocument;

enum class TScrollBars { None, Vertical };

/// A stretch of the memo's text in bytes of Lines().Text(): [Start, End).
struct TByteRange {
    size_t Start = 0;
    size_t End = 0;
};

// A plain multi-line editor: word wrap at the control's width, a vertical scroll bar only,
// no frame. Its Lines are the logical lines of its text. File drops are left to the form.
class TMemo final : public TControl {
    Q_OBJECT
public:
    TMemo(QWidget* parent, const char* name);
    ~TMemo() override;

    TStrings& Lines() { return *m_lines; }
    QPlainTextEdit* Editor() const { return m_editor; }

    void SelectAll();
    /// Commits the input method's open composition (text composed but not yet committed, as
    /// with Japanese input) into the text at the cursor; nothing when none is open.
    void CommitComposition();
    /// The selection, or the caret as an empty range, in bytes of Lines().Text().
    TByteRange SelectionBytes() const;
    /// Selects bytes [start, end) of Lines().Text() and scrolls them into view.
    void SelectBytes(size_t start, size_t end);
    /// The selected text as bytes, each line break as LF.
    std::string SelectedText() const;
    /// The stored text that Lines() takes in next is page `page` of the run's pages: the page
    /// shown is kept as it stands (caret, selection, scroll position, undo history), and
    /// `page` comes back as it was left, when it was shown before. See TPageDocuments.
    void SetPage(int page);

    /// Runs after every change of the text, by typing or by replacing the lines.
    TNotifyEvent OnChange;
    void SetReadOnly(bool on);
    /// Centres every line (for read-only notes).
    void SetCentered(bool on);
    /// Which scroll bars the memo shows; the vertical one by default.
    void SetScrollBars(TScrollBars bars);
    /// The blank border, in pixels, between the memo's edge and its text.
    void SetMargin(int pixels);

private:
    /// A new empty document, laid out as the memo's are and set up like the one shown.
    QTextDocument* NewDocument();

    QPlainTextEdit* m_editor;
    std::unique_ptr<TMemoLines> m_lines;
    std::unique_ptr<TPageDocuments> m_pages;
};
