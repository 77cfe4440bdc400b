#pragma once
// Private to platform/: how a Listbox's view paints its cells.
#include <QStyledItemDelegate>

#include "platform/Listbox.h"

namespace platform {

// Paints each cell, first offering its background to the CellBackgroundPaint
// event through a Graphics over an image of the cell's size.
class ListboxDelegate final : public QStyledItemDelegate {
public:
    explicit ListboxDelegate(Listbox::Impl* impl) : mImpl(impl) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Listbox::Impl* mImpl;
};

}  // namespace platform
