#pragma once
// Test seam: drives the real print, page setup and save dialogs through
// their child widgets, the way a person sets them, so that a test sees what
// the dialog itself hands back. A script is queued with
// PrinterSetupSeam::SetNextPageSetupScript,
// PrintDialogSeam::SetNextDialogScript or
// SaveFileDialogSeam::SetNextDialogScript and runs inside the dialog's modal
// loop. Child widgets are named by their
// object names (those the dialog's own form gives them: "landscape",
// "copies", "from", "filename") or, for buttons without one, by their text
// ("Print", "OK"). A widget that is missing, hidden or disabled is reported
// as a test failure (TestSeams::ReportFailure); a dialog the script leaves
// open is reported and cancelled.
#include <functional>
#include <string>

class QDialog;
class QWidget;

namespace platform {

class PrintDialogDriver {
public:
    using Script = std::function<void(PrintDialogDriver&)>;

    // Whether the dialog shows this widget for the user to set.
    bool Offers(const std::string& name) const;
    // Picks the item of a combo box whose text starts with itemText.
    void Choose(const std::string& name, const std::string& itemText);
    // Checks (or clears) a check box or radio button.
    void Check(const std::string& name, bool on = true);
    // Sets a spin box.
    void SetNumber(const std::string& name, int value);
    // Replaces the text of a line edit.
    void Type(const std::string& name, const std::string& text);
    // What the user reads in a line edit or in a combo box's current item.
    std::string Text(const std::string& name) const;
    // The folder a save dialog shows, as the system names it (its bytes).
    std::string Folder() const;
    // Pushes a button. When the push opens a dialog of its own (a
    // properties dialog, a question), inner runs inside that dialog's loop.
    void Push(const std::string& nameOrText, Script inner = {});
    // Whether the dialog is still shown (a push that was refused leaves it
    // open).
    bool IsShown() const;
    // The names (or texts) of the dialog's visible child widgets, one per
    // line, for writing scripts.
    std::string Describe() const;

    // Framework use: shows the dialog (exec) with script run inside its
    // modal loop, and answers exec's result.
    static int Exec(QDialog& dialog, const Script& script);

private:
    explicit PrintDialogDriver(QDialog* dialog) : mDialog(dialog) {}
    // The usable child widget of that name or text, or nullptr (reported).
    QWidget* find(const std::string& nameOrText) const;
    QDialog* mDialog;
};

}  // namespace platform
