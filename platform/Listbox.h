#pragma once
// A list of rows with one or more columns, an optional heading row and
// per-cell and per-row tags. The rows live in a model behind a view whose
// rows all have the same height, so a list of 1,000,000 rows costs one
// fixed-size entry per row: no widget or layout item per row or cell.
//
// Coordinates given to and by the list (RowFromXY, MouseDown) are the
// list's own: (0, 0) is its top-left corner, border and heading included.
//
// Events (raise order for a click): MouseDown, then the list's own click
// handling (selection, Change). A MouseDown that answers true consumes the
// press, and with it the drag and the double click that follow, so the
// handler alone decides the selection. Keyboard moves of the selection
// (arrows, page keys, Home, End, Space, typing a row's first letter) are
// routed through MouseDown at the centre of the target row, exactly as a
// click there, so a list whose MouseDown handler manages the selection sees
// every change. Tab and Shift+Tab move the focus to the next or the
// previous control, as in any other control; they are not the list's keys
// and never reach its KeyDown.
//
// A list emptied and filled again (a refill) shows its first rows, or,
// when the program selects a row, that row; its top row is always whole:
// the list scrolls by rows, and at its end shows its last rows from the
// top with the rest of its height empty.
#include "platform/Variant.h"
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Control.h"

namespace platform {

class Graphics;

class Listbox : public Control {
public:
    Listbox();
    ~Listbox() override;

    // ---- columns and heading ---------------------------------------------
    int ColumnCount() const;
    void ColumnCount(int count);
    // Comma-separated widths: pixels ("120"), a percentage of the list's
    // width ("25%") or a share of what is left ("*", "2*"). Missing entries
    // count as "*".
    std::string ColumnWidths() const;
    void ColumnWidths(const std::string& widths);
    // The current width of a column in pixels.
    int ColumnWidth(int column) const;
    bool HasHeading() const;
    void HasHeading(bool shown);
    std::string Heading(int column) const;
    void Heading(int column, const std::string& text);
    // Headings separated by tabs ("Date\tDescription\tTarvo").
    void InitialValue(const std::string& tabSeparatedHeadings);
    int DefaultRowHeight() const;
    void DefaultRowHeight(int pixels);
    enum SelectionKind { SelectionSingle = 0, SelectionMultiple = 1 };
    int SelectionType() const;
    void SelectionType(int kind);
    // Whether the list draws grid lines between cells (off by default).
    void GridLines(bool shown);

    // ---- rows --------------------------------------------------------------
    // Appends a row; the first cell gets the text, the others stay empty.
    void AddRow(const std::string& firstCell);
    // Appends a row with the cells given (extra texts are dropped).
    void AddRow(const std::vector<std::string>& cells);
    void AddRow(std::vector<std::string>&& cells);
    void AddRow(std::initializer_list<std::string> cells) { AddRow(std::vector<std::string>(cells)); }
    void InsertRow(int row, const std::string& firstCell);

    // Rows kept as values, for long lists: the list keeps per row a 32-bit
    // key (which is also the integer cell tag of column 0), two numbers (the
    // second of 32 bits: a larger one raises OutOfBoundsException) and up
    // to four texts, 32 bytes in all, and makes a cell's text with the
    // formatter only
    // when the cell is shown or read. Such a row is a row like any other
    // (Cell, CellTag, selection); setting one of its cells or tags turns it
    // into an ordinary row. The texts are copied, each distinct text once
    // until the list is emptied (DeleteAllRows); the formatter must be set
    // before the first such row is added.
    struct ValueRow {
        int32_t key = 0;
        int64_t numbers[2] = {0, 0};
        std::string_view texts[4];
    };
    using ValueFormatter = std::function<std::string(const ValueRow& row, int column)>;
    void ValueRowFormatter(ValueFormatter formatter);
    void AddValueRow(const ValueRow& row);

    // Value rows made apart from any list, in the list's own compact form
    // (fixed-size rows, each distinct text once), and added to a list in
    // one step. A list refilled from a read that may fail builds its new
    // rows here and adds them only once the read succeeded: a failed read
    // drops them and leaves the list as it was, at no cost per row beyond
    // the rows themselves.
    class ValueRows {
    public:
        ValueRows();
        ~ValueRows();
        ValueRows(ValueRows&& other) noexcept;
        ValueRows& operator=(ValueRows&& other) noexcept;
        void Add(const ValueRow& row);
        int Count() const;

        struct Store;

    private:
        friend class Listbox;
        std::unique_ptr<Store> mStore;
    };
    // Appends the rows as AddValueRow would, one after the other, and leaves
    // `rows` empty. Into an empty list they move whole, without a copy.
    void AddValueRows(ValueRows&& rows);
    void RemoveRow(int row);
    void DeleteAllRows();
    int ListCount() const;
    int LastIndex() const;  // ListCount() - 1

    // Rows and columns are counted from 0; a row or column outside the list
    // raises OutOfBoundsException.
    std::string Cell(int row, int column) const;
    void Cell(int row, int column, const std::string& text);
    std::string List(int row) const;  // the text of column 0
    Variant CellTag(int row, int column) const;
    void CellTag(int row, int column, Variant tag);
    Variant RowTag(int row) const;
    void RowTag(int row, Variant tag);

    // ---- selection -----------------------------------------------------------
    bool Selected(int row) const;
    void Selected(int row, bool selected);
    // The first selected row, -1 when none. Setting -1 clears the selection.
    int ListIndex() const;
    void ListIndex(int row);
    int SelCount() const;

    // The row at a point of the list, -1 when none (heading, border, or
    // below the last row).
    int RowFromXY(int x, int y) const;
    int ColumnFromXY(int x, int y) const;

    // ---- events --------------------------------------------------------------
    // Each has a virtual (for subclasses) whose default calls the handler
    // installed by the owning window. MouseDown, MouseDrag, MouseUp and
    // KeyDown are the Control's.
    std::function<void()> Change;
    std::function<void()> DoubleClick;
    std::function<bool(Graphics& g, int row, int column)> CellBackgroundPaint;
    std::function<bool(int column)> HeaderPressed;
    std::function<bool(int column)> SortColumn;

    // The selection changed (by the user or by the program).
    virtual void Event_Change();
    virtual void Event_DoubleClick();
    // Paint the background of a cell; g spans the cell. True: the list
    // draws no background of its own (nor the selection highlight).
    virtual bool Event_CellBackgroundPaint(Graphics& g, int row, int column);
    // A press on a heading. True consumes it: no sorting.
    virtual bool Event_HeaderPressed(int column);
    // The list is about to sort by a column. True: it does not sort.
    virtual bool Event_SortColumn(int column);

    struct Impl;

protected:
    bool WidgetEvent(QObject* watched, QEvent* event) override;

private:
    std::unique_ptr<Impl> mImpl;
};

}  // namespace platform
