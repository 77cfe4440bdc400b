#include "platform/ListboxDelegate.h"

#include <QApplication>
#include <QStyle>

#include "platform/ListboxImpl.h"
#include "platform/TextDirection.h"

namespace platform {

void ListboxDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                            const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // The selection marks a whole row; no single cell of it is outlined as
    // the table's current cell.
    opt.state &= ~QStyle::State_HasFocus;
    // A cell's text runs in its own direction, not in the list's: the style
    // then shortens a long text at its logical end, so a right-to-left one
    // ends in "…" at its left. Its alignment is first resolved in the list's
    // direction, so that the text keeps its place in the cell (a column
    // aligned left keeps every text at its left edge).
    const Qt::LayoutDirection direction = TextDirectionOf(opt.text);
    if (direction != opt.direction) {
        opt.displayAlignment = QStyle::visualAlignment(opt.direction, opt.displayAlignment);
        opt.direction = direction;
    }
    if (mImpl && mImpl->paintCellBackground(painter, opt.rect, index.row(), index.column())) {
        opt.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
        opt.backgroundBrush = Qt::NoBrush;
        opt.features &= ~QStyleOptionViewItem::Alternate;
    }
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

QSize ListboxDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (mImpl && mImpl->rowHeight > 0) size.setHeight(mImpl->rowHeight);
    return size;
}

}  // namespace platform
