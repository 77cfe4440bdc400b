#pragma once
// A button that shows a menu of rows and the chosen row's text.
//
// AddRow never selects a row by itself: a new popup shows no row until one
// is chosen or ListIndex is set. Change is raised on every change of the
// selected row, by the user or the program, emptying the popup included
// (ListIndex then becomes -1).
#include <functional>
#include <memory>
#include <string>

#include "platform/Control.h"
#include "platform/Variant.h"

namespace platform {

class PopupMenu : public Control {
public:
    PopupMenu();
    ~PopupMenu() override;

    void AddRow(const std::string& text);
    void InsertRow(int row, const std::string& text);
    void RemoveRow(int row);
    void DeleteAllRows();
    int ListCount() const;
    // Rows are counted from 0; a row outside the list raises
    // OutOfBoundsException.
    std::string List(int row) const;
    Variant RowTag(int row) const;
    void RowTag(int row, Variant tag);
    // The selected row, -1 for none.
    int ListIndex() const;
    void ListIndex(int row);
    // The selected row's text ("" for none).
    std::string Text() const;

    std::function<void()> Change;
    virtual void Event_Change();

    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
};

}  // namespace platform
