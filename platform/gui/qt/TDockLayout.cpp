/*
 * Keeps layout items in the order they were added and leaves the docking arithmetic to PlaceDocked
 * and DockedExtent. Items() describes the list for both, and setGeometry matches the results back
 * by index.
 */
#include "TDockLayout.h"

#include <QWidget>

TDockLayout::TDockLayout(QWidget* parent) : QLayout(parent)
{
    setContentsMargins(0, 0, 0, 0);
    setSpacing(0);
    // Qt's default constraint would derive a window's minimum size from the layout.
    setSizeConstraint(QLayout::SetNoConstraint);
}

TDockLayout::~TDockLayout()
{
    // The layout owns its items; deleting a widget's item leaves the widget alive.
    for (const TItem& entry : m_items)
        delete entry.item;
}

void TDockLayout::AddWidget(QWidget* widget, TAlign alignment)
{
    // Gives the widget the layout's parent widget as its parent, which QLayout leaves to its
    // subclasses.
    addChildWidget(widget);
    m_items.append({new QWidgetItem(widget), alignment});
    invalidate();
}

void TDockLayout::addItem(QLayoutItem* item)
{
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
    // Ownership of the item passes to the caller.
    return m_items.takeAt(index).item;
}

void TDockLayout::setGeometry(const QRect& rect)
{
    QLayout::setGeometry(rect);
    const QMargins margins = contentsMargins();
    const TRect area{rect.left() + margins.left(), rect.top() + margins.top(),
                     rect.width() - margins.left() - margins.right(),
                     rect.height() - margins.top() - margins.bottom()};
    // Needs one place per item, in list order. An item not placed keeps its old geometry.
    const std::vector<TDockPlace> places = PlaceDocked(area, Items());
    for (qsizetype i = 0; i < m_items.size(); ++i) {
        const TDockPlace& place = places[static_cast<size_t>(i)];
        if (place.Placed)
            m_items[i].item->setGeometry(
                QRect(place.Bounds.Left, place.Bounds.Top, place.Bounds.Width, place.Bounds.Height));
    }
}

std::vector<TDockItem> TDockLayout::Items() const
{
    std::vector<TDockItem> items;
    items.reserve(static_cast<size_t>(m_items.size()));
    for (const TItem& entry : m_items) {
        const QSize hint = entry.item->sizeHint();
        // Empty items are flagged, not skipped, so the indexes still match.
        items.push_back({entry.align, {hint.width(), hint.height()}, !entry.item->isEmpty()});
    }
    return items;
}

QSize TDockLayout::sizeHint() const
{
    const QMargins margins = contentsMargins();
    // An extent of 300 by 40 with margins of 2 all round gives 304 by 44.
    const TSize extent = DockedExtent(Items());
    return {extent.Width + margins.left() + margins.right(),
            extent.Height + margins.top() + margins.bottom()};
}
