/*
 * Answers pop-up menus for tests, either with a one-shot callback that stands in for the menu or
 * with a one-shot key count typed into the real QMenu. InstallInto makes answer the popUp hook,
 * which decides whether a menu is shown at all. It makes typeKeys the popUpShowing hook, which
 * gets the real menu. Each setting is cleared once it is used.
 */
#include "platform/testing/MenuItemSeam.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>

#include <climits>
#include <utility>

#include "platform/testing/TestSeams.h"

namespace platform {

namespace {

MenuItemSeam::PopUpAnswer gNextAnswer;
// INT_MIN marks that no keys are set, since every other negative index means Escape.
constexpr int kNoKeys = INT_MIN;
int gNextKeys = kNoKeys;

void sendKey(QMenu& menu, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&menu, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&menu, &release);
}

bool answer(MenuItem& menu, int x, int y, std::shared_ptr<MenuItem>& chosen) {
    if (gNextAnswer) {
        auto next = std::move(gNextAnswer);
        // Set to null explicitly, as a moved-from std::function is left in an unspecified state.
        gNextAnswer = nullptr;
        chosen = next(menu, x, y);
        return true;
    }
    // Returning true means the seam answered and no menu is shown. With keys set it returns false,
    // so the real menu appears and typeKeys drives it.
    if (gNextKeys == kNoKeys && TestSeams::TestMode()) {
        TestSeams::ReportFailure("A pop-up menu was shown with no answer set (MenuItemSeam::SetNextPopUpAnswer).");
        chosen = nullptr;
        return true;
    }
    return false;
}

void typeKeys(QMenu& menu) {
    const int keys = std::exchange(gNextKeys, kNoKeys);
    if (keys == kNoKeys) return;
    // The menu is the timer's context, so the typing is dropped if the menu is destroyed first;
    // index 1 sends Down twice, then Return.
    QTimer::singleShot(0, &menu, [&menu, keys] {
        if (keys < 0) {
            sendKey(menu, Qt::Key_Escape);
            return;
        }
        for (int i = 0; i <= keys; ++i) sendKey(menu, Qt::Key_Down);
        sendKey(menu, Qt::Key_Return);
    });
}

}  // namespace

void MenuItemSeam::SetNextPopUpAnswer(PopUpAnswer answer) {
    TestSeams::Install();
    gNextAnswer = std::move(answer);
}

void MenuItemSeam::SetNextPopUpKeys(int index) {
    TestSeams::Install();
    gNextKeys = index;
}

void MenuItemSeam::Reset() {
    gNextAnswer = nullptr;
    gNextKeys = kNoKeys;
}

void MenuItemSeam::InstallInto(DialogHooks::Hooks& hooks) {
    hooks.popUp = answer;
    hooks.popUpShowing = typeKeys;
}

}  // namespace platform
