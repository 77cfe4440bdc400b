#pragma once
// Private to platform/: the Qt view a Listbox shows its rows in.
#include <QHeaderView>
#include <QPoint>
#include <QPointF>
#include <QTableView>

#include "platform/Listbox.h"

namespace platform {

// A table whose rows all have the list's row height: it keeps no layout
// item per row (a tree view would, for every one of a long list's rows).
class ListboxView final : public QTableView {
public:
    ListboxView();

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
    void scrollToFirstRow();

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void updateGeometries() override;
    void alignTopRow();
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    int keyboardTarget(CursorAction action, Qt::KeyboardModifiers modifiers);
    void focusInEvent(QFocusEvent* event) override;
    void keyboardSearch(const QString& search) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    Listbox::Impl* mImpl = nullptr;
    bool mPressConsumed = false;
    bool mSwallowing = false;
};

}  // namespace platform
