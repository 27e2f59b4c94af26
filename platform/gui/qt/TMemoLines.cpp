/*
 * Presents the editor's document as lines of bytes. Reads go straight to the document and do not
 * see text still pending; changes made during an update gather in one pending text, which the
 * outermost EndUpdate() puts in at once. A stored page goes through the page documents when they
 * are set, while added lines replace the text as an edit.
 */
#include "TMemoLines.h"

#include "TextCodec.h"
#include "WrapRule.h"

#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextDocument>

namespace {

// A block's text as bytes. Block texts hold no line breaks, except a CR that a paste may
// have brought in; it becomes a line break of its own when the page is stored.
std::string BlockBytes(const QTextBlock& block)
{
    return TextToBytes(block.text());
}

} // namespace

int TMemoLines::Count() const
{
    const QTextDocument* doc = m_editor.document();
    const int blocks = doc->blockCount();
    // A block's length includes its separator, so 1 means empty: "a\nb\n" has three blocks but
    // counts 2, and an empty document counts 0.
    return doc->lastBlock().length() <= 1 ? blocks - 1 : blocks;
}

std::string TMemoLines::Strings(int index) const
{
    const QTextBlock block = m_editor.document()->findBlockByNumber(index);
    return block.isValid() ? BlockBytes(block) : std::string();
}

void TMemoLines::Clear()
{
    if (m_updates > 0) {
        m_pending = true;
        m_pendingIsStored = false;
        m_pendingText.clear();
        return;
    }
    m_editor.clear();
    // Clearing resets Qt's modified flag, so it is set again for Changed() to report an edit.
    m_editor.document()->setModified(true);
}

void TMemoLines::Add(const std::string& line)
{
    // Outside an update, Add opens one of its own and calls itself, now with m_updates at 1.
    if (m_updates == 0) {
        BeginUpdate();
        m_pending = true;
        m_pendingText = m_editor.toPlainText();
        Add(line);
        EndUpdate();
        return;
    }
    if (!m_pending) {
        m_pending = true;
        m_pendingText = m_editor.toPlainText();
    }
    m_pendingIsStored = false;
    // An unfinished last line is ended first: "a" plus "b" becomes "a\nb\n".
    if (!m_pendingText.isEmpty() && !m_pendingText.endsWith(u'\n'))
        m_pendingText += u'\n';
    m_pendingText += BytesToText(line);
    m_pendingText += u'\n';
}

void TMemoLines::BeginUpdate()
{
    if (m_updates++ == 0)
        m_editor.setUpdatesEnabled(false);
}

void TMemoLines::EndUpdate()
{
    // An unmatched call is ignored, and inner calls only count down.
    if (m_updates == 0 || --m_updates > 0)
        return;
    Flush();
    m_editor.setUpdatesEnabled(true);
}

void TMemoLines::Flush()
{
    if (!m_pending)
        return;
    m_pending = false;
    if (m_pendingIsStored && m_pages) {
        m_pages->Show(m_pendingText, m_pendingPrint);
    } else {
        FitWrapToText(m_editor, m_pendingText);
        m_editor.setPlainText(m_pendingText);
        // Replacing the text through the list is an edit unless it put a stored page in.
        m_editor.document()->setModified(!m_pendingIsStored);
    }
    m_pendingIsStored = false;
    m_pendingText.clear();
    m_pendingText.squeeze();
}

std::string TMemoLines::Text() const
{
    std::string text;
    const QTextDocument* doc = m_editor.document();
    // The character count covers one separator per block; the block count adds room for the second
    // byte of each CR LF.
    text.reserve(static_cast<size_t>(doc->characterCount()) + static_cast<size_t>(doc->blockCount()));
    const QTextBlock last = doc->lastBlock();
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next()) {
        if (block == last && block.length() <= 1)
            break;
        text += BlockBytes(block);
        text += "\r\n";
    }
    if (m_pages)
        m_pages->Read(PrintOf(text));
    return text;
}

void TMemoLines::SetText(const std::string& text)
{
    // Inside an outer update the page waits for the last EndUpdate(), and replaces whatever was
    // pending.
    BeginUpdate();
    m_pending = true;
    m_pendingIsStored = true;
    m_pendingText = BytesToText(text, true);
    if (m_pages)
        m_pendingPrint = PrintOf(text);
    EndUpdate();
}

bool TMemoLines::Changed() const
{
    return m_editor.document()->isModified();
}

void TMemoLines::MarkUnchanged()
{
    m_editor.document()->setModified(false);
    // The pages take the print from the last Text() call, unless an edit came in between, so
    // Text() has to run first.
    if (m_pages)
        m_pages->MarkUnchanged();
}
