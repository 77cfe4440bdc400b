/*
 * Drives a live Qt dialog through its child widgets for test scripts. Exec starts a script from a
 * zero-delay timer once the dialog's modal loop runs. Every setter looks its widget up through
 * find, which matches an object name or a button's text and reports a failure when nothing usable
 * matches. Push arms a similar timer so that a dialog the button opens gets its own driver inside
 * its own loop. Both paths reject a dialog the script leaves visible.
 */
#include "platform/testing/PrintDialogDriver.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QSpinBox>
#include <QTimer>

#include "platform/testing/TestSeams.h"

namespace platform {

namespace {

// Button text with the mnemonic ampersands removed, so a button shown as "&Print" is found as
// "Print"; any other kind of widget gives empty text.
QString buttonText(const QWidget* w) {
    const auto* button = qobject_cast<const QAbstractButton*>(w);
    if (!button) return {};
    QString text = button->text();
    text.remove(QLatin1Char('&'));
    return text;
}

bool usable(const QWidget* w) { return w->isVisibleTo(w->window()) && w->isEnabled(); }

}  // namespace

// Returns the first usable match in findChildren's order; an unusable match is only remembered so
// the report can say it is hidden or disabled, and the report carries Describe's list.
QWidget* PrintDialogDriver::find(const std::string& nameOrText) const {
    const QString key = QString::fromStdString(nameOrText);
    QWidget* hidden = nullptr;
    for (QWidget* w : mDialog->findChildren<QWidget*>()) {
        if (w->objectName() != key && buttonText(w) != key) continue;
        if (usable(w)) return w;
        hidden = w;
    }
    TestSeams::ReportFailure("The dialog does not offer \"" + nameOrText + "\"" +
                             (hidden ? " (hidden or disabled)." : ".") + "\n" + Describe());
    return nullptr;
}

bool PrintDialogDriver::Offers(const std::string& name) const {
    const QString key = QString::fromStdString(name);
    for (QWidget* w : mDialog->findChildren<QWidget*>())
        if ((w->objectName() == key || buttonText(w) == key) && usable(w)) return true;
    return false;
}

void PrintDialogDriver::Choose(const std::string& name, const std::string& itemText) {
    auto* combo = qobject_cast<QComboBox*>(find(name));
    if (!combo) return;
    // The first item whose text starts with itemText wins, so an empty itemText picks item 0.
    for (int i = 0; i < combo->count(); ++i)
        if (combo->itemText(i).startsWith(QString::fromStdString(itemText))) {
            combo->setCurrentIndex(i);
            return;
        }
    TestSeams::ReportFailure("\"" + name + "\" has no item \"" + itemText + "\".");
}

void PrintDialogDriver::Check(const std::string& name, bool on) {
    auto* button = qobject_cast<QAbstractButton*>(find(name));
    if (!button) return;
    // A click, as the user's, so that the dialog's own handlers run.
    if (button->isChecked() != on) button->click();
}

void PrintDialogDriver::SetNumber(const std::string& name, int value) {
    // setValue keeps the value within the spin box's range, so an out-of-range number lands on the
    // nearest bound without any report.
    if (auto* spin = qobject_cast<QSpinBox*>(find(name))) spin->setValue(value);
}

void PrintDialogDriver::Type(const std::string& name, const std::string& text) {
    if (auto* edit = qobject_cast<QLineEdit*>(find(name))) {
        // Typed into, the field has the focus (a save dialog then lets go
        // of the files the earlier text had picked).
        QApplication::setActiveWindow(mDialog);
        edit->setFocus(Qt::OtherFocusReason);
        edit->setText(QString::fromStdString(text));
        // setText alone does not emit editingFinished, which handlers acting on a finished entry
        // wait for, so it is emitted by hand.
        emit edit->editingFinished();
    }
}

std::string PrintDialogDriver::Text(const std::string& name) const {
    QWidget* w = find(name);
    if (auto* edit = qobject_cast<QLineEdit*>(w)) return edit->text().toStdString();
    if (auto* combo = qobject_cast<QComboBox*>(w)) return combo->currentText().toStdString();
    // find has already reported a missing widget, so only a found widget of another kind is
    // reported here.
    if (w) TestSeams::ReportFailure("\"" + name + "\" shows no text.");
    return {};
}

std::string PrintDialogDriver::Folder() const {
    const auto* files = qobject_cast<const QFileDialog*>(mDialog);
    if (!files) {
        TestSeams::ReportFailure("The dialog is no save dialog: it shows no folder.");
        return {};
    }
    return QFile::encodeName(files->directory().absolutePath()).toStdString();
}

void PrintDialogDriver::Push(const std::string& nameOrText, Script inner) {
    auto* button = qobject_cast<QAbstractButton*>(find(nameOrText));
    if (!button) return;
    // Armed only while the push runs: it fires inside a dialog the push
    // opens, and is gone when the push returns without one.
    QTimer watch;
    watch.setSingleShot(true);
    // Finding no modal dialog, or only the opener, means the push opened none, which fails only
    // when a script was waiting; a dialog nobody scripted is reported and rejected so the test
    // does not block.
    QObject::connect(&watch, &QTimer::timeout, [inner, opener = mDialog] {
        auto* front = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (!front || front == opener) {
            if (inner) TestSeams::ReportFailure("No dialog opened for the script to drive.");
            return;
        }
        if (!inner) {
            TestSeams::ReportFailure("An unexpected dialog opened: " +
                                     front->windowTitle().toStdString());
            front->reject();
            return;
        }
        PrintDialogDriver driver(front);
        inner(driver);
        if (front->isVisible()) {
            TestSeams::ReportFailure("The script left a dialog open: " +
                                     front->windowTitle().toStdString());
            front->reject();
        }
    });
    watch.start(0);
    button->click();
}

bool PrintDialogDriver::IsShown() const { return mDialog->isVisible(); }

std::string PrintDialogDriver::Describe() const {
    std::string out;
    for (QWidget* w : mDialog->findChildren<QWidget*>()) {
        if (!w->isVisibleTo(mDialog)) continue;
        // Qt's internal names, which start with "qt_", are left out; a widget with neither name
        // nor button text gets no line, and a listed one reads like: QPushButton okName "OK"
        // (disabled).
        const QString name = w->objectName().startsWith(QLatin1String("qt_")) ? QString()
                                                                               : w->objectName();
        const QString text = buttonText(w);
        if (name.isEmpty() && text.isEmpty()) continue;
        out += std::string(w->metaObject()->className()) + " " + name.toStdString();
        if (!text.isEmpty()) out += " \"" + text.toStdString() + "\"";
        if (!w->isEnabled()) out += " (disabled)";
        out += "\n";
    }
    return out;
}

int PrintDialogDriver::Exec(QDialog& dialog, const Script& script) {
    // The guard notices a dialog deleted before the zero-delay timer fires; the timer's context
    // object also drops the call when the dialog goes first.
    QPointer<QDialog> guard(&dialog);
    QTimer::singleShot(0, &dialog, [guard, script] {
        if (!guard) return;
        PrintDialogDriver driver(guard.data());
        // With no script the dialog is still visible afterwards, so it is reported and rejected at
        // once.
        if (script) script(driver);
        if (guard && guard->isVisible()) {
            TestSeams::ReportFailure("The script left the dialog open.\n" + driver.Describe());
            guard->reject();
        }
    });
    return dialog.exec();
}

}  // namespace platform
