#include "TMemo.h"

#include "TDockLayout.h"
#include "TMemoEditor.h"
#include "TMemoLines.h"
#include "TPageDocuments.h"
#include "TPlainLayout.h"
#include "TextCodec.h"
#include "WrapRule.h"
#include "qt/Widgets.h"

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

TMemoWidget::TMemoWidget(TWinControl* parent, const char* name)
    : TControlWidget(parent, name), m_editor(new TMemoEditor(this)),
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

TMemoWidget::~TMemoWidget() = default;

QTextDocument* TMemoWidget::NewDocument()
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
        if (!Owner())
            return;
        auto& memo = static_cast<TMemo&>(Control());
        if (memo.OnChange)
            memo.OnChange(&memo);
    });
    return document;
}

TMemo::TMemo(TWinControl* parent, const char* name) : TControl(new TMemoWidget(parent, name)) {}

TStrings& TMemo::Lines()
{
    return Widget(*this).Lines();
}

void TMemo::SetPage(int page)
{
    Widget(*this).Pages().Expect(page);
}

void TMemo::SelectAll()
{
    EditorOf(*this)->selectAll();
}

TByteRange TMemo::SelectionBytes() const
{
    const QTextCursor cursor = EditorOf(*this)->textCursor();
    const QTextDocument& document = *EditorOf(*this)->document();
    const size_t start = ByteOffset(document, cursor.selectionStart());
    return {start, cursor.hasSelection() ? ByteOffset(document, cursor.selectionEnd()) : start};
}

void TMemo::SelectBytes(size_t start, size_t end)
{
    const QTextDocument& document = *EditorOf(*this)->document();
    QTextCursor cursor = EditorOf(*this)->textCursor();
    cursor.setPosition(Position(document, start));
    cursor.setPosition(Position(document, end), QTextCursor::KeepAnchor);
    EditorOf(*this)->setTextCursor(cursor);
    EditorOf(*this)->ensureCursorVisible();
}

std::string TMemo::SelectedText() const
{
    QString text = EditorOf(*this)->textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    return TextToBytes(text);
}

void TMemo::CommitComposition()
{
    static_cast<TMemoEditor*>(EditorOf(*this))->CommitComposition();
}

void TMemo::SetReadOnly(bool on)
{
    EditorOf(*this)->setReadOnly(on);
}

void TMemo::SetScrollBars(TScrollBars bars)
{
    EditorOf(*this)->setVerticalScrollBarPolicy(bars == TScrollBars::Vertical ? Qt::ScrollBarAlwaysOn
                                                                              : Qt::ScrollBarAlwaysOff);
}

void TMemo::SetMargin(int pixels)
{
    EditorOf(*this)->document()->setDocumentMargin(pixels);
}

void TMemo::SetCentered(bool on)
{
    // The plain editor lays every line out by the document's default option and ignores the
    // alignment of block formats.
    QTextDocument* document = EditorOf(*this)->document();
    QTextOption option = document->defaultTextOption();
    option.setAlignment(on ? Qt::AlignHCenter : Qt::AlignLeft);
    document->setDefaultTextOption(option);
}
