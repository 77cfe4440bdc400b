#pragma once
// A single-line editable text field.
//
// Mask: an input mask limits what the user can type or paste, position by
// position (a position is one character): "9" or "#" an optional digit, "0"
// a required digit, "A"/"a" a letter or digit, "?"/"L" a letter, "&"/"C"
// any character; anything else stands for itself. A digit is one that
// numbers are read with (ParseNumber): an ASCII digit or one of the user's
// locale's own. A key or paste the mask refuses beeps. The mask never
// limits what the program sets with Text(), so a computed value the mask
// could not type (a negative number) is shown as it is, and the user can
// still delete from it. Undo and redo go back and forth through the field's
// own texts; the mask holds before and after them.
//
// Events: TextChange after every change of the text, by the user or the
// program; KeyDown (from Control) answering true consumes the key;
// LostFocus only when the focus moves elsewhere within the window or the
// window clears it: not when a dialog, a popup or another application takes
// the focus away for a while.
#include <functional>
#include <memory>
#include <string>

#include "platform/Control.h"

namespace platform {

class TextField : public Control {
public:
    TextField();
    ~TextField() override;

    std::string Text() const;
    void Text(const std::string& text);

    const std::string& Mask() const { return mMask; }
    void Mask(const std::string& mask);

    bool ReadOnly() const;
    void ReadOnly(bool on);

    // 0 left, 1 centre, 2 right.
    int Alignment() const { return mAlignment; }
    void Alignment(int align);

    // Selection, in characters.
    void SelectAll();
    int SelStart() const;
    int SelLength() const;
    std::string SelText() const;

    std::function<void()> TextChange;
    virtual void Event_TextChange();
    void Event_LostFocus() override;

protected:
    bool WidgetEvent(QObject* watched, QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    std::string mMask;
    int mAlignment = 0;
};

}  // namespace platform
