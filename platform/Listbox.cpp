/*
 * Implements the Qt list control: a ListboxView shows a ListboxModel that holds the rows, and an
 * Impl shared by both carries the column widths, sort order and selection type. Public calls
 * change the model and read the selection from the view's selection model. View events come back
 * through Impl, which runs the program's handlers via Dispatch and falls back to its own behaviour
 * (sorting, selecting) only when no handler answers true. Value rows keep a key, two numbers and
 * four text handles instead of cells, and can be gathered off-list in ValueRows for one bulk
 * append.
 */
#include "platform/Listbox.h"

#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdlib>
#include <utility>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/GraphicsImpl.h"
#include "platform/ListboxDelegate.h"
#include "platform/ListboxImpl.h"

namespace platform {

namespace {

// A value row's values as the list keeps them.
ListRow valueRow(const Listbox::ValueRow& values) {
    // The second number is narrowed to int32_t below, so a value outside that range throws instead
    // of wrapping; 3000000000 throws.
    if (values.numbers[1] < INT32_MIN || values.numbers[1] > INT32_MAX)
        throw OutOfBoundsException("A list row's second number must fit in 32 bits.");
    // Value-initialised, so every field not set here starts from its default or zero.
    ListRow row{};
    row.key = values.key;
    row.number = values.numbers[0];
    row.smallNumber = static_cast<int32_t>(values.numbers[1]);
    return row;
}

}  // namespace

// Value rows in the making: the list's own kind of rows and texts, so that
// adding them to an empty list is a move.
struct Listbox::ValueRows::Store {
    // Rows in the model's own format, so AddValueRows hands them over without converting them.
    ListboxRowStore rows;
    // Texts the rows' text fields refer to, by the values add() returned.
    ListboxTextTable texts;
};

// Lays out the columns from the comma-separated widths string against the viewport width. Each
// entry is whole pixels, a percentage of the viewport, or a weighted share ("2*", "*"), and empty
// or missing entries count as "*". Pixel and percent columns are taken first, and the pixels left
// over are split among the shares by weight. With viewport 500 and "100, 20%, *, 2*": 100 and 100
// are used, and the rest of 300 goes 100 and 200.
void Listbox::Impl::applyColumnWidths() {
    if (!view) return;
    const int columns = model->columns;
    const int total = view->viewport()->width();
    std::vector<std::string> parts;
    {
        std::string part;
        // Splits on commas and drops every space, so " 2* " reads as "2*"; a trailing comma adds
        // one empty entry.
        for (char c : widths) {
            if (c == ',') {
                parts.push_back(part);
                part.clear();
            } else if (c != ' ') {
                part += c;
            }
        }
        // An empty string gives no entries at all, so every column becomes an equal share.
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
            // A bare "*" weighs 1; a negative or unreadable weight becomes 0, which gives the
            // column no share and so a width of 0.
            shares[at] = weight.empty() ? 1.0 : std::max(0.0, std::atof(weight.c_str()));
            shareSum += shares[at];
        } else if (!part.empty() && part.back() == '%') {
            // atof reads the number before '%', and the result is truncated: 33% of 250 is 82.5,
            // giving 82.
            result[at] = static_cast<int>(total * std::atof(part.c_str()) / 100.0);
            used += result[at];
        } else if (part.empty()) {
            shares[at] = 1.0;
            shareSum += 1.0;
        } else {
            // Anything else is read as pixels by atoi; negative or unreadable text gives 0.
            result[at] = std::max(0, std::atoi(part.c_str()));
            used += result[at];
        }
    }
    // Pixel and percent widths may add up past the viewport; the shared columns then get 0 rather
    // than a negative width.
    const int rest = std::max(0, total - used);
    int given = 0;
    int lastShared = -1;
    for (int i = 0; i < columns; ++i) {
        const auto at = static_cast<size_t>(i);
        if (shares[at] > 0 && shareSum > 0) {
            // Each share is truncated: a rest of 100 over three equal shares gives 33 each, and
            // the leftover 1 lands on the third column.
            result[at] = static_cast<int>(rest * shares[at] / shareSum);
            given += result[at];
            lastShared = i;
        }
    }
    // Rounding leftovers go to the last shared column so the row is filled.
    if (lastShared >= 0) result[static_cast<size_t>(lastShared)] += rest - given;
    for (int i = 0; i < columns; ++i) view->header()->resizeSection(i, result[static_cast<size_t>(i)]);
}

// Runs the program's MouseDown handler with a point in list coordinates; true means the handler
// took the click and the caller must not act on it.
bool Listbox::Impl::mouseDown(QPoint inList) {
    bool consumed = false;
    Listbox* self = owner;
    Dispatch([&] { consumed = self->Event_MouseDown(inList.x(), inList.y()); });
    return consumed;
}

// A header press goes to MouseDown, then HeaderPressed, then SortColumn, and the first handler to
// answer true ends the chain; the list sorts itself only when none does. A press on no column
// (negative) reaches MouseDown and nothing more.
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

// Sorts the rows by the text each shows in one column, ignoring case. Pressing the same column
// again reverses the order, and a new column starts ascending. stable_sort keeps rows with equal
// text in their present order.
void Listbox::Impl::sortBy(int column) {
    model->flush();
    sortAscending = column == sortColumn ? !sortAscending : true;
    sortColumn = column;
    std::vector<size_t> order(model->rows.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    const auto textOf = [&](size_t row) { return ListboxText(model->cellText(row, column)); };
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
        const int cmp = textOf(a).compare(textOf(b), Qt::CaseInsensitive);
        return sortAscending ? cmp < 0 : cmp > 0;
    });
    // Selection is held by row position, so it is recorded before the rows move and reapplied at
    // each row's new place: if old row 3 was selected and sorts to the top, row 0 is selected
    // afterwards.
    std::vector<bool> wasSelected(order.size(), false);
    for (size_t i = 0; i < order.size(); ++i) wasSelected[i] = owner->Selected(static_cast<int>(i));
    ListboxRowStore sorted;
    for (size_t i : order) sorted.push_back(model->rows[i]);
    // Blocked so that replacing the rows and reselecting them raises no Change; the same rows stay
    // selected.
    QSignalBlocker block(view->selectionModel());
    model->replaceRows(std::move(sorted));
    for (size_t i = 0; i < order.size(); ++i) {
        if (wasSelected[order[i]])
            view->selectionModel()->select(model->index(static_cast<int>(i), 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    // The indicator appears only when the list sorts itself; a handler that answered true leaves
    // it as it was.
    view->header()->setSortIndicatorShown(true);
    view->header()->setSortIndicator(column, sortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

// Selects a row as a mouse click would: scrolls it into view, offers MouseDown at the centre of
// its first cell, and only if that handler declines selects the row alone and makes it current.
void Listbox::Impl::selectRowAsClick(int row) {
    model->flush();
    if (!view) return;
    const QModelIndex target = model->index(row, 0);
    view->scrollTo(target);
    const QRect rect = view->visualRect(target);
    // visualRect is in viewport coordinates; it is mapped into the view's own coordinates before
    // it goes to MouseDown.
    const QPoint centre = view->viewport()->mapTo(view.data(), rect.center());
    if (mouseDown(centre)) return;
    view->selectionModel()->setCurrentIndex(
        target, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
}

// Gives the CellBackgroundPaint handler a transparent image the size of the cell to draw on. The
// image is copied onto the cell only when the handler answers true, so the caller can keep its
// usual background otherwise. An empty rectangle returns false without calling the handler.
bool Listbox::Impl::paintCellBackground(QPainter* painter, const QRect& rect, int row, int column) {
    if (rect.isEmpty()) return false;
    QImage image(rect.size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    SetImageTo72Dpi(image);
    bool handled = false;
    {
        // Scoped so the Graphics and its Impl are gone before the image is drawn onto the cell.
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

Listbox::Listbox() : Control(new ListboxView), mImpl(std::make_unique<Impl>()) {
    // Impl is wired both ways: it points at this Listbox to dispatch events, and the view is
    // attached to it. The model and delegate are parented to the view, so Qt deletes them with it.
    mImpl->owner = this;
    auto* view = static_cast<ListboxView*>(Widget());
    view->attach(mImpl.get());
    mImpl->view = view;
    mImpl->model = new ListboxModel;
    mImpl->model->setParent(view);
    view->setModel(mImpl->model);
    auto* delegate = new ListboxDelegate(mImpl.get());
    delegate->setParent(view);
    view->setItemDelegate(delegate);
    // Qt outlines its current row as long as the list has the focus, selected
    // or not; a list whose selection goes has no current row (see focusInEvent).
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, Context(), [view] {
        if (!view->selectionModel()->hasSelection()) view->selectionModel()->clearCurrentIndex();
    });
    // Every selection change, by the user or the program, raises Change through Dispatch; sortBy
    // and DeleteAllRows block the signal, and only DeleteAllRows raises Change itself.
    QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, Context(),
                     [this] { Dispatch([this] { Event_Change(); }); });
}

Listbox::~Listbox() {
    // The Control deletes the view after this; it must not call back.
    if (mImpl->view) {
        mImpl->view->detach();
        // Drops both selection connections, whose lambdas capture the view and this, so no signal
        // during the view's deletion reaches a destroyed Listbox.
        QObject::disconnect(mImpl->view->selectionModel(), nullptr, Context(), nullptr);
    }
}

int Listbox::ColumnCount() const { return mImpl->model->columns; }

void Listbox::ColumnCount(int count) {
    // There is always at least one column; an unchanged count returns early, otherwise the widths
    // are laid out again for the new count.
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
    // Reads the width the header really has, as applyColumnWidths set it; 0 without a view.
    return mImpl->view ? mImpl->view->header()->sectionSize(column) : 0;
}

bool Listbox::HasHeading() const { return mImpl->view && !mImpl->view->header()->isHidden(); }

void Listbox::HasHeading(bool shown) {
    if (mImpl->view) mImpl->view->header()->setHidden(!shown);
}

std::string Listbox::Heading(int column) const {
    const auto at = static_cast<size_t>(column);
    // Unlike the setter, a column out of range gives an empty text instead of throwing.
    return column >= 0 && at < mImpl->model->headings.size() ? mImpl->model->headings[at] : "";
}

void Listbox::Heading(int column, const std::string& text) {
    if (column < 0 || column >= mImpl->model->columns)
        throw OutOfBoundsException("The list has no column " + std::to_string(column) + ".");
    auto& headings = mImpl->model->headings;
    // Headings may be shorter than the column count; the list grows only as far as this column.
    if (headings.size() <= static_cast<size_t>(column)) headings.resize(static_cast<size_t>(column) + 1);
    headings[static_cast<size_t>(column)] = text;
    mImpl->model->headingsChanged();
}

void Listbox::InitialValue(const std::string& tabSeparatedHeadings) {
    // Replaces all headings, one per tab-separated field, without changing the column count:
    // "Name\tSize" gives two headings, and an empty string gives one empty heading.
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
    // The height is kept as given, but only a positive one reaches the view.
    if (mImpl->view && pixels > 0) mImpl->view->verticalHeader()->setDefaultSectionSize(pixels);
}

int Listbox::SelectionType() const { return mImpl->selectionType; }

void Listbox::SelectionType(int kind) {
    // Any kind other than SelectionMultiple is kept as SelectionSingle.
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
    // Cells beyond the column count are dropped.
    if (cells.size() > static_cast<size_t>(mImpl->model->columns))
        cells.resize(static_cast<size_t>(mImpl->model->columns));
    mImpl->model->appendRow(mImpl->model->ordinaryRow(std::move(cells)));
}

void Listbox::InsertRow(int row, const std::string& firstCell) {
    // row may equal ListCount, which inserts after the last row.
    if (row < 0 || row > ListCount())
        throw OutOfBoundsException("The list has no row " + std::to_string(row) + ".");
    mImpl->model->insertRowAt(row, mImpl->model->ordinaryRow({firstCell}));
}

void Listbox::ValueRowFormatter(ValueFormatter formatter) { mImpl->model->formatter = std::move(formatter); }

void Listbox::AddValueRow(const ValueRow& values) {
    // The number check runs first, so a row that throws adds no texts to the model's table.
    ListRow row = valueRow(values);
    for (size_t i = 0; i < 4; ++i) row.texts[i] = mImpl->model->texts.add(values.texts[i]);
    mImpl->model->appendRow(row);
}

Listbox::ValueRows::ValueRows() : mStore(std::make_unique<Store>()) {}

Listbox::ValueRows::~ValueRows() = default;

// Swaps with a fresh store, so the moved-from ValueRows stays usable and empty and never holds a
// null store.
Listbox::ValueRows::ValueRows(ValueRows&& other) noexcept : mStore(std::make_unique<Store>()) {
    std::swap(mStore, other.mStore);
}

Listbox::ValueRows& Listbox::ValueRows::operator=(ValueRows&& other) noexcept {
    // The other object takes this one's rows rather than dropping them.
    std::swap(mStore, other.mStore);
    return *this;
}

void Listbox::ValueRows::Add(const ValueRow& values) {
    // The same conversion as AddValueRow, but the texts go into this collection's own table.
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
    // Clearing raises no selection signals; Change is raised once afterwards, and only when rows
    // were selected before.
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
    // Grows the row's cell list up to this column, then tells the model which cell changed.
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
    // A value row has no cell tags: column 0 gives its key, other columns an empty Variant.
    if (!r.cells()) return column == 0 ? Variant(r.key) : Variant();
    const auto& tags = mImpl->model->ordinary(r).tags;
    const auto at = static_cast<size_t>(column);
    // A column never tagged gives an empty Variant.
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
    // A value row has no row tag and gives an empty Variant.
    return r.cells() ? mImpl->model->ordinary(r).rowTag : Variant();
}

void Listbox::RowTag(int row, Variant tag) {
    mImpl->checkRow(row);
    mImpl->model->cellsOf(static_cast<size_t>(row)).rowTag = std::move(tag);
}

bool Listbox::Selected(int row) const {
    mImpl->checkRow(row);
    // The row is checked even when there is no view, in which case nothing counts as selected.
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
        // In single selection the row replaces the old selection; in multiple selection it is
        // added to it.
        const auto how = mImpl->selectionType == SelectionSingle ? QItemSelectionModel::ClearAndSelect
                                                                 : QItemSelectionModel::Select;
        selection->setCurrentIndex(at, how | QItemSelectionModel::Rows);
    } else {
        // Deselecting leaves the current index where it was.
        selection->select(at, QItemSelectionModel::Deselect | QItemSelectionModel::Rows);
    }
}

int Listbox::ListIndex() const {
    if (!mImpl->view) return -1;
    const auto rows = mImpl->view->selectionModel()->selectedRows();
    // selectedRows comes in no set order, so the lowest row is searched for; -1 when nothing is
    // selected or there is no view.
    int first = -1;
    for (const auto& index : rows)
        if (first < 0 || index.row() < first) first = index.row();
    return first;
}

void Listbox::ListIndex(int row) {
    mImpl->model->flush();
    // -1 clears the selection; any other row must exist and becomes the only selected row and the
    // current one.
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
    // x and y are in the list's coordinates; points outside the viewport, such as on the header,
    // give -1, as do points below the last row.
    if (!area.contains(x, y)) return -1;
    const QModelIndex at = mImpl->view->indexAt(QPoint(x, y) - area.topLeft());
    return at.isValid() ? at.row() : -1;
}

int Listbox::ColumnFromXY(int x, int y) const {
    mImpl->model->flush();
    if (!mImpl->view) return -1;
    const QRect area = mImpl->view->viewport()->geometry();
    // Only x picks the column; y may be anywhere from 0 to the viewport's bottom, header included,
    // and a point past the last column gets -1 from logicalIndexAt.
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
    // Without a handler the answer is false, and paintCellBackground draws nothing on the cell.
    return CellBackgroundPaint ? CellBackgroundPaint(g, row, column) : false;
}

bool Listbox::Event_HeaderPressed(int column) {
    return HeaderPressed ? HeaderPressed(column) : false;
}

bool Listbox::Event_SortColumn(int column) { return SortColumn ? SortColumn(column) : false; }

bool Listbox::WidgetEvent(QObject* watched, QEvent* event) {
    // Filters key presses on the view before the list sees them; only Tab and Backtab without Ctrl
    // or Alt are taken, every other event passes on.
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
