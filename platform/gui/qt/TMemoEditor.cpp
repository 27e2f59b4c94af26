#include "TMemoEditor.h"

#include "TextCodec.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QScopedValueRollback>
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

void TMemoEditor::CommitComposition()
{
    // An open composition belongs to the input method: the editor only shows it, and its
    // text holds none of it. Committing hands it over at once, before the text is read, and
    // closes the composition, so it cannot turn up later somewhere else.
    if (!hasFocus())
        return;
    const QScopedValueRollback<bool> committing(m_committing, true);
    QGuiApplication::inputMethod()->commit();
}

void TMemoEditor::inputMethodEvent(QInputMethodEvent* event)
{
    const QString& commit = event->commitString();
    if (m_committing) {
        m_echo = commit;
    } else if (!m_echo.isEmpty()) {
        // An IBus engine that commits its composition itself when the input context is reset
        // (Anthy set to commit on focus out, for one) sends it again after the client's own
        // commit, and later: after a page flip it would land on the other page. That second
        // copy comes before anything else the input method sends; whatever else comes first
        // shows that the engine sends none.
        const bool echo =
            commit == m_echo && event->preeditString().isEmpty() && event->replacementLength() == 0;
        if (echo || !commit.isEmpty() || !event->preeditString().isEmpty())
            m_echo.clear();
        if (echo) {
            event->accept();
            return;
        }
    }
    QPlainTextEdit::inputMethodEvent(event);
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
