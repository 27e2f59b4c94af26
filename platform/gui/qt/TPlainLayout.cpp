#include "TPlainLayout.h"

#include <QFontMetrics>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <climits>
#include <cmath>

namespace {

// The mark drawn for a line or paragraph separator when the option asks for room for it.
constexpr char16_t SeparatorMark = 0x21B5;

} // namespace

TPlainLayout::TPlainLayout(QTextDocument* document)
    : QPlainTextDocumentLayout(document), m_blocks(document->blockCount())
{
}

bool TPlainLayout::LayOut(const QTextBlock& block) const
{
    // The same lines Qt's plain layout makes: the document's option and margin, the editor's
    // width (which the frame's width is, the widest block never being wider), leading included.
    const QTextDocument* doc = document();
    const qreal margin = doc->documentMargin();
    const QTextOption option = doc->defaultTextOption();
    QTextLayout* layout = block.layout();
    layout->setTextOption(option);
    qreal extra = 0;
    if (option.flags() & QTextOption::AddSpaceForLineAndParagraphSeparators)
        extra = QFontMetrics(block.charFormat().font()).horizontalAdvance(QChar(SeparatorMark));
    qreal width = QPlainTextDocumentLayout::frameBoundingRect(nullptr).width();
    if (width <= 0)
        width = qreal(INT_MAX);
    width -= 2 * margin + extra;
    qreal height = 0;
    layout->beginLayout();
    for (QTextLine line = layout->createLine(); line.isValid(); line = layout->createLine()) {
        line.setLeadingIncluded(true);
        line.setLineWidth(width);
        line.setPosition(QPointF(margin, height));
        height += line.height();
        if (line.leading() < 0)
            height += std::ceil(line.leading());
    }
    layout->endLayout();
    const int before = block.lineCount();
    QTextBlock(block).setLineCount(block.isVisible() ? layout->lineCount() : 0);
    return block.lineCount() != before;
}

QRectF TPlainLayout::blockBoundingRect(const QTextBlock& block) const
{
    if (block.isValid() && block.layout()->lineCount() == 0 && LayOut(block))
        SizeChangedLater();
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void TPlainLayout::SizeChangedLater() const
{
    if (m_sizeChangePending)
        return;
    m_sizeChangePending = true;
    QTimer::singleShot(0, this, [this] {
        m_sizeChangePending = false;
        emit const_cast<TPlainLayout*>(this)->documentSizeChanged(documentSize());
    });
}

void TPlainLayout::documentChanged(int from, int charsRemoved, int charsAdded)
{
    QTextDocument* doc = document();
    const QTextBlock first = doc->findBlock(from);
    const QTextBlock last = doc->findBlock(std::max(0, from + charsRemoved + charsAdded - 1));
    if (first.isValid() && first == last && m_blocks == doc->blockCount()) {
        // Typing within one line: the block is laid out again, and only a change of its
        // height concerns the rest of the document.
        const qreal before = blockBoundingRect(first).height();
        LayOut(first);
        if (QPlainTextDocumentLayout::blockBoundingRect(first).height() == before) {
            emit updateBlock(first);
            return;
        }
        emit documentSizeChanged(documentSize());
        emit update(QRectF(0., -doc->documentMargin(), 1000000000., 1000000000.));
        return;
    }
    m_blocks = doc->blockCount();
    // Qt's layout forgets the lines of the blocks touched and counts the blocks; it lays
    // nothing out here, and the blocks are laid out again, by this layout, when next shown.
    QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
}
