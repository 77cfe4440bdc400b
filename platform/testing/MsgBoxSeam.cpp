#include "platform/testing/MsgBoxSeam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPointer>
#include <QTimer>
#include <QWindow>

#include <deque>
#include <utility>

#include "platform/testing/TestGrab.h"
#include "platform/testing/TestSeams.h"

// QtGui's entry for a mouse event from the window system, the one Qt's own
// test library drives a window's mouse through: the event goes through the
// checks a real click meets (a window blocked by a modal one takes none).
Q_GUI_EXPORT void qt_handleMouseEvent(QWindow* window, const QPointF& local, const QPointF& global,
                                      Qt::MouseButtons state, Qt::MouseButton button, QEvent::Type type,
                                      Qt::KeyboardModifiers mods, int timestamp);

namespace platform {

namespace {
std::vector<std::string> gTexts;
std::vector<std::string> gTitles;
std::vector<bool> gBusy;
bool gSuppressed = false;
std::deque<std::function<void()>> gScripts;

bool take(const std::string& text, const std::string& title) {
    gTexts.push_back(text);
    gTitles.push_back(title);
    gBusy.push_back(TestGrab::BusyCursorShown() || !TestGrab::BusyWindowText().empty());
    // An alert with a script waiting is shown for real (runAlert).
    if (!gScripts.empty()) return false;
    return gSuppressed || TestSeams::TestMode();
}

bool runAlert(QDialog& alert) {
    if (gScripts.empty()) return false;
    auto script = std::move(gScripts.front());
    gScripts.pop_front();
    QPointer<QDialog> guard = &alert;
    QTimer::singleShot(0, &alert, [guard, script = std::move(script)] {
        script();
        if (guard && guard->isVisible()) {
            TestSeams::ReportFailure("The alert stayed open after its script.");
            guard->done(0);
        }
    });
    alert.exec();
    return true;
}

// The alert the program waits on: the modal window in charge, when it is an
// alert.
QMessageBox* alertInCharge() { return qobject_cast<QMessageBox*>(QApplication::activeModalWidget()); }

QAbstractButton* buttonOf(QMessageBox* alert) {
    const auto buttons = alert ? alert->buttons() : QList<QAbstractButton*>();
    return buttons.isEmpty() ? nullptr : buttons.front();
}

QPoint onScreen(QAbstractButton* button) { return button->mapToGlobal(button->rect().center()); }
}  // namespace

const std::vector<std::string>& MsgBoxSeam::Texts() { return gTexts; }
const std::vector<std::string>& MsgBoxSeam::Titles() { return gTitles; }
const std::vector<bool>& MsgBoxSeam::Busy() { return gBusy; }
void MsgBoxSeam::SetSuppressed(bool suppressed) {
    TestSeams::Install();
    gSuppressed = suppressed;
}
void MsgBoxSeam::Reset() {
    gTexts.clear();
    gTitles.clear();
    gBusy.clear();
    gSuppressed = false;
    gScripts.clear();
}

void MsgBoxSeam::ShowNext(std::function<void()> whileShown) {
    TestSeams::Install();
    gScripts.push_back(std::move(whileShown));
}

int MsgBoxSeam::Showing() {
    int shown = 0;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible() && qobject_cast<QMessageBox*>(top)) ++shown;
    return shown;
}

bool MsgBoxSeam::InFront() {
    QMessageBox* alert = alertInCharge();
    QAbstractButton* button = buttonOf(alert);
    if (!button || !alert->isVisible()) return false;
    // On a real window system the window there is the one the system has
    // in front (Qt asks it).
    return QGuiApplication::topLevelAt(onScreen(button)) == alert->windowHandle() &&
           QApplication::activeWindow() == alert;
}

void MsgBoxSeam::ClickButton() {
    QAbstractButton* button = buttonOf(alertInCharge());
    if (!button) {
        TestSeams::ReportFailure("No alert is shown to click.");
        return;
    }
    const QPoint global = onScreen(button);
    QWindow* front = QGuiApplication::topLevelAt(global);
    if (!front) {
        TestSeams::ReportFailure("No window lies where the alert's button is.");
        return;
    }
    const QPointF local = front->mapFromGlobal(global);
    // Each click a moment after the last, never taken for a double click.
    static int time = 0;
    time += 1000;
    qt_handleMouseEvent(front, local, global, Qt::LeftButton, Qt::LeftButton, QEvent::MouseButtonPress,
                        Qt::NoModifier, time);
    qt_handleMouseEvent(front, local, global, Qt::NoButton, Qt::LeftButton, QEvent::MouseButtonRelease,
                        Qt::NoModifier, time + 50);
    QApplication::processEvents();
}

void MsgBoxSeam::InstallInto(DialogHooks::Hooks& hooks) {
    hooks.alert = take;
    hooks.runAlert = runAlert;
}

}  // namespace platform
