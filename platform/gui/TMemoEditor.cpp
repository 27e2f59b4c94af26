#include "TMemoEditor.h"

#include "TextCodec.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>

namespace {

const QString PlainText = QStringLiteral("text/plain");

bool IsTab(const QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    const int key = static_cast<const QKeyEvent*>(event)->key();
    return key == Qt::Key_Tab || key == Qt::Key_Backtab;
}

} // namespace

TMemoEditor::TMemoEditor(QWidget* parent) : QPlainTextEdit(parent) {}

bool TMemoEditor::event(QEvent* event)
{
    // The widget's own Tab handling would move the focus, or insert a tab character when it
    // finds no other control to move to. Taken here, the key goes no further: the form has
    // seen it already (key preview), and no parent may turn it into a focus change.
    if (IsTab(event)) {
        event->accept();
        return true;
    }
    return QPlainTextEdit::event(event);
}

QMimeData* TMemoEditor::createMimeDataFromSelection() const
{
    // The document's own plain-text export turns no-break spaces into spaces and line
    // separators into line breaks; the selection's text is taken as it is instead, with
    // only the breaks between lines written as line feeds.
    QString text = textCursor().selectedText();
    text.replace(QChar::ParagraphSeparator, u'\n');
    const std::string bytes = TextToBytes(text);
    auto* mime = new QMimeData;
    mime->setData(PlainText, QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return mime;
}

bool TMemoEditor::canInsertFromMimeData(const QMimeData* source) const
{
    return source->hasFormat(PlainText) || QPlainTextEdit::canInsertFromMimeData(source);
}

void TMemoEditor::insertFromMimeData(const QMimeData* source)
{
    if (!source->hasFormat(PlainText) || isReadOnly()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // The bytes are decoded the way a page is, so what a copy from the memo carried comes
    // back exactly, and any line ending (CR LF, LF or a lone CR) starts a new line.
    const QByteArray bytes = source->data(PlainText);
    QTextCursor cursor = textCursor();
    cursor.insertText(
        BytesToText(std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())), true));
    setTextCursor(cursor);
    ensureCursorVisible();
}
