// MenuItem::PopUp: a real QMenu built from the item's children, run modally
// at a screen position, plus its test seam.
#include <QAction>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QTimer>
#include <QMenu>
#include <QPoint>

#include <climits>
#include <utility>
#include <vector>

#include "platform/MenuItem.h"
#include "platform/QtRuntime.h"
#include "platform/TestSeams.h"

namespace platform {

namespace {

MenuItem::PopUpAnswer& nextAnswer() {
    static MenuItem::PopUpAnswer answer;
    return answer;
}

constexpr int kNoKeys = INT_MIN;
int& nextKeys() {
    static int index = kNoKeys;
    return index;
}

const bool gRegistered = (TestSeams::RegisterReset([] {
                              nextAnswer() = nullptr;
                              nextKeys() = kNoKeys;
                          }),
                          true);

void sendKey(QMenu& menu, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&menu, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&menu, &release);
}

}  // namespace

void MenuItem::SetNextPopUpAnswer(PopUpAnswer answer) {
    (void)gRegistered;
    nextAnswer() = std::move(answer);
}

void MenuItem::SetNextPopUpKeys(int index) {
    (void)gRegistered;
    nextKeys() = index;
}

std::shared_ptr<MenuItem> MenuItem::PopUp(int x, int y) {
    auto keep = shared_from_this();
    if (nextAnswer()) {
        auto answer = std::move(nextAnswer());
        nextAnswer() = nullptr;
        return answer(*this, x, y);
    }
    const int keys = std::exchange(nextKeys(), kNoKeys);
    if (keys == kNoKeys && TestSeams::TestMode()) {
        TestSeams::ReportFailure("A pop-up menu was shown with no answer set (MenuItem::SetNextPopUpAnswer).");
        return nullptr;
    }
    EnsureQtApplication();
    // The menu shows stand-ins of the children's actions, so that choosing
    // answers the item without running its command.
    QMenu menu;
    std::vector<std::pair<QAction*, std::shared_ptr<MenuItem>>> shown;
    for (const auto& child : mChildren) {
        if (child->IsSeparator()) {
            menu.addSeparator();
            continue;
        }
        QAction* source = child->Action();
        QAction* standIn = menu.addAction(source ? source->text() : QString::fromStdString(child->Text()));
        standIn->setEnabled(child->Enabled());
        standIn->setCheckable(child->Checked());
        standIn->setChecked(child->Checked());
        shown.emplace_back(standIn, child);
    }
    if (keys != kNoKeys) {
        QTimer::singleShot(0, &menu, [&menu, keys] {
            if (keys < 0) {
                sendKey(menu, Qt::Key_Escape);
                return;
            }
            for (int i = 0; i <= keys; ++i) sendKey(menu, Qt::Key_Down);
            sendKey(menu, Qt::Key_Return);
        });
    }
    QAction* chosen = menu.exec(QPoint(x, y));
    for (const auto& [action, child] : shown) {
        if (action == chosen) return child;
    }
    return nullptr;
}

}  // namespace platform
