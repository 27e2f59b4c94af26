#pragma once

#include <QPlainTextDocumentLayout>

// The plain text layout of a memo's document, without its search for the widest block.
//
// Qt's plain layout keeps the width of the widest block it has laid out, for the horizontal
// scroll bar. When an edit makes that block narrower, it measures every block of the document
// again to find the next widest, and gives each block that was never shown a text layout of
// its own on the way: on a page of 200,000 lines the key that does it takes tens of
// milliseconds and leaves about seven times the page's size allocated. Which key does it is
// chance: the first block shown is often the widest, so typing at the top of a large page
// (where the caret is when the page comes in) is the usual one. A memo wraps at its width and
// never scrolls sideways, so the widest block is of no use to it: this layout lays out the
// blocks that are shown and the block an edit touches itself, into the same lines as Qt's
// would, and keeps no widest block.
class TPlainLayout final : public QPlainTextDocumentLayout {
    Q_OBJECT
public:
    explicit TPlainLayout(QTextDocument* document);

    QRectF blockBoundingRect(const QTextBlock& block) const override;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override;

private:
    /// Breaks `block` into lines at the layout's width; true when its number of lines changed.
    bool LayOut(const QTextBlock& block) const;
    /// Says once, after the event at hand, that the document's height changed with blocks laid
    /// out on the way (while the editor works out its scroll bar, say, which must not be told
    /// from inside).
    void SizeChangedLater() const;

    mutable bool m_sizeChangePending = false;
    int m_blocks; // the document's blocks as the last change left them
};
