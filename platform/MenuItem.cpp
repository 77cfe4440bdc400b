#include "platform/MenuItem.h"

#include <QAction>
#include <QKeySequence>
#include <QPointer>

#include "platform/Application.h"
#include "platform/Exceptions.h"
#include "platform/MenuBar.h"
#include "platform/MenuShortcut.h"
#include "platform/QtRuntime.h"
#include "platform/Window.h"

namespace platform {

namespace {

MenuItem* rootOf(MenuItem* item) {
    while (item && item->Parent()) item = item->Parent();
    return item;
}

}  // namespace

struct MenuItem::Impl {
    QPointer<QAction> action;
    QKeySequence shortcut;
};

MenuItem::MenuItem() : mImpl(std::make_unique<Impl>()) {
    EnsureQtApplication();
    auto* action = new QAction;
    action->setMenuRole(QAction::NoRole);  // special kinds stay where declared
    action->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(action, &QAction::triggered, action, [this] {
        Dispatch([this] {
            auto keep = shared_from_this();
            Window* front = Application::FrontWindow().get();
            MenuBar::RunCommand(*this, front);
        });
    });
    mImpl->action = action;
}

MenuItem::MenuItem(const std::string& text) : MenuItem() { Text(text); }

MenuItem::~MenuItem() {
    for (auto& child : mChildren) child->mParent = nullptr;
    if (mImpl->action) mImpl->action->deleteLater();
}

QAction* MenuItem::Action() const { return mImpl->action; }

void MenuItem::Text(const std::string& text) {
    mText = text;
    if (!mImpl->action) return;
    // "&" marks the access key, as Qt reads it; "-" is a separator line,
    // which shows no text (a styled menu would draw the "-" beside it).
    const bool separator = text == "-";
    mImpl->action->setSeparator(separator);
    mImpl->action->setText(separator ? QString() : QString::fromStdString(text));
}

std::string MenuItem::ShownText() const {
    if (!mImpl->action) return std::string();
    const QString text = mImpl->action->text();
    QString shown;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('&') && i + 1 < text.size()) ++i;
        shown += text[i];
    }
    return shown.toStdString();
}

void MenuItem::KeyboardShortcut(const std::string& shortcut) {
    mShortcut = shortcut;
    mImpl->shortcut = ParseMenuShortcut(shortcut);
    if (mImpl->action) mImpl->action->setShortcut(mImpl->shortcut);
}

bool MenuItem::Enabled() const { return mImpl->action && mImpl->action->isEnabled(); }
void MenuItem::Enabled(bool on) {
    if (mImpl->action) mImpl->action->setEnabled(on);
}
bool MenuItem::Checked() const { return mImpl->action && mImpl->action->isChecked(); }
void MenuItem::Checked(bool on) {
    if (!mImpl->action) return;
    mImpl->action->setCheckable(on || mImpl->action->isCheckable());
    mImpl->action->setChecked(on);
}

void MenuItem::Append(const std::shared_ptr<MenuItem>& item) {
    if (!item) throw NilObjectException("A nil menu item was appended.");
    item->mParent = this;
    mChildren.push_back(item);
}

std::shared_ptr<MenuItem> MenuItem::Item(int index) const {
    if (index < 0 || index >= Count()) throw OutOfBoundsException();
    return mChildren[static_cast<size_t>(index)];
}

std::shared_ptr<MenuItem> MenuItem::Child(const std::string& name) const {
    for (const auto& child : mChildren) {
        if (child->Name() == name) return child;
    }
    return nullptr;
}

std::shared_ptr<MenuItem> MenuItem::FindItem(const std::string& name) {
    if (mName == name) return shared_from_this();
    for (const auto& child : mChildren) {
        if (auto found = child->FindItem(name)) return found;
    }
    return nullptr;
}

MenuItem* MenuItem::FindShortcut(int key, int modifiers) {
    for (const auto& child : mChildren) {
        if (MenuItem* found = child->FindShortcut(key, modifiers)) return found;
    }
    if (mImpl->shortcut.isEmpty() || mChildren.size() > 0) return nullptr;
    const QKeyCombination wanted = mImpl->shortcut[0];
    if (wanted.key() != key) return nullptr;
    const int want = int(wanted.keyboardModifiers());
    if (want == modifiers) return this;
    // A shortcut written with a shifted character ("Cmd+?") is typed with
    // Shift held; the key code already names the character, so the extra
    // Shift is accepted there. Letters arrive with the same key code with or
    // without Shift, so for them (and for keys without a character) Shift
    // makes another shortcut: Ctrl+Shift+N is not Ctrl+N.
    const bool shiftedCharacter = key > Qt::Key_Space && key <= 0xFF && !QChar(char16_t(key)).isLetter();
    if (shiftedCharacter && want == (modifiers & ~int(Qt::ShiftModifier))) return this;
    return nullptr;
}

void MenuItem::Invoke() {
    auto keep = shared_from_this();
    auto front = Application::FrontWindow();
    Dispatch([&] {
        if (auto* bar = dynamic_cast<MenuBar*>(rootOf(this))) bar->UpdateEnabling(front.get());
        if (Enabled()) MenuBar::RunCommand(*this, front.get());
    });
}

}  // namespace platform
