#pragma once
// An editable text field with a menu of rows.
//
// Typed text is never added as a row, and adding rows never changes the
// text, the selected part of it or ListIndex. With AutoComplete on, typing
// at the end of the text completes it to the first row that starts with
// what was typed (ignoring letter case) and selects the completed part; the
// text then reads as the row is spelt. A completion the user takes (leaving
// the field or pressing Return with it on show, or moving the cursor into
// it) keeps that spelling. What was typed reads as a row spells it only
// while that row is on show: once an edit leaves the row (typing past every
// row, pasting, dropping), the field holds exactly what the user put in, in
// the case typed. With AutoComplete off (the default) nothing completes.
//
// Events: Change when a row is chosen from the menu (with the mouse or the
// arrow keys) or ListIndex is set by the program; TextChanged on every
// change of the text, by typing, by choosing a row or by the program.
#include <functional>
#include <memory>
#include <string>

#include "platform/Control.h"
#include "platform/Variant.h"

namespace platform {

class ComboBox : public Control {
public:
    ComboBox();
    ~ComboBox() override;

    std::string Text() const;
    void Text(const std::string& text);
    // The selected part of the text, in characters.
    int SelStart() const;
    int SelLength() const;
    std::string SelText() const;
    void SelectAll();

    bool AutoComplete() const;
    void AutoComplete(bool on);

    // Rows never change the text or the selection of the text.
    void AddRow(const std::string& text);
    void InsertRow(int row, const std::string& text);
    void RemoveRow(int row);
    void DeleteAllRows();
    int ListCount() const;
    // A row outside the list raises OutOfBoundsException.
    std::string List(int row) const;
    Variant RowTag(int row) const;
    void RowTag(int row, Variant tag);
    // The row last chosen, -1 for none. Setting a row puts its text in the
    // field and raises Change; -1 only forgets the row (the text stays).
    int ListIndex() const;
    void ListIndex(int row);

    std::function<void()> Change;
    std::function<void()> TextChanged;
    virtual void Event_Change();
    virtual void Event_TextChanged();

    struct Impl;

private:
    std::unique_ptr<Impl> mImpl;
};

}  // namespace platform
