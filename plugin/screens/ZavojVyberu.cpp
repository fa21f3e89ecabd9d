#include "ZavojVyberu.h"

#include <QPainter>

void TZavojVyberu::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    if (option.state & QStyle::State_Selected) {
        const QVariant pozadi = index.data(Qt::BackgroundRole);
        if (pozadi.canConvert<QBrush>()) {
            painter->fillRect(option.rect, pozadi.value<QBrush>());
        }
    }
    QStyledItemDelegate::paint(painter, option, index);
}
