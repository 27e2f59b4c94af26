/*
 * Docks items against the edges of a rectangle that shrinks as they are placed. Each alignment has
 * its own pass, so the order of adding counts only among items of the same alignment. The layout
 * owns its items until takeAt hands one out, and sizeHint adds up the extents that the passes will
 * cut off.
 */
#include "TDockLayout.h"

#include <QWidget>

#include <algorithm>

TDockLayout::TDockLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    // Keeps the layout from imposing its own size limits on the window.
    setSizeConstraint(QLayout::SetNoConstraint);
}

TDockLayout::~TDockLayout()
{
    // Frees the layout items only; the widgets they wrap belong to their parent widget.
    for (const TItem& entry : m_items)
        delete entry.item;
}

void TDockLayout::AddWidget(QWidget* widget, TAlign alignment)
{
    addChildWidget(widget);
    m_items.append({new QWidgetItem(widget), alignment});
    invalidate();
}

void TDockLayout::addItem(QLayoutItem* item)
{
    // No pass of setGeometry handles None, so an item added this way is never placed by this
    // layout.
    m_items.append({item, TAlign::None});
}

QLayoutItem* TDockLayout::itemAt(int index) const
{
    return index >= 0 && index < m_items.size() ? m_items[index].item : nullptr;
}

QLayoutItem* TDockLayout::takeAt(int index)
{
    if (index < 0 || index >= m_items.size())
        return nullptr;
    return m_items.takeAt(index).item;
}

void TDockLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QMargins margins = contentsMargins();
    int left = rect.left() + margins.left();
    int top = rect.top() + margins.top();
    // QRect's right and bottom are the last pixels inside; with + 1, right - left is the width.
    int right = rect.right() - margins.right() + 1; // exclusive
    int bottom = rect.bottom() - margins.bottom() + 1;

    auto place = [](QLayoutItem* item, int x, int y, int w, int h) {
        item->setGeometry(QRect(x, y, std::max(w, 0), std::max(h, 0)));
    };
    // In 200 x 100, a Top item 20 high gets 200 x 20, a Left item 50 wide then gets 50 x 80, and
    // Client the remaining 150 x 80.
    for (TAlign pass : {TAlign::Top, TAlign::Bottom, TAlign::Left, TAlign::Right, TAlign::Client}) {
        for (const TItem& entry : m_items) {
            // Hidden widgets count as empty and take up no strip.
            if (entry.align != pass || entry.item->isEmpty())
                continue;
            const QSize hint = entry.item->sizeHint();
            switch (pass) {
            case TAlign::Top: {
                // Cut to the height still free, so that late items shrink to nothing instead of
                // running past the opposite edge.
                const int h = std::min(hint.height(), std::max(bottom - top, 0));
                place(entry.item, left, top, right - left, h);
                top += h;
                break;
            }
            case TAlign::Bottom: {
                const int h = std::min(hint.height(), std::max(bottom - top, 0));
                place(entry.item, left, bottom - h, right - left, h);
                bottom -= h;
                break;
            }
            case TAlign::Left: {
                const int w = std::min(hint.width(), std::max(right - left, 0));
                place(entry.item, left, top, w, bottom - top);
                left += w;
                break;
            }
            case TAlign::Right: {
                const int w = std::min(hint.width(), std::max(right - left, 0));
                place(entry.item, right - w, top, w, bottom - top);
                right -= w;
                break;
            }
            // Client takes nothing off the rectangle: several such items would share the same
            // place.
            case TAlign::Client: place(entry.item, left, top, right - left, bottom - top); break;
            case TAlign::None: break;
            }
        }
    }
}

QSize TDockLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    int width = margins.left() + margins.right();
    int height = margins.top() + margins.bottom();
    for (const TItem& entry : m_items) {
        const QSize hint = entry.item->sizeHint();
        if (entry.align == TAlign::Top || entry.align == TAlign::Bottom)
            height += hint.height();
        else if (entry.align == TAlign::Left || entry.align == TAlign::Right)
            width += hint.width();
    }
    return {width, height};
}
