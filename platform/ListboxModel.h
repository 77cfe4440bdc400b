#pragma once
// Private to platform/: the Qt model behind a Listbox's view.
#include <QAbstractTableModel>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/Listbox.h"
#include "platform/ListboxRowStore.h"
#include "platform/ListboxTextTable.h"
#include "platform/Variant.h"

namespace platform {

// A text of the list as Qt shows it.
QString ListboxText(const std::string& text);

// The rows themselves; the view asks only for the rows it shows. Appended
// rows reach the view in one batch (flush): before the list next does anything with its view, or when
// control returns to the event loop, so filling a list of 100,000 rows is
// one insertion for the view, not 100,000.
class ListboxModel final : public QAbstractTableModel {
public:
    // The cells and tags of an ordinary row.
    struct RowCells {
        std::vector<std::string> cells;
        std::vector<Variant> tags;
        Variant rowTag;
    };

    ListboxRowStore rows;
    std::vector<std::string> headings;
    int columns = 1;
    ListboxTextTable texts;
    Listbox::ValueFormatter formatter;

    std::string cellText(size_t row, int column) const;
    const RowCells& ordinary(const ListRow& row) const { return *mOrdinary[row.cells() - 1]; }
    // The cells of a row, turning a value row into an ordinary one with the
    // same texts and tag.
    RowCells& cellsOf(size_t row);
    ListRow ordinaryRow(std::vector<std::string>&& cells);

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : mShown; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : columns;
    }
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Tells the view about rows appended since the last flush.
    void flush();
    void appendRow(const ListRow& row) {
        rows.push_back(row);
        postFlush();
    }
    // Appends rows made apart, with their texts. Into an empty list they
    // move whole: no row is copied, no text looked up again.
    void appendRows(ListboxRowStore& added, ListboxTextTable& addedTexts);
    void postFlush();
    void insertRowAt(int at, const ListRow& row);
    void removeRowAt(int at);
    void clear();
    void replaceRows(ListboxRowStore replacement);
    void setColumns(int count);
    void cellChanged(int row, int column);
    void headingsChanged() { emit headerDataChanged(Qt::Horizontal, 0, columns - 1); }

private:
    uint32_t keepOrdinary(std::unique_ptr<RowCells> cells);

    // The cells of the ordinary rows; a removed row's place is reused.
    std::vector<std::unique_ptr<RowCells>> mOrdinary;
    std::vector<uint32_t> mFreeOrdinary;
    int mShown = 0;
    bool mFlushPosted = false;
};

}  // namespace platform
