#include "platform/Listbox.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/GraphicsImpl.h"

namespace platform {

namespace {

QString toQ(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

struct RowCells {
    std::vector<std::string> cells;
    std::vector<Variant> tags;
    Variant rowTag;
};

// One row, of a fixed size (32 bytes, as small as its values allow: a long
// list touches every byte of its rows at each refill): no allocation of its
// own. A value row holds its values, its texts by number in the model's
// table of texts. An ordinary row holds its cells in the model's table of
// ordinary rows: its first text is kOrdinary, its second the number of its
// cells there (counted from 1). Plain data: made with ListRow{}.
struct ListRow {
    static constexpr uint32_t kOrdinary = UINT32_MAX;  // never a text's number
    int64_t number;
    int32_t smallNumber;
    int32_t key;
    uint32_t texts[4];

    uint32_t cells() const { return texts[0] == kOrdinary ? texts[1] : 0; }
    void setCells(uint32_t cells) {
        texts[0] = kOrdinary;
        texts[1] = cells;
    }
};
static_assert(sizeof(ListRow) == 32);

// A value row's values as the list keeps them.
ListRow valueRow(const Listbox::ValueRow& values) {
    if (values.numbers[1] < INT32_MIN || values.numbers[1] > INT32_MAX)
        throw OutOfBoundsException("A list row's second number must fit in 32 bits.");
    ListRow row{};
    row.key = values.key;
    row.number = values.numbers[0];
    row.smallNumber = static_cast<int32_t>(values.numbers[1]);
    return row;
}

// The rows, in large blocks that never move: a long list grows without
// copying its rows (so filling it never holds them twice) and with one
// allocation per 16,384 rows.
class RowStore {
public:
    size_t size() const { return mCount; }
    ListRow& operator[](size_t row) { return mBlocks[row >> kShift][row & kMask]; }
    const ListRow& operator[](size_t row) const { return mBlocks[row >> kShift][row & kMask]; }
    void push_back(const ListRow& row) {
        if ((mCount >> kShift) == mBlocks.size())
            mBlocks.push_back(std::make_unique_for_overwrite<ListRow[]>(size_t{1} << kShift));
        (*this)[mCount++] = row;
    }
    void insert(size_t at, const ListRow& row) {
        push_back(row);
        for (size_t i = mCount - 1; i > at; --i) (*this)[i] = (*this)[i - 1];
        (*this)[at] = row;
    }
    void erase(size_t at) {
        for (size_t i = at; i + 1 < mCount; ++i) (*this)[i] = (*this)[i + 1];
        --mCount;
        if (mBlocks.size() > (mCount + kMask) >> kShift) mBlocks.pop_back();
    }
    void clear() {
        mBlocks.clear();
        mCount = 0;
    }

private:
    static constexpr size_t kShift = 14;
    static constexpr size_t kMask = (size_t{1} << kShift) - 1;
    std::vector<std::unique_ptr<ListRow[]>> mBlocks;
    size_t mCount = 0;
};

// The texts of value rows, each distinct text kept once (a long list
// repeats a few places, labels and purposes) in large blocks that never
// move; text 0 is the empty text. Found again through an open-addressing
// table of text numbers, which a list of 1,000,000 rows asks four times
// per row.
class TextTable {
public:
    TextTable() { clear(); }
    uint32_t add(std::string_view text) {
        if (text.empty()) return 0;
        const uint64_t hash = hashOf(text);
        size_t slot = hash & mMask;
        for (;; slot = (slot + 1) & mMask) {
            const uint32_t id = mSlots[slot];
            if (id == 0) break;
            const Kept& kept = mTexts[id];
            if (kept.hash == hash && kept.text == text) return id;
        }
        const auto id = static_cast<uint32_t>(mTexts.size());
        mTexts.push_back({keep(text), hash});
        mSlots[slot] = id;
        // At most half full, so that a search ends soon.
        if (mTexts.size() * 2 > mSlots.size()) grow();
        return id;
    }
    std::string_view text(uint32_t id) const { return mTexts[id].text; }
    void clear() {
        mTexts.assign(1, Kept{});
        mSlots.assign(64, 0);
        mMask = mSlots.size() - 1;
        mBlocks.clear();
    }

private:
    struct Kept {
        std::string_view text;
        uint64_t hash = 0;
    };

    static uint64_t hashOf(std::string_view text) {
        uint64_t hash = 0x9E3779B97F4A7C15ull ^ text.size();
        const auto mix = [&hash](uint64_t word) {
            hash = (hash ^ word) * 0xBF58476D1CE4E5B9ull;
            hash ^= hash >> 31;
        };
        const char* p = text.data();
        const size_t n = text.size();
        const auto load = [p](size_t at, size_t bytes) {
            uint64_t word = 0;
            std::memcpy(&word, p + at, bytes);
            return word;
        };
        // Whole words, then the last bytes read in one piece (overlapping
        // the last word read, or in two halves for a short text): no word
        // is put together byte by byte on the stack and read back at once.
        size_t at = 0;
        for (; at + 8 <= n; at += 8) mix(load(at, 8));
        if (at < n) {
            if (n >= 8)
                mix(load(n - 8, 8));
            else if (n >= 4)
                mix(load(0, 4) << 32 | load(n - 4, 4));
            else
                mix(uint64_t(uint8_t(p[0])) << 16 | uint64_t(uint8_t(p[n / 2])) << 8 | uint8_t(p[n - 1]));
        }
        // The table takes the low bits, which the multiplications above fill
        // from below only: texts that differ in their last bytes ("Place 12",
        // "Place 13") must still land apart.
        hash ^= hash >> 32;
        hash *= 0xD6E8FEB86659FD93ull;
        return hash ^ (hash >> 32);
    }
    void grow() {
        mSlots.assign(mSlots.size() * 2, 0);
        mMask = mSlots.size() - 1;
        for (uint32_t id = 1; id < mTexts.size(); ++id) {
            size_t slot = mTexts[id].hash & mMask;
            while (mSlots[slot] != 0) slot = (slot + 1) & mMask;
            mSlots[slot] = id;
        }
    }
    std::string_view keep(std::string_view text) {
        if (mBlocks.empty() || text.size() > room(mBlocks.back())) {
            mBlocks.emplace_back();
            mBlocks.back().reserve(std::max(kBlock, text.size()));
        }
        std::vector<char>& block = mBlocks.back();
        // A block never grows past the room it was made with: growing would
        // move it, and with it every text already viewed in it.
        if (text.size() > room(block))
            throw OutOfBoundsException("A text of the list does not fit in its block.");
        const size_t at = block.size();
        block.insert(block.end(), text.begin(), text.end());
        return {block.data() + at, text.size()};
    }
    static size_t room(const std::vector<char>& block) { return block.capacity() - block.size(); }

    static constexpr size_t kBlock = size_t{64} << 10;
    std::vector<Kept> mTexts;
    std::vector<uint32_t> mSlots;  // text numbers; 0: a free slot
    size_t mMask = 0;
    std::vector<std::vector<char>> mBlocks;
};

// The rows themselves; the view asks only for the rows it shows. Appended
// rows reach the view in one batch (flush): before the list next does anything with its view, or when
// control returns to the event loop, so filling a list of 100,000 rows is
// one insertion for the view, not 100,000.
class ListModel final : public QAbstractTableModel {
public:
    RowStore rows;
    std::vector<std::string> headings;
    int columns = 1;
    TextTable texts;
    Listbox::ValueFormatter formatter;

    std::string cellText(size_t row, int column) const {
        const ListRow& r = rows[row];
        const auto at = static_cast<size_t>(column);
        if (r.cells()) {
            const auto& cells = ordinary(r).cells;
            return at < cells.size() ? cells[at] : std::string();
        }
        if (!formatter) return std::string();
        Listbox::ValueRow values;
        values.key = r.key;
        values.numbers[0] = r.number;
        values.numbers[1] = r.smallNumber;
        for (size_t i = 0; i < 4; ++i) values.texts[i] = texts.text(r.texts[i]);
        return formatter(values, column);
    }
    const RowCells& ordinary(const ListRow& row) const { return *mOrdinary[row.cells() - 1]; }
    // The cells of a row, turning a value row into an ordinary one with the
    // same texts and tag.
    RowCells& cellsOf(size_t row) {
        ListRow& r = rows[row];
        if (!r.cells()) {
            auto cells = std::make_unique<RowCells>();
            for (int column = 0; column < columns; ++column) cells->cells.push_back(cellText(row, column));
            cells->tags.emplace_back(r.key);
            r.setCells(keepOrdinary(std::move(cells)));
        }
        return *mOrdinary[r.cells() - 1];
    }
    ListRow ordinaryRow(std::vector<std::string>&& cells) {
        auto kept = std::make_unique<RowCells>();
        kept->cells = std::move(cells);
        ListRow row{};
        row.setCells(keepOrdinary(std::move(kept)));
        return row;
    }

    int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : mShown; }
    int columnCount(const QModelIndex& parent) const override {
        return parent.isValid() ? 0 : columns;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= mShown) return {};
        return toQ(cellText(static_cast<size_t>(index.row()), index.column()));
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override {
        if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
        const auto column = static_cast<size_t>(section);
        return column < headings.size() ? toQ(headings[column]) : QString();
    }
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
    }

    // Tells the view about rows appended since the last flush.
    void flush() {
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
        beginInsertRows({}, mShown, count - 1);
        mShown = count;
        endInsertRows();
    }
    void appendRow(const ListRow& row) {
        rows.push_back(row);
        postFlush();
    }
    // Appends rows made apart, with their texts. Into an empty list they
    // move whole: no row is copied, no text looked up again.
    void appendRows(RowStore& added, TextTable& addedTexts) {
        if (rows.size() == 0) {
            // No row refers to the texts or the ordinary rows kept so far.
            rows = std::move(added);
            texts = std::move(addedTexts);
            mOrdinary.clear();
            mFreeOrdinary.clear();
        } else {
            for (size_t i = 0; i < added.size(); ++i) {
                ListRow row = added[i];
                for (uint32_t& text : row.texts) text = texts.add(addedTexts.text(text));
                rows.push_back(row);
            }
        }
        postFlush();
    }
    void postFlush() {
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
    void insertRowAt(int at, const ListRow& row) {
        flush();
        beginInsertRows({}, at, at);
        rows.insert(static_cast<size_t>(at), row);
        ++mShown;
        endInsertRows();
    }
    void removeRowAt(int at) {
        flush();
        beginRemoveRows({}, at, at);
        const ListRow removed = rows[static_cast<size_t>(at)];
        rows.erase(static_cast<size_t>(at));
        --mShown;
        endRemoveRows();
        if (const uint32_t cells = removed.cells()) {
            mOrdinary[cells - 1].reset();
            mFreeOrdinary.push_back(cells);
        }
    }
    void clear() {
        replaceRows({});
        texts.clear();
        mOrdinary.clear();
        mFreeOrdinary.clear();
    }
    void replaceRows(RowStore replacement) {
        beginResetModel();
        rows = std::move(replacement);
        mShown = static_cast<int>(rows.size());
        endResetModel();
    }
    void setColumns(int count) {
        flush();
        beginResetModel();
        columns = count;
        endResetModel();
    }
    void cellChanged(int row, int column) {
        if (row >= mShown) return;
        const QModelIndex at = index(row, column);
        emit dataChanged(at, at, {Qt::DisplayRole});
    }
    void headingsChanged() { emit headerDataChanged(Qt::Horizontal, 0, columns - 1); }

private:
    uint32_t keepOrdinary(std::unique_ptr<RowCells> cells) {
        if (!mFreeOrdinary.empty()) {
            const uint32_t slot = mFreeOrdinary.back();
            mFreeOrdinary.pop_back();
            mOrdinary[slot - 1] = std::move(cells);
            return slot;
        }
        mOrdinary.push_back(std::move(cells));
        return static_cast<uint32_t>(mOrdinary.size());
    }

    // The cells of the ordinary rows; a removed row's place is reused.
    std::vector<std::unique_ptr<RowCells>> mOrdinary;
    std::vector<uint32_t> mFreeOrdinary;
    int mShown = 0;
    bool mFlushPosted = false;
};

class ListView;

// Paints each cell, first offering its background to the CellBackgroundPaint
// event through a Graphics over an image of the cell's size.
class ListDelegate final : public QStyledItemDelegate {
public:
    explicit ListDelegate(Listbox::Impl* impl) : mImpl(impl) {}
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    Listbox::Impl* mImpl;
};

}  // namespace

struct Listbox::Impl {
    Listbox* owner = nullptr;
    ListModel* model = nullptr;
    QPointer<ListView> view;
    std::string widths;
    int rowHeight = 20;
    int selectionType = SelectionSingle;
    int sortColumn = -1;
    bool sortAscending = true;

    void checkRow(int row) const {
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

// Value rows in the making: the list's own kind of rows and texts, so that
// adding them to an empty list is a move.
struct Listbox::ValueRows::Store {
    RowStore rows;
    TextTable texts;
};

namespace {

// A table whose rows all have the list's row height: it keeps no layout
// item per row (a tree view would, for every one of a long list's rows).
class ListView final : public QTableView {
public:
    ListView() {
        verticalHeader()->hide();
        verticalHeader()->setMinimumSectionSize(1);
        verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
        verticalHeader()->setDefaultSectionSize(20);
        setShowGrid(false);
        setWordWrap(false);
        setCornerButtonEnabled(false);
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
        setEditTriggers(QAbstractItemView::NoEditTriggers);
        setSelectionBehavior(QAbstractItemView::SelectRows);
        setSelectionMode(QAbstractItemView::SingleSelection);
        setDragEnabled(false);
        setSortingEnabled(false);
        // Tab leaves the list for the next control, as it leaves any other
        // control: a table would walk its cells with it.
        setTabKeyNavigation(false);
        // The list scrolls by whole rows (see alignTopRow).
        setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
        // Headings read as a list's do: from the left, never bold.
        header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        header()->setHighlightSections(false);
        header()->setStretchLastSection(false);
        header()->setSectionsMovable(false);
        header()->setSectionsClickable(false);
        header()->setSectionResizeMode(QHeaderView::Fixed);
        header()->viewport()->installEventFilter(this);
    }

    // The heading row.
    QHeaderView* header() const { return horizontalHeader(); }

    void attach(Listbox::Impl* impl) { mImpl = impl; }
    void detach() { mImpl = nullptr; }

    // A point of the viewport in the list's own coordinates.
    QPoint fromViewport(QPointF p) const { return viewport()->mapTo(this, p.toPoint()); }

    // Tab and Shift+Tab: the focus goes to the next or the previous control.
    void moveFocus(bool next) { focusNextPrevChild(next); }

    // Lays out the rows the model has now, so that the scroll bar's range
    // is theirs before the list scrolls to one of them (Qt lays out a reset
    // or a large insertion only later, and would scroll within the range of
    // the rows it had before).
    void layOutNow() { doItemsLayout(); }

    // Back to the first row: a list emptied and filled again starts there,
    // not where its former rows were scrolled to.
    void scrollToFirstRow() {
        verticalScrollBar()->setValue(0);
        alignTopRow();
    }

protected:
    // Whatever the view does next, it does with every row.
    bool event(QEvent* event) override {
        if (mImpl) mImpl->model->flush();
        return QTableView::event(event);
    }
    bool viewportEvent(QEvent* event) override {
        if (mImpl) mImpl->model->flush();
        return QTableView::viewportEvent(event);
    }

    void resizeEvent(QResizeEvent* event) override {
        QTableView::resizeEvent(event);
        if (mImpl) mImpl->applyColumnWidths();
    }

    // The top row is always whole. Scrolled to its end, a table aligns its
    // last row with the bottom edge, cutting off the top row when the rows
    // do not fill the height exactly; the list shows its last rows from
    // the top instead, with what is left of the height empty below them.
    void scrollContentsBy(int dx, int dy) override {
        QTableView::scrollContentsBy(dx, dy);
        alignTopRow();
    }
    void updateGeometries() override {
        QTableView::updateGeometries();
        alignTopRow();
    }
    void alignTopRow() {
        QHeaderView* rows = verticalHeader();
        const int top = verticalScrollBar()->value();
        if (verticalScrollMode() != ScrollPerItem || top < 0 || top >= rows->count()) return;
        const int offset = rows->sectionPosition(top);
        if (rows->offset() == offset) return;
        rows->setOffset(offset);
        viewport()->update();
    }

    void mousePressEvent(QMouseEvent* event) override {
        if (!mImpl) return QTableView::mousePressEvent(event);
        mPressConsumed = mImpl->mouseDown(fromViewport(event->position()));
        mSwallowing = mPressConsumed;
        if (mPressConsumed) {
            event->accept();
            return;
        }
        QTableView::mousePressEvent(event);
    }

    void mouseMoveEvent(QMouseEvent* event) override {
        if (mImpl && mSwallowing) {
            const QPoint at = fromViewport(event->position());
            Listbox* owner = mImpl->owner;
            Dispatch([&] { owner->Event_MouseDrag(at.x(), at.y()); });
            event->accept();
            return;
        }
        // No drag selection: a press selects, a drag never moves the
        // selection behind the MouseDown handler's back.
        if (event->buttons() != Qt::NoButton) {
            event->accept();
            return;
        }
        QTableView::mouseMoveEvent(event);
    }

    void mouseReleaseEvent(QMouseEvent* event) override {
        if (mImpl && mSwallowing) {
            mSwallowing = false;
            const QPoint at = fromViewport(event->position());
            Listbox* owner = mImpl->owner;
            Dispatch([&] { owner->Event_MouseUp(at.x(), at.y()); });
            event->accept();
            return;
        }
        QTableView::mouseReleaseEvent(event);
    }

    void mouseDoubleClickEvent(QMouseEvent* event) override {
        if (!mImpl) return QTableView::mouseDoubleClickEvent(event);
        // The second press of a double click is a press like any other.
        const bool firstConsumed = mPressConsumed;
        mPressConsumed = mImpl->mouseDown(fromViewport(event->position()));
        mSwallowing = mPressConsumed;
        if (mPressConsumed) {
            event->accept();
            return;
        }
        if (firstConsumed) {
            // The first click was the handler's: this one starts afresh and
            // is no double click.
            QTableView::mousePressEvent(event);
            return;
        }
        QTableView::mouseDoubleClickEvent(event);
        Listbox* owner = mImpl->owner;
        Dispatch([owner] { owner->Event_DoubleClick(); });
    }

    void keyPressEvent(QKeyEvent* event) override {
        // KeyDown has been raised by the Control already; a consumed key
        // never gets here.
        if (!mImpl) return QTableView::keyPressEvent(event);
        CursorAction action;
        switch (event->key()) {
            case Qt::Key_Up: action = MoveUp; break;
            case Qt::Key_Down: action = MoveDown; break;
            case Qt::Key_PageUp: action = MovePageUp; break;
            case Qt::Key_PageDown: action = MovePageDown; break;
            case Qt::Key_Home: action = MoveHome; break;
            case Qt::Key_End: action = MoveEnd; break;
            case Qt::Key_Space:
            case Qt::Key_Select: {
                // Qt would select the current row directly; it is a click on
                // that row like any other keyboard selection.
                event->accept();
                const QModelIndex current = currentIndex();
                if (current.isValid()) mImpl->selectRowAsClick(current.row());
                return;
            }
            case Qt::Key_Left:
            case Qt::Key_Right:
                // The selection is of whole rows: a table would step to the
                // next cell. The keys pass on, to the window.
                event->ignore();
                return;
            default: QTableView::keyPressEvent(event); return;
        }
        event->accept();
        const int target = keyboardTarget(action, event->modifiers());
        if (target >= 0) mImpl->selectRowAsClick(target);
    }

    // The row a key moves the selection to: from the selected row, not from
    // Qt's current row (which stays behind when the program clears the
    // selection, and becomes the first row when the list takes the focus);
    // with nothing selected, the keys that move down start at the first row
    // and those that move up at the last.
    int keyboardTarget(CursorAction action, Qt::KeyboardModifiers modifiers) {
        mImpl->model->flush();
        const int count = model()->rowCount();
        if (count == 0) return -1;
        const QModelIndex current = currentIndex();
        int from = current.isValid() && selectionModel()->isRowSelected(current.row(), {}) ? current.row() : -1;
        if (from < 0) from = mImpl->owner->ListIndex();
        if (from < 0) {
            const bool upward = action == MoveUp || action == MovePageUp || action == MoveEnd;
            return upward ? count - 1 : 0;
        }
        // A table's Home and End go to the ends of the row; the list's go
        // to its first and last rows.
        if (action == MoveHome) return 0;
        if (action == MoveEnd) return count - 1;
        selectionModel()->setCurrentIndex(model()->index(from, 0), QItemSelectionModel::NoUpdate);
        const QModelIndex target = moveCursor(action, modifiers);
        return target.isValid() ? target.row() : -1;
    }

    // Qt makes the first row current when the list takes the focus, which
    // outlines it as if half selected. With nothing selected no row is
    // current, so none looks chosen.
    void focusInEvent(QFocusEvent* event) override {
        QTableView::focusInEvent(event);
        if (mImpl && !selectionModel()->hasSelection()) selectionModel()->clearCurrentIndex();
    }

    void keyboardSearch(const QString& search) override {
        if (!mImpl || search.isEmpty()) return;
        // Type-to-select goes through the same steps as a click. The rows
        // are read as the program reads them (Cell checks the row, and a
        // value row's text is made by the program's formatter), so the
        // search runs as an event: a failure is told, never passed into Qt.
        const Listbox* owner = mImpl->owner;
        const int start = currentIndex().isValid() ? currentIndex().row() : -1;
        int found = -1;
        Dispatch([&] {
            const int count = owner->ListCount();
            for (int step = 1; step <= count; ++step) {
                const int row = (start + step) % count;
                if (toQ(owner->Cell(row, 0)).startsWith(search, Qt::CaseInsensitive)) {
                    found = row;
                    return;
                }
            }
        });
        if (found >= 0) mImpl->selectRowAsClick(found);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (mImpl && watched == header()->viewport()) {
            switch (event->type()) {
                case QEvent::MouseButtonPress:
                case QEvent::MouseButtonDblClick: {
                    auto* mouse = static_cast<QMouseEvent*>(event);
                    const QPoint inHeader = mouse->position().toPoint();
                    const QPoint inList = header()->viewport()->mapTo(this, inHeader);
                    mImpl->headerPress(inList, header()->logicalIndexAt(inHeader));
                    return true;
                }
                case QEvent::MouseButtonRelease:
                case QEvent::MouseMove:
                    return true;
                default:
                    break;
            }
        }
        return QTableView::eventFilter(watched, event);
    }

private:
    Listbox::Impl* mImpl = nullptr;
    bool mPressConsumed = false;
    bool mSwallowing = false;
};

void ListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    // The selection marks a whole row; no single cell of it is outlined as
    // the table's current cell.
    opt.state &= ~QStyle::State_HasFocus;
    if (mImpl && mImpl->paintCellBackground(painter, opt.rect, index.row(), index.column())) {
        opt.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
        opt.backgroundBrush = Qt::NoBrush;
        opt.features &= ~QStyleOptionViewItem::Alternate;
    }
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
}

QSize ListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const {
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    if (mImpl && mImpl->rowHeight > 0) size.setHeight(mImpl->rowHeight);
    return size;
}

}  // namespace

void Listbox::Impl::applyColumnWidths() {
    if (!view) return;
    const int columns = model->columns;
    const int total = view->viewport()->width();
    std::vector<std::string> parts;
    {
        std::string part;
        for (char c : widths) {
            if (c == ',') {
                parts.push_back(part);
                part.clear();
            } else if (c != ' ') {
                part += c;
            }
        }
        if (!widths.empty()) parts.push_back(part);
    }
    std::vector<int> result(static_cast<size_t>(columns), 0);
    std::vector<double> shares(static_cast<size_t>(columns), 0);
    int used = 0;
    double shareSum = 0;
    for (int i = 0; i < columns; ++i) {
        const std::string part = i < static_cast<int>(parts.size()) ? parts[i] : "*";
        const auto at = static_cast<size_t>(i);
        if (!part.empty() && part.back() == '*') {
            const std::string weight = part.substr(0, part.size() - 1);
            shares[at] = weight.empty() ? 1.0 : std::max(0.0, std::atof(weight.c_str()));
            shareSum += shares[at];
        } else if (!part.empty() && part.back() == '%') {
            result[at] = static_cast<int>(total * std::atof(part.c_str()) / 100.0);
            used += result[at];
        } else if (part.empty()) {
            shares[at] = 1.0;
            shareSum += 1.0;
        } else {
            result[at] = std::max(0, std::atoi(part.c_str()));
            used += result[at];
        }
    }
    const int rest = std::max(0, total - used);
    int given = 0;
    int lastShared = -1;
    for (int i = 0; i < columns; ++i) {
        const auto at = static_cast<size_t>(i);
        if (shares[at] > 0 && shareSum > 0) {
            result[at] = static_cast<int>(rest * shares[at] / shareSum);
            given += result[at];
            lastShared = i;
        }
    }
    // Rounding leftovers go to the last shared column so the row is filled.
    if (lastShared >= 0) result[static_cast<size_t>(lastShared)] += rest - given;
    for (int i = 0; i < columns; ++i) view->header()->resizeSection(i, result[static_cast<size_t>(i)]);
}

bool Listbox::Impl::mouseDown(QPoint inList) {
    bool consumed = false;
    Listbox* self = owner;
    Dispatch([&] { consumed = self->Event_MouseDown(inList.x(), inList.y()); });
    return consumed;
}

void Listbox::Impl::headerPress(QPoint inList, int column) {
    if (mouseDown(inList) || column < 0) return;
    Listbox* self = owner;
    bool handled = false;
    Dispatch([&] { handled = self->Event_HeaderPressed(column); });
    if (handled) return;
    Dispatch([&] { handled = self->Event_SortColumn(column); });
    if (handled) return;
    sortBy(column);
}

void Listbox::Impl::sortBy(int column) {
    model->flush();
    sortAscending = column == sortColumn ? !sortAscending : true;
    sortColumn = column;
    std::vector<size_t> order(model->rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto textOf = [&](size_t row) { return toQ(model->cellText(row, column)); };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int cmp = textOf(a).compare(textOf(b), Qt::CaseInsensitive);
        return sortAscending ? cmp < 0 : cmp > 0;
    });
    std::vector<bool> wasSelected(order.size(), false);
    for (size_t i = 0; i < order.size(); ++i) wasSelected[i] = owner->Selected(static_cast<int>(i));
    RowStore sorted;
    for (size_t i : order) sorted.push_back(model->rows[i]);
    QSignalBlocker block(view->selectionModel());
    model->replaceRows(std::move(sorted));
    for (size_t i = 0; i < order.size(); ++i) {
        if (wasSelected[order[i]])
            view->selectionModel()->select(model->index(static_cast<int>(i), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    view->header()->setSortIndicatorShown(true);
    view->header()->setSortIndicator(column, sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void Listbox::Impl::selectRowAsClick(int row) {
    model->flush();
    if (!view) return;
    const QModelIndex target = model->index(row, 0);
    view->scrollTo(target);
    const QRect rect = view->visualRect(target);
    const QPoint centre = view->viewport()->mapTo(view.data(), rect.center());
    if (mouseDown(centre)) return;
    view->selectionModel()->setCurrentIndex(
        target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

bool Listbox::Impl::paintCellBackground(QPainter* painter, const QRect& rect, int row, int column) {
    if (rect.isEmpty()) return false;
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    SetImageTo72Dpi(image);
    bool handled = false;
    {
        auto impl = std::make_unique<Graphics::Impl>(&image, Graphics::Impl::Mode::PerOperation);
        impl->clearToTransparent = true;
        Graphics g(std::move(impl));
        Listbox* self = owner;
        Dispatch([&] { handled = self->Event_CellBackgroundPaint(g, row, column); });
    }
    if (handled) painter->drawImage(rect.topLeft(), image);
    return handled;
}

// ---- Listbox ------------------------------------------------------------------

Listbox::Listbox() : Control(new ListView), mImpl(std::make_unique<Impl>()) {
    mImpl->owner = this;
    auto* view = static_cast<ListView*>(Widget());
    view->attach(mImpl.get());
    mImpl->view = view;
    mImpl->model = new ListModel;
    mImpl->model->setParent(view);
    view->setModel(mImpl->model);
    auto* delegate = new ListDelegate(mImpl.get());
    delegate->setParent(view);
    view->setItemDelegate(delegate);
    // Qt outlines its current row as long as the list has the focus, selected
    // or not; a list whose selection goes has no current row (see focusInEvent).
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, Context(), [view] {
        if (!view->selectionModel()->hasSelection()) view->selectionModel()->clearCurrentIndex();
    });
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, Context(),
                     [this] { Dispatch([this] { Event_Change(); }); });
}

Listbox::~Listbox() {
    // The Control deletes the view after this; it must not call back.
    if (mImpl->view) {
        mImpl->view->detach();
        QObject::disconnect(mImpl->view->selectionModel(), nullptr, Context(), nullptr);
    }
}

int Listbox::ColumnCount() const { return mImpl->model->columns; }

void Listbox::ColumnCount(int count) {
    count = std::max(1, count);
    if (count == mImpl->model->columns) return;
    mImpl->model->setColumns(count);
    mImpl->applyColumnWidths();
}

std::string Listbox::ColumnWidths() const { return mImpl->widths; }

void Listbox::ColumnWidths(const std::string& widths) {
    mImpl->widths = widths;
    mImpl->applyColumnWidths();
}

int Listbox::ColumnWidth(int column) const {
    if (column < 0 || column >= mImpl->model->columns)
        throw OutOfBoundsException("The list has no column " + std::to_string(column) + ".");
    return mImpl->view ? mImpl->view->header()->sectionSize(column) : 0;
}

bool Listbox::HasHeading() const { return mImpl->view && !mImpl->view->header()->isHidden(); }

void Listbox::HasHeading(bool shown) {
    if (mImpl->view) mImpl->view->header()->setHidden(!shown);
}

std::string Listbox::Heading(int column) const {
    const auto at = static_cast<size_t>(column);
    return column >= 0 && at < mImpl->model->headings.size() ? mImpl->model->headings[at] : "";
}

void Listbox::Heading(int column, const std::string& text) {
    if (column < 0 || column >= mImpl->model->columns)
        throw OutOfBoundsException("The list has no column " + std::to_string(column) + ".");
    auto& headings = mImpl->model->headings;
    if (headings.size() <= static_cast<size_t>(column)) headings.resize(static_cast<size_t>(column) + 1);
    headings[static_cast<size_t>(column)] = text;
    mImpl->model->headingsChanged();
}

void Listbox::InitialValue(const std::string& tabSeparatedHeadings) {
    std::vector<std::string> headings(1);
    for (char c : tabSeparatedHeadings) {
        if (c == '\t')
            headings.emplace_back();
        else
            headings.back() += c;
    }
    mImpl->model->headings = std::move(headings);
    mImpl->model->headingsChanged();
}

int Listbox::DefaultRowHeight() const { return mImpl->rowHeight; }

void Listbox::DefaultRowHeight(int pixels) {
    mImpl->rowHeight = pixels;
    if (mImpl->view && pixels > 0) mImpl->view->verticalHeader()->setDefaultSectionSize(pixels);
}

int Listbox::SelectionType() const { return mImpl->selectionType; }

void Listbox::SelectionType(int kind) {
    mImpl->selectionType = kind == SelectionMultiple ? SelectionMultiple : SelectionSingle;
    if (mImpl->view)
        mImpl->view->setSelectionMode(kind == SelectionMultiple ? QAbstractItemView::ExtendedSelection
                                                                 : QAbstractItemView::SingleSelection);
}

void Listbox::GridLines(bool shown) {
    if (mImpl->view) mImpl->view->setShowGrid(shown);
}

void Listbox::AddRow(const std::string& firstCell) { AddRow(std::vector<std::string>{firstCell}); }

void Listbox::AddRow(const std::vector<std::string>& cells) { AddRow(std::vector<std::string>(cells)); }

void Listbox::AddRow(std::vector<std::string>&& cells) {
    if (cells.size() > static_cast<size_t>(mImpl->model->columns))
        cells.resize(static_cast<size_t>(mImpl->model->columns));
    mImpl->model->appendRow(mImpl->model->ordinaryRow(std::move(cells)));
}

void Listbox::InsertRow(int row, const std::string& firstCell) {
    if (row < 0 || row > ListCount())
        throw OutOfBoundsException("The list has no row " + std::to_string(row) + ".");
    mImpl->model->insertRowAt(row, mImpl->model->ordinaryRow({firstCell}));
}

void Listbox::ValueRowFormatter(ValueFormatter formatter) { mImpl->model->formatter = std::move(formatter); }

void Listbox::AddValueRow(const ValueRow& values) {
    ListRow row = valueRow(values);
    for (size_t i = 0; i < 4; ++i) row.texts[i] = mImpl->model->texts.add(values.texts[i]);
    mImpl->model->appendRow(row);
}

Listbox::ValueRows::ValueRows() : mStore(std::make_unique<Store>()) {}

Listbox::ValueRows::~ValueRows() = default;

Listbox::ValueRows::ValueRows(ValueRows&& other) noexcept : mStore(std::make_unique<Store>()) {
    std::swap(mStore, other.mStore);
}

Listbox::ValueRows& Listbox::ValueRows::operator=(ValueRows&& other) noexcept {
    std::swap(mStore, other.mStore);
    return *this;
}

void Listbox::ValueRows::Add(const ValueRow& values) {
    ListRow row = valueRow(values);
    for (size_t i = 0; i < 4; ++i) row.texts[i] = mStore->texts.add(values.texts[i]);
    mStore->rows.push_back(row);
}

int Listbox::ValueRows::Count() const { return static_cast<int>(mStore->rows.size()); }

void Listbox::AddValueRows(ValueRows&& added) {
    // Taken out of `added` first: whatever happens, it is left empty.
    const std::unique_ptr<ValueRows::Store> store = std::exchange(added.mStore, std::make_unique<ValueRows::Store>());
    mImpl->model->appendRows(store->rows, store->texts);
}

void Listbox::RemoveRow(int row) {
    mImpl->checkRow(row);
    mImpl->model->removeRowAt(row);
}

void Listbox::DeleteAllRows() {
    const bool hadSelection = SelCount() > 0;
    {
        QSignalBlocker block(mImpl->view ? mImpl->view->selectionModel() : nullptr);
        mImpl->model->clear();
    }
    if (mImpl->view) mImpl->view->scrollToFirstRow();
    if (hadSelection) Dispatch([this] { Event_Change(); });
}

int Listbox::ListCount() const { return static_cast<int>(mImpl->model->rows.size()); }

int Listbox::LastIndex() const { return ListCount() - 1; }

std::string Listbox::Cell(int row, int column) const {
    mImpl->checkCell(row, column);
    return mImpl->model->cellText(static_cast<size_t>(row), column);
}

void Listbox::Cell(int row, int column, const std::string& text) {
    mImpl->checkCell(row, column);
    auto& cells = mImpl->model->cellsOf(static_cast<size_t>(row)).cells;
    const auto at = static_cast<size_t>(column);
    if (cells.size() <= at) cells.resize(at + 1);
    cells[at] = text;
    mImpl->model->cellChanged(row, column);
}

std::string Listbox::List(int row) const { return Cell(row, 0); }

Variant Listbox::CellTag(int row, int column) const {
    mImpl->checkCell(row, column);
    const ListRow& r = mImpl->model->rows[static_cast<size_t>(row)];
    if (!r.cells()) return column == 0 ? Variant(r.key) : Variant();
    const auto& tags = mImpl->model->ordinary(r).tags;
    const auto at = static_cast<size_t>(column);
    return at < tags.size() ? tags[at] : Variant();
}

void Listbox::CellTag(int row, int column, Variant tag) {
    mImpl->checkCell(row, column);
    auto& tags = mImpl->model->cellsOf(static_cast<size_t>(row)).tags;
    const auto at = static_cast<size_t>(column);
    if (tags.size() <= at) tags.resize(at + 1);
    tags[at] = std::move(tag);
}

Variant Listbox::RowTag(int row) const {
    mImpl->checkRow(row);
    const ListRow& r = mImpl->model->rows[static_cast<size_t>(row)];
    return r.cells() ? mImpl->model->ordinary(r).rowTag : Variant();
}

void Listbox::RowTag(int row, Variant tag) {
    mImpl->checkRow(row);
    mImpl->model->cellsOf(static_cast<size_t>(row)).rowTag = std::move(tag);
}

bool Listbox::Selected(int row) const {
    mImpl->checkRow(row);
    return mImpl->view && mImpl->view->selectionModel()->isRowSelected(row, {});
}

void Listbox::Selected(int row, bool selected) {
    mImpl->model->flush();
    mImpl->checkRow(row);
    if (!mImpl->view) return;
    // A row selected by the program is scrolled into view among the rows
    // the list has now.
    mImpl->view->layOutNow();
    auto* selection = mImpl->view->selectionModel();
    const QModelIndex at = mImpl->model->index(row, 0);
    if (selected) {
        const auto how = mImpl->selectionType == SelectionSingle ? QItemSelectionModel::ClearAndSelect
                                                                 : QItemSelectionModel::Select;
        selection->setCurrentIndex(at, how | QItemSelectionModel::Rows);
    } else {
        selection->select(at, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

int Listbox::ListIndex() const {
    if (!mImpl->view) return -1;
    const auto rows = mImpl->view->selectionModel()->selectedRows();
    int first = -1;
    for (const auto& index : rows)
        if (first < 0 || index.row() < first) first = index.row();
    return first;
}

void Listbox::ListIndex(int row) {
    mImpl->model->flush();
    if (row == -1) {
        if (mImpl->view) mImpl->view->selectionModel()->clearSelection();
        return;
    }
    mImpl->checkRow(row);
    if (!mImpl->view) return;
    mImpl->view->layOutNow();
    mImpl->view->selectionModel()->setCurrentIndex(
        mImpl->model->index(row, 0), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

int Listbox::SelCount() const {
    return mImpl->view ? static_cast<int>(mImpl->view->selectionModel()->selectedRows().size()) : 0;
}

int Listbox::RowFromXY(int x, int y) const {
    mImpl->model->flush();
    if (!mImpl->view) return -1;
    const QRect area = mImpl->view->viewport()->geometry();
    if (!area.contains(x, y)) return -1;
    const QModelIndex at = mImpl->view->indexAt(QPoint(x, y) - area.topLeft());
    return at.isValid() ? at.row() : -1;
}

int Listbox::ColumnFromXY(int x, int y) const {
    mImpl->model->flush();
    if (!mImpl->view) return -1;
    const QRect area = mImpl->view->viewport()->geometry();
    if (x < area.left() || x > area.right() || y < 0 || y > area.bottom()) return -1;
    return mImpl->view->header()->logicalIndexAt(x - area.left());
}

void Listbox::Event_Change() {
    if (Change) Change();
}

void Listbox::Event_DoubleClick() {
    if (DoubleClick) DoubleClick();
}

bool Listbox::Event_CellBackgroundPaint(Graphics& g, int row, int column) {
    return CellBackgroundPaint ? CellBackgroundPaint(g, row, column) : false;
}

bool Listbox::Event_HeaderPressed(int column) {
    return HeaderPressed ? HeaderPressed(column) : false;
}

bool Listbox::Event_SortColumn(int column) { return SortColumn ? SortColumn(column) : false; }

bool Listbox::WidgetEvent(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !mImpl->view || watched != mImpl->view.data()) return false;
    const auto* key = static_cast<const QKeyEvent*>(event);
    if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
    if (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab) return false;
    // Tab and Shift+Tab are the window's keys for moving between controls,
    // never input for the list: they move the focus on before KeyDown, so
    // no KeyDown handler that answers true for keys it does not know can
    // keep the focus in the list.
    mImpl->view->moveFocus(key->key() == Qt::Key_Tab && !(key->modifiers() & Qt::ShiftModifier));
    return true;
}


}  // namespace platform
