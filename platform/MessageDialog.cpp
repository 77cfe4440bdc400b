/*
 * Builds a QMessageBox from the dialog's title, texts and icon, and offers it to an installed
 * message hook, which may answer from the texts as shown. Otherwise it adds the visible buttons.
 * It then gets the answer from a runMessageDialog hook that runs the box itself, or from exec. On
 * the offscreen platform, when no run hook takes the box, it writes the message to stderr and
 * takes the safe answer instead. The Qt button clicked is mapped back to the MessageDialogButton
 * it was made from. ShowModal and ShowModalWithin differ only in the parent window passed to show.
 */
#include "platform/MessageDialog.h"

#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

#include <cstdio>

#include "platform/Application.h"
#include "platform/BusyPause.h"
#include "platform/DialogHooks.h"
#include "platform/QtRuntime.h"
#include "platform/Window.h"

namespace platform {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

bool offscreen() { return QGuiApplication::platformName() == QLatin1String("offscreen"); }

std::shared_ptr<MessageDialogButton> makeButton(const char* caption, bool visible, bool isDefault, bool isCancel) {
    auto button = std::make_shared<MessageDialogButton>();
    button->Caption = caption;
    button->Visible = visible;
    button->Default = isDefault;
    button->Cancel = isCancel;
    return button;
}
}  // namespace

MessageDialog::MessageDialog()
    : ActionButton(makeButton("OK", true, true, false)),
      CancelButton(makeButton("Cancel", false, false, true)),
      AlternateActionButton(makeButton("Don't Save", false, false, false)) {}

std::shared_ptr<MessageDialogButton> MessageDialog::ShowModal() { return show(nullptr); }

std::shared_ptr<MessageDialogButton> MessageDialog::ShowModalWithin(Window* parent) { return show(parent); }

// Maps an answer given in the user's place to its button object; an Answer value outside the three
// named ones falls through to the action button.
std::shared_ptr<MessageDialogButton> MessageDialog::buttonFor(Answer answer) const {
    switch (answer) {
    case Answer::Action: return ActionButton;
    case Answer::Cancel: return CancelButton;
    case Answer::Alternate: return AlternateActionButton;
    }
    return ActionButton;
}

MessageDialog::Answer MessageDialog::SafeAnswer() const {
    // A null cancel button counts as hidden, so the action button is the answer.
    return CancelButton && CancelButton->Visible ? Answer::Cancel : Answer::Action;
}

std::shared_ptr<MessageDialogButton> MessageDialog::show(Window* parent) {
    EnsureQtApplication();
    // The dialog is made before anything else, so that a hook sees the
    // texts it carries.
    // Within a window: a sheet that blocks only that window (and the
    // caller, through exec's nested loop); without one, application-modal.
    QWidget* owner = parent ? parent->QtWindow() : nullptr;
    QMessageBox box(owner);
    if (owner) {
        box.setWindowFlag(Qt::Sheet, true);
        box.setWindowModality(Qt::WindowModal);
    }
    // Without a title of its own the dialog is named after the program.
    box.setWindowTitle(q(Title.empty() ? Application::DisplayName() : Title));
    box.setText(q(Message));
    box.setInformativeText(q(Explanation));
    // Icon is a plain int: GraphicsNote and any unlisted value show the information icon.
    switch (Icon) {
    case GraphicsCaution: box.setIcon(QMessageBox::Warning); break;
    case GraphicsStop: box.setIcon(QMessageBox::Critical); break;
    case GraphicsQuestion: box.setIcon(QMessageBox::Question); break;
    default: box.setIcon(QMessageBox::Information); break;
    }

    // Lives until show returns, so it spans the hooks and exec alike.
    const BusyPause notBusyMeanwhile;
    if (const auto& hook = DialogHooks::Installed().message) {
        // Stays Action when a hook returns true without setting it.
        Answer answer = Answer::Action;
        const DialogHooks::Hooks::MessageShown shown{box.windowTitle().toStdString(), box.text().toStdString(),
                                                     box.informativeText().toStdString()};
        if (hook(*this, shown, answer)) return buttonFor(answer);
    }

    struct Entry {
        std::shared_ptr<MessageDialogButton> button;
        QMessageBox::ButtonRole role;
        QPushButton* widget = nullptr;
    };
    // Null or hidden buttons get no widget, so they can never match the clicked button below.
    Entry entries[] = {{ActionButton, QMessageBox::AcceptRole},
                       {AlternateActionButton, QMessageBox::DestructiveRole},
                       {CancelButton, QMessageBox::RejectRole}};
    for (auto& entry : entries) {
        if (!entry.button || !entry.button->Visible) continue;
        entry.widget = box.addButton(q(entry.button->Caption), entry.role);
        // Should several buttons be marked Default or Cancel, the last one added takes the role,
        // in the order action, alternate, cancel.
        if (entry.button->Default) box.setDefaultButton(entry.widget);
        if (entry.button->Cancel) box.setEscapeButton(entry.widget);
    }
    const auto& run = DialogHooks::Installed().runMessageDialog;
    // A run hook that returns true has run the box itself; its clicked button is read the same way
    // as after exec.
    if (!run || !run(box)) {
        if (offscreen()) {
            // Nobody can see it: say what was asked on stderr, then take the
            // safe way out.
            std::fprintf(stderr, "MessageDialog (unanswered, offscreen): %s\n", Message.c_str());
            return buttonFor(SafeAnswer());
        }
        box.exec();
    }
    for (auto& entry : entries)
        if (entry.widget && box.clickedButton() == entry.widget) return entry.button;
    // Closed without a button: the cancel button when there is one.
    return CancelButton && CancelButton->Visible ? CancelButton : nullptr;
}

}  // namespace platform
