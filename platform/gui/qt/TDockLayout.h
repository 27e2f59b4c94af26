#pragma once

#include "DockPlacement.h"
#include "Types.h"

#include <QLayout>
#include <QList>

#include <vector>

// Places its children the way docked controls are placed (see PlaceDocked). It imposes no
// minimum size, so a window can shrink to its title bar.
class TDockLayout final : public QLayout {
public:
    explicit TDockLayout(QWidget* parent = nullptr);
    ~TDockLayout() override;

    /// Adds `widget` docked by `align`; its sizeHint gives the extent it takes.
    void AddWidget(QWidget* widget, TAlign alignment);

    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override { return static_cast<int>(m_items.size()); }
    void setGeometry(const QRect& rect) override;
    QSize sizeHint() const override;
    QSize minimumSize() const override { return {0, 0}; }
    Qt::Orientations expandingDirections() const override { return Qt::Horizontal | Qt::Vertical; }

private:
    /// The items as the placement sees them.
    std::vector<TDockItem> Items() const;

    struct TItem {
        QLayoutItem* item;
        TAlign align;
    };
    QList<TItem> m_items;
};
