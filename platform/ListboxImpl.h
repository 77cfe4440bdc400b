/*
 * Keeps a Listbox's settings (column widths text, row height, selection kind, sort column and
 * direction) beside its model and view, and checks row and column numbers against the model before
 * any access. The delegate takes rowHeight as every row's height when positive.
 */
#pragma once
// Private to platform/: what a Listbox keeps beside its Control, shared by
// the list, its view and its delegate.
#include <QPoint>
#include <QPointer>
#include <QRect>

#include <string>

#include "platform/Exceptions.h"
#include "platform/Listbox.h"
#include "platform/ListboxModel.h"
#include "platform/ListboxView.h"

class QPainter;

namespace platform {

struct Listbox::Impl {
    Listbox* owner = nullptr;
    ListboxModel* model = nullptr;
    QPointer<ListboxView> view;
    std::string widths;
    int rowHeight = 20;
    int selectionType = SelectionSingle;
    int sortColumn = -1;
    bool sortAscending = true;

    void checkRow(int row) const {
        // Counts every stored row, shown by the view or not yet flushed, so a row appended a
        // moment ago can be read at once.
        if (row < 0 || row >= static_cast<int>(model->rows.size()))
            throw OutOfBoundsException("The list has no row " + std::to_string(row) + ".");
    }
    void checkCell(int row, int column) const {
        checkRow(row);
        if (column < 0 || column >= model->columns)
            throw OutOfBoundsException("The list has no column " + std::to_string(column) + ".");
    }
    void applyColumnWidths();
    bool mouseDown(QPoint inList);
    void headerPress(QPoint inList, int column);
    void sortBy(int column);
    void selectRowAsClick(int row);
    bool paintCellBackground(QPainter* painter, const QRect& rect, int row, int column);
};

}  // namespace platform
