#include "platform/ListboxView.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollBar>

#include "platform/Application.h"
#include "platform/ListboxImpl.h"

namespace platform {

ListboxView::ListboxView() {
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

void ListboxView::scrollToFirstRow() {
    verticalScrollBar()->setValue(0);
    alignTopRow();
}

// Whatever the view does next, it does with every row.
bool ListboxView::event(QEvent* event) {
    if (mImpl) mImpl->model->flush();
    return QTableView::event(event);
}

bool ListboxView::viewportEvent(QEvent* event) {
    if (mImpl) mImpl->model->flush();
    return QTableView::viewportEvent(event);
}

void ListboxView::resizeEvent(QResizeEvent* event) {
    QTableView::resizeEvent(event);
    if (mImpl) mImpl->applyColumnWidths();
}

// The top row is always whole. Scrolled to its end, a table aligns its
// last row with the bottom edge, cutting off the top row when the rows
// do not fill the height exactly; the list shows its last rows from
// the top instead, with what is left of the height empty below them.
void ListboxView::scrollContentsBy(int dx, int dy) {
    QTableView::scrollContentsBy(dx, dy);
    alignTopRow();
}

void ListboxView::updateGeometries() {
    QTableView::updateGeometries();
    alignTopRow();
}

void ListboxView::alignTopRow() {
    QHeaderView* rows = verticalHeader();
    const int top = verticalScrollBar()->value();
    if (verticalScrollMode() != ScrollPerItem || top < 0 || top >= rows->count()) return;
    const int offset = rows->sectionPosition(top);
    if (rows->offset() == offset) return;
    rows->setOffset(offset);
    viewport()->update();
}

void ListboxView::mousePressEvent(QMouseEvent* event) {
    if (!mImpl) return QTableView::mousePressEvent(event);
    mPressConsumed = mImpl->mouseDown(fromViewport(event->position()));
    mSwallowing = mPressConsumed;
    if (mPressConsumed) {
        event->accept();
        return;
    }
    QTableView::mousePressEvent(event);
}

void ListboxView::mouseMoveEvent(QMouseEvent* event) {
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

void ListboxView::mouseReleaseEvent(QMouseEvent* event) {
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

void ListboxView::mouseDoubleClickEvent(QMouseEvent* event) {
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

void ListboxView::keyPressEvent(QKeyEvent* event) {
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
int ListboxView::keyboardTarget(CursorAction action, Qt::KeyboardModifiers modifiers) {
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
void ListboxView::focusInEvent(QFocusEvent* event) {
    QTableView::focusInEvent(event);
    if (mImpl && !selectionModel()->hasSelection()) selectionModel()->clearCurrentIndex();
}

void ListboxView::keyboardSearch(const QString& search) {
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
            if (ListboxText(owner->Cell(row, 0)).startsWith(search, Qt::CaseInsensitive)) {
                found = row;
                return;
            }
        }
    });
    if (found >= 0) mImpl->selectRowAsClick(found);
}

bool ListboxView::eventFilter(QObject* watched, QEvent* event) {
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

}  // namespace platform
