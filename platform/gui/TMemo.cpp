#include "TMemo.h"

#include "TDockLayout.h"
#include "TMemoEditor.h"
#include "TPlainLayout.h"
#include "TextCodec.h"
#include "WrapRule.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {

constexpr size_t LineEndBytes = 2; // CR LF after every line of Lines().Text()

// The byte offset in Lines().Text() of the character position `position`.
size_t ByteOffset(const QTextDocument& document, int position)
{
    const QTextBlock block = document.findBlock(position);
    size_t bytes = 0;
    for (QTextBlock b = document.begin(); b.isValid() && b != block; b = b.next())
        bytes += TextToBytes(b.text()).size() + LineEndBytes;
    const QString text = block.text();
    return bytes + TextToBytes(QStringView(text).left(position - block.position())).size();
}

// The character position of byte `offset` of Lines().Text(); an offset inside a line end is
// the end of its line.
int Position(const QTextDocument& document, size_t offset)
{
    size_t bytes = 0;
    for (QTextBlock b = document.begin(); b.isValid(); b = b.next()) {
        const std::string line = TextToBytes(b.text());
        if (offset <= bytes + line.size())
            return b.position() +
                   static_cast<int>(BytesToText(std::string_view(line).substr(0, offset - bytes)).size());
        if (offset < bytes + line.size() + LineEndBytes)
            return b.position() + b.length() - 1;
        bytes += line.size() + LineEndBytes;
    }
    return document.characterCount() - 1;
}

} // namespace

TMemo::TMemo(QWidget* parent, const char* name)
    : TControl(parent, name), m_editor(new TMemoEditor(this)),
      m_lines(std::make_unique<TMemoLines>(*m_editor))
{
    auto* dock = new TDockLayout(this);
    dock->AddWidget(m_editor, TAlign::Client);
    m_editor->setObjectName(objectName() + QStringLiteral("Editor"));
    m_editor->setFrameStyle(0);
    m_editor->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_editor->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The editor would take dropped files as text; drops belong to the form.
    m_editor->setAcceptDrops(false);
    m_editor->viewport()->setAcceptDrops(false);
    setFocusProxy(m_editor);
    m_editor->setDocument(NewDocument());
    m_pages = std::make_unique<TPageDocuments>(
        *static_cast<TMemoEditor*>(m_editor), [this] { return NewDocument(); },
        [this] { return m_lines->Text(); });
    m_lines->SetPages(m_pages.get());
}

TMemo::~TMemo() = default;

QTextDocument* TMemo::NewDocument()
{
    // The memo owns its documents, so that one kept for a page outlives the editor's turn to
    // another; each is laid out as a memo's text is.
    auto* document = new QTextDocument(this);
    document->setDocumentLayout(new TPlainLayout(document));
    if (const QTextDocument* shown = m_editor->document()) {
        document->setDefaultFont(shown->defaultFont());
        document->setDocumentMargin(shown->documentMargin());
        document->setDefaultTextOption(shown->defaultTextOption());
    }
    // Typing or pasting a run that word wrap cannot break switches the wrap before the
    // layout of the change.
    connect(document, &QTextDocument::contentsChange, this, [this](int from, int, int added) {
        FitWrapToEdit(*m_editor, from, added);
        if (m_pages)
            m_pages->Edited();
    });
    connect(document, &QTextDocument::contentsChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
    return document;
}

void TMemo::SetPage(int page)
{
    m_pages->Expect(page);
}

void TMemo::SelectAll()
{
    m_editor->selectAll();
}

TByteRange TMemo::SelectionBytes() const
{
    const QTextCursor cursor = m_editor->textCursor();
    const QTextDocument& document = *m_editor->document();
    const size_t start = ByteOffset(document, cursor.selectionStart());
    return {start, cursor.hasSelection() ? ByteOffset(document, cursor.selectionEnd()) : start};
}

void TMemo::SelectBytes(size_t start, size_t end)
{
    const QTextDocument& document = *m_editor->document();
    QTextCursor cursor = m_editor->textCursor();
    cursor.setPosition(Position(document, start));
    cursor.setPosition(Position(document, end), QTextCursor::KeepAnchor);
    m_editor->setTextCursor(cursor);
    m_editor->ensureCursorVisible();
}

std::string TMemo::SelectedText() const
{
    QString text = m_editor->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return TextToBytes(text);
}

void TMemo::CommitComposition()
{
    static_cast<TMemoEditor*>(m_editor)->CommitComposition();
}

void TMemo::SetReadOnly(bool on)
{
    m_editor->setReadOnly(on);
}

void TMemo::SetScrollBars(TScrollBars bars)
{
    m_editor->setVerticalScrollBarPolicy(bars == TScrollBars::Vertical ? Qt::ScrollBarAlwaysOn
                                                                       : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetMargin(int pixels)
{
    m_editor->document()->setDocumentMargin(pixels);
}

void TMemo::SetCentered(bool on)
{
    // The plain editor lays every line out by the document's default option and ignores the
    // alignment of block formats.
    QTextDocument* document = m_editor->document();
    QTextOption option = document->defaultTextOption();
    option.setAlignment(on ? Qt::AlignHCenter : Qt::AlignLeft);
    document->setDefaultTextOption(option);
}
