#include "TPageDocuments.h"

#include "TMemoEditor.h"
#include "WrapRule.h"

#include <QAbstractTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <utility>

TTextPrint PrintOf(std::string_view bytes)
{
    return {std::hash<std::string_view>{}(bytes), bytes.size()};
}

TPageDocuments::TPageDocuments(TMemoEditor& editor, TNewDocument newDocument, TText text)
    : m_editor(editor), m_newDocument(std::move(newDocument)), m_text(std::move(text))
{
}

TPageDocuments::~TPageDocuments()
{
    for (auto& [page, state] : m_states)
        delete state.Document;
}

void TPageDocuments::Expect(int page)
{
    m_expected = page;
}

void TPageDocuments::Read(TTextPrint print)
{
    m_read = print;
    m_readKnown = true;
}

void TPageDocuments::MarkUnchanged()
{
    if (!m_readKnown)
        return;
    m_print = m_read;
    m_printKnown = true;
}

void TPageDocuments::Edited()
{
    m_printKnown = false;
    m_readKnown = false;
}

void TPageDocuments::PutIn(const QString& text)
{
    FitWrapToText(m_editor, text);
    m_editor.setPlainText(text);
    m_editor.document()->setModified(false);
}

void TPageDocuments::Show(const QString& text, TTextPrint print)
{
    QTextDocument* const leaving = m_editor.document();
    const int page = std::exchange(m_expected, -1);
    if (page < 0) {
        // Not a page of the run's (no turn was announced): the text just takes the editor's
        // place, and whatever page it showed is no longer the one in it.
        m_shown = -1;
        PutIn(text);
        m_print = print;
        m_printKnown = true;
        return;
    }
    if (page == m_shown) {
        // The page shown, shown again: unless its bytes changed on the way through the store,
        // the editor holds it already, history and all.
        if (!m_printKnown || m_print != print) {
            Leave();
            PutIn(text);
            Restore(m_states[page]);
        }
        m_print = print;
        m_printKnown = true;
        return;
    }
    Leave();
    TState& state = m_states[page];
    QTextDocument* coming = nullptr;
    if (state.Document && state.Print == print) {
        coming = std::exchange(state.Document, nullptr);
        m_kept.remove(page);
    } else if (state.Document) {
        Drop(page); // its text changed while it was away: its history would undo into another
    }
    if (coming) {
        // The wrap belongs to the document, and the editor gives the document its own when it
        // turns to it: it has to be the page's before the turn lays out any of it.
        m_editor.setWordWrapMode(state.Wrap);
        if (coming != leaving)
            m_editor.setDocument(coming);
        Restore(state);
    } else {
        // A page seen for the first time, or one whose document went: a new document when the
        // one leaving is kept, which is made the editor's while empty, so that taking it in
        // costs the editor nothing over putting the text into the old one.
        if (m_shown >= 0)
            m_editor.setDocument(m_newDocument());
        PutIn(text);
        if (state.Print == print)
            Restore(state);
    }
    if (m_shown >= 0 && leaving != m_editor.document()) {
        m_states[m_shown].Document = leaving;
        m_kept.push_front(m_shown);
    } else if (leaving != m_editor.document()) {
        delete leaving;
    }
    m_shown = page;
    m_print = print;
    m_printKnown = true;
    Trim();
}

void TPageDocuments::Leave()
{
    if (m_shown < 0)
        return;
    TState& state = m_states[m_shown];
    const QTextCursor cursor = m_editor.textCursor();
    state.Anchor = cursor.anchor();
    state.Position = cursor.position();
    const QTextBlock top = m_editor.TopBlock();
    state.TopBlock = std::max(0, top.blockNumber());
    state.TopLine =
        top.isValid() ? std::max(0, m_editor.verticalScrollBar()->value() - top.firstLineNumber()) : 0;
    state.Wrap = m_editor.wordWrapMode();
    state.Print = m_printKnown ? m_print : PrintOf(m_text());
}

void TPageDocuments::Restore(const TState& state)
{
    QTextDocument* document = m_editor.document();
    const int end = std::max(0, document->characterCount() - 1);
    QTextCursor cursor(document);
    cursor.setPosition(std::clamp(state.Anchor, 0, end));
    cursor.setPosition(std::clamp(state.Position, 0, end), QTextCursor::KeepAnchor);
    m_editor.setTextCursor(cursor);
    // The top block is laid out first, so that its lines count when the scroll position is
    // found from them.
    const QTextBlock top = document->findBlockByNumber(state.TopBlock);
    if (!top.isValid())
        return;
    (void)document->documentLayout()->blockBoundingRect(top);
    m_editor.verticalScrollBar()->setValue(top.firstLineNumber() + state.TopLine);
}

void TPageDocuments::Drop(int page)
{
    TState& state = m_states[page];
    delete std::exchange(state.Document, nullptr);
    m_kept.remove(page);
}

void TPageDocuments::Trim()
{
    // The pages left most recently keep theirs; a document that does not fit goes, and the
    // older ones may still fit beside the rest.
    qsizetype characters = 0;
    size_t count = 0;
    for (auto it = m_kept.begin(); it != m_kept.end();) {
        const int page = *it++;
        const qsizetype size = m_states[page].Document->characterCount();
        if (count + 1 > KeptDocuments || characters + size > KeptCharacters) {
            Drop(page);
            continue;
        }
        ++count;
        characters += size;
    }
}
