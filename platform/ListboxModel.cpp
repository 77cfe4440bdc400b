/*
 * Serves the view's cell texts from the fixed-size rows: an ordinary row's text comes from its
 * kept cells, a value row's from the formatter, made afresh at each call. Appended rows wait in
 * rows until one queued flush tells the view; inserts, removals and column changes flush first, so
 * mShown equals the stored count before the view hears of them. The cells of ordinary rows live in
 * a table of numbered places whose freed places are reused.
 */
#include "platform/ListboxModel.h"

#include <utility>

namespace platform {

QString ListboxText(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string ListboxModel::cellText(size_t row, int column) const {
    const ListRow& r = rows[row];
    const auto at = static_cast<size_t>(column);
    if (r.cells()) {
        const auto& cells = ordinary(r).cells;
        // A column past the row's stored cells reads as an empty text.
        return at < cells.size() ? cells[at] : std::string();
    }
    // Without a formatter, a value row's cells all read as empty.
    if (!formatter) return std::string();
    Listbox::ValueRow values;
    values.key = r.key;
    values.numbers[0] = r.number;
    values.numbers[1] = r.smallNumber;
    for (size_t i = 0; i < 4; ++i) values.texts[i] = texts.text(r.texts[i]);
    return formatter(values, column);
}

ListboxModel::RowCells& ListboxModel::cellsOf(size_t row) {
    ListRow& r = rows[row];
    if (!r.cells()) {
        auto cells = std::make_unique<RowCells>();
        for (int column = 0; column < columns; ++column) cells->cells.push_back(cellText(row, column));
        // Only column 0 gets a tag, the key; the other columns have none.
        cells->tags.emplace_back(r.key);
        r.setCells(keepOrdinary(std::move(cells)));
    }
    // Places are counted from 1, so place 1 is mOrdinary[0]; 0 marks a value row.
    return *mOrdinary[r.cells() - 1];
}

ListRow ListboxModel::ordinaryRow(std::vector<std::string>&& cells) {
    auto kept = std::make_unique<RowCells>();
    kept->cells = std::move(cells);
    ListRow row{};
    row.setCells(keepOrdinary(std::move(kept)));
    return row;
}

QVariant ListboxModel::data(const QModelIndex& index, int role) const {
    // Rows past mShown are not yet known to the view, so they give nothing.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= mShown) return {};
    return ListboxText(cellText(static_cast<size_t>(index.row()), index.column()));
}

QVariant ListboxModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    const auto column = static_cast<size_t>(section);
    return column < headings.size() ? ListboxText(headings[column]) : QString();
}

void ListboxModel::flush() {
    const int count = static_cast<int>(rows.size());
    if (mShown >= count) return;
    if (mShown == 0) {
        // A view that shows nothing yet (a refill) takes the rows as a
        // reset: far cheaper for it than an insertion of the same rows.
        beginResetModel();
        mShown = count;
        endResetModel();
        return;
    }
    // For example, with 10 rows shown and 15 stored, rows 10 to 14 are announced and mShown
    // becomes 15.
    beginInsertRows({}, mShown, count - 1);
    mShown = count;
    endInsertRows();
}

void ListboxModel::appendRows(ListboxRowStore& added, ListboxTextTable& addedTexts) {
    if (rows.size() == 0) {
        // No row refers to the texts or the ordinary rows kept so far.
        rows = std::move(added);
        texts = std::move(addedTexts);
        mOrdinary.clear();
        mFreeOrdinary.clear();
    } else {
        for (size_t i = 0; i < added.size(); ++i) {
            ListRow row = added[i];
            // The added rows' text numbers index addedTexts, so each is found or added again in
            // this model's table.
            for (uint32_t& text : row.texts) text = texts.add(addedTexts.text(text));
            rows.push_back(row);
        }
    }
    postFlush();
}

void ListboxModel::postFlush() {
    // Only one flush is queued at a time; every append until it runs shares it.
    if (!mFlushPosted) {
        mFlushPosted = true;
        QMetaObject::invokeMethod(
            this,
            [this] {
                mFlushPosted = false;
                flush();
            },
            Qt::QueuedConnection);
    }
}

void ListboxModel::insertRowAt(int at, const ListRow& row) {
    // The view must already count every stored row, or the insertion it is told of would not match
    // the model.
    flush();
    beginInsertRows({}, at, at);
    rows.insert(static_cast<size_t>(at), row);
    ++mShown;
    endInsertRows();
}

void ListboxModel::removeRowAt(int at) {
    flush();
    beginRemoveRows({}, at, at);
    const ListRow removed = rows[static_cast<size_t>(at)];
    rows.erase(static_cast<size_t>(at));
    --mShown;
    endRemoveRows();
    // The removed row's place joins the free list for keepOrdinary to reuse.
    if (const uint32_t cells = removed.cells()) {
        mOrdinary[cells - 1].reset();
        mFreeOrdinary.push_back(cells);
    }
}

void ListboxModel::clear() {
    // The rows go first, so no row refers to a text or a place cleared after them.
    replaceRows({});
    texts.clear();
    mOrdinary.clear();
    mFreeOrdinary.clear();
}

void ListboxModel::replaceRows(ListboxRowStore replacement) {
    beginResetModel();
    rows = std::move(replacement);
    // A reset shows every row, so a flush still queued finds nothing to do.
    mShown = static_cast<int>(rows.size());
    endResetModel();
}

void ListboxModel::setColumns(int count) {
    flush();
    beginResetModel();
    columns = count;
    endResetModel();
}

void ListboxModel::cellChanged(int row, int column) {
    // The view has not seen this row yet; it will read the new text once the row is flushed.
    if (row >= mShown) return;
    const QModelIndex at = index(row, column);
    emit dataChanged(at, at, {Qt::DisplayRole});
}

uint32_t ListboxModel::keepOrdinary(std::unique_ptr<RowCells> cells) {
    // Returns the place's number, counted from 1 as ListRow::cells expects.
    if (!mFreeOrdinary.empty()) {
        const uint32_t slot = mFreeOrdinary.back();
        mFreeOrdinary.pop_back();
        mOrdinary[slot - 1] = std::move(cells);
        return slot;
    }
    mOrdinary.push_back(std::move(cells));
    return static_cast<uint32_t>(mOrdinary.size());
}

}  // namespace platform
