#include "platform/PushButton.h"

#include <QKeyEvent>
#include <QPointer>
#include <QPushButton>

#include "platform/Application.h"

namespace platform {

namespace {
QPushButton* button(const Control* control) { return static_cast<QPushButton*>(control->Widget()); }
}  // namespace

// Sits on the button's top-level window and sees the keys that no control
// used (they propagate up to the window): Return and Enter for the default
// button, Escape for the cancel button.
struct PushButton::Impl : public QObject {
    PushButton* owner = nullptr;
    QPointer<QWidget> watchedWindow;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::KeyPress || watched != watchedWindow) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        const bool wanted = ((key == Qt::Key_Return || key == Qt::Key_Enter) && owner->Default()) ||
                            (key == Qt::Key_Escape && owner->Cancel());
        if (!wanted || !owner->Enabled() || !owner->Visible()) return false;
        owner->Push();
        return true;
    }
};

PushButton::PushButton() : Control(new QPushButton), mImpl(std::make_unique<Impl>()) {
    mImpl->owner = this;
    auto* b = button(this);
    b->setAutoDefault(false);
    b->setFocusPolicy(Qt::StrongFocus);
    QObject::connect(b, &QPushButton::clicked, Context(), [this] { Dispatch([this] { Event_Action(); }); });
}

PushButton::~PushButton() {
    if (mImpl->watchedWindow) mImpl->watchedWindow->removeEventFilter(mImpl.get());
}

std::string PushButton::Caption() const {
    if (!button(this)) return {};
    QString caption = button(this)->text();
    caption.replace(QLatin1String("&&"), QLatin1String("&"));
    return caption.toStdString();
}

void PushButton::Caption(const std::string& text) {
    // Shown as written: "&" marks no access key here.
    QString caption = QString::fromStdString(text);
    caption.replace(QLatin1String("&"), QLatin1String("&&"));
    if (button(this)) button(this)->setText(caption);
}

void PushButton::Default(bool on) {
    mDefault = on;
    if (button(this)) button(this)->setDefault(on);
    WatchWindow();
}

void PushButton::Cancel(bool on) {
    mCancel = on;
    WatchWindow();
}

void PushButton::WatchWindow() {
    QWidget* top = Widget() && Widget()->parentWidget() ? Widget()->window() : nullptr;
    if (!mDefault && !mCancel) top = nullptr;
    if (top == mImpl->watchedWindow) return;
    if (mImpl->watchedWindow) mImpl->watchedWindow->removeEventFilter(mImpl.get());
    mImpl->watchedWindow = top;
    if (top) top->installEventFilter(mImpl.get());
}

bool PushButton::WidgetEvent(QObject* watched, QEvent* event) {
    // The button joins a window (or a sheet moves to its parent window):
    // follow it so the window's keys reach us.
    if (watched == Widget() && event->type() == QEvent::ParentChange) WatchWindow();
    return false;
}

void PushButton::Push() {
    if (button(this) && Enabled()) button(this)->click();
}

void PushButton::Event_Action() {
    if (Action) Action();
}

}  // namespace platform
