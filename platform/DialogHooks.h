#pragma once
// Points where something other than a person answers or watches the
// framework's dialogs, pop-up menus and sheets: the test build installs
// hooks here (platform/testing/, linked into the tests only). The shipped
// program installs none, and then every dialog, menu and sheet is shown to
// the user and answered by the user.
//
// Each hook is consulted, when installed, as its dialog is about to be shown.
// A hook answering true has answered in the person's place, through its last
// parameter, and nothing is shown; false lets the real dialog show.
// Install is not called from inside a hook.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/MessageDialog.h"

class QDialog;
class QMenu;

namespace platform {

class MenuItem;
class PrinterSetup;
class Window;

namespace DialogHooks {

struct Hooks {
    // MsgBox, with the alert's text and the window title it carries.
    std::function<bool(const std::string& text, const std::string& title)> alert;
    // When `alert` has let the alert show: runs the real alert in place of
    // its exec. True when it ran it; false leaves the alert to its usual
    // course.
    std::function<bool(QDialog& alert)> runAlert;
    // MessageDialog::ShowModal and ShowModalWithin, with the dialog and what
    // its window carries (the title, the message, the explanation below it):
    // `answer` names the button pressed.
    struct MessageShown {
        std::string title;
        std::string message;
        std::string explanation;
    };
    std::function<bool(const MessageDialog& dialog, const MessageShown& shown, MessageDialog::Answer& answer)>
        message;
    // When `message` has let the dialog show: runs the real dialog, made with
    // its buttons, in place of its exec. True when it ran it (the dialog
    // then tells the button clicked, if any); false leaves the dialog to its
    // usual course.
    std::function<bool(QDialog& dialog)> runMessageDialog;
    // SaveFileDialog::Show: `path` is the file chosen, nothing for cancel.
    std::function<bool(const std::string& fileType, const std::string& defaultName,
                       std::optional<std::string>& path)>
        saveFile;
    // When `saveFile` has let the dialog show: runs the real save dialog in
    // place of its exec and answers exec's result.
    std::function<int(QDialog& dialog)> runSaveDialog;
    // OpenPrinterDialog: `pdfPath` is a PDF file to print every page to
    // once, nothing for cancel.
    std::function<bool(std::optional<std::string>& pdfPath)> print;
    // PrinterSetup::PageSetupDialog: `accepted` is the answer; the hook may
    // have changed the settings as the dialog would.
    std::function<bool(PrinterSetup& settings, bool& accepted)> pageSetup;
    // Run the real print and page setup dialogs in place of their exec and
    // answer exec's result.
    std::function<int(QDialog& dialog)> runPrintDialog;
    std::function<int(QDialog& dialog)> runPageSetupDialog;
    // MenuItem::PopUp, with the menu and its place: `chosen` is the child
    // chosen, nil when the menu was dismissed.
    std::function<bool(MenuItem& menu, int x, int y, std::shared_ptr<MenuItem>& chosen)> popUp;
    // Called with the real pop-up menu just before it runs its loop.
    std::function<void(QMenu& menu)> popUpShowing;
    // Window::ShowModalWithin, with the sheet about to be shown and run in
    // its modal loop, and `end`, which ends that loop and closes the sheet
    // for good. Answers false to have the sheet not shown (the hook has
    // dealt with it); `watch` is kept until the loop has ended.
    std::function<bool(Window& sheet, std::function<void()> end, std::shared_ptr<void>& watch)> sheet;
};

void Install(Hooks hooks);
const Hooks& Installed();

}  // namespace DialogHooks

}  // namespace platform
