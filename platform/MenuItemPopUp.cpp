// MenuItem::PopUp: a real QMenu built from the item's children, run modally
// at a screen position.
#include <QAction>
#include <QMenu>
#include <QPoint>

#include <utility>
#include <vector>

#include "platform/DialogHooks.h"
#include "platform/MenuItem.h"
#include "platform/QtRuntime.h"

namespace platform {

std::shared_ptr<MenuItem> MenuItem::PopUp(int x, int y) {
    auto keep = shared_from_this();
    const DialogHooks::Hooks& hooks = DialogHooks::Installed();
    std::shared_ptr<MenuItem> answered;
    if (hooks.popUp && hooks.popUp(*this, x, y, answered)) return answered;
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
    if (hooks.popUpShowing) hooks.popUpShowing(menu);
    QAction* chosen = menu.exec(QPoint(x, y));
    for (const auto& [action, child] : shown) {
        if (action == chosen) return child;
    }
    return nullptr;
}

}  // namespace platform
