#pragma once
// Item painting of the terminal grids: the focused (selected) row keeps its own background colour
// (the state colour of an operation) under the grid's translucent highlight. The styles paint
// either the highlight or the item's background, never both, so the state of the row the worker
// is about to act on would otherwise be hidden.

#include <QStyledItemDelegate>

class TZavojVyberu : public QStyledItemDelegate {
  public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
};
