#include "platform/GroupBox.h"

#include <QEvent>
#include <QGroupBox>
#include <QPointer>

#include "platform/Exceptions.h"

namespace platform {

namespace {
QGroupBox* box(const Control* control) { return static_cast<QGroupBox*>(control->Widget()); }
}  // namespace

// The members' widgets are the window's children, not the box's, so Qt
// does not pass the box's state on; this watches both sides and does. A
// member's own state is the one its program set last, which Qt keeps as
// the widget's "force disabled" attribute; the box's effect is applied
// without touching it.
struct GroupBox::Impl : public QObject {
    struct Member {
        std::weak_ptr<Control> control;
        QPointer<QWidget> widget;
    };
    GroupBox* owner = nullptr;
    std::vector<Member> members;
    bool applying = false;

    bool boxEnabled() const { return owner->Widget() && owner->Widget()->isEnabled(); }
    static bool wants(const QWidget* w) { return !w->testAttribute(Qt::WA_ForceDisabled); }

    void apply(QWidget* w) {
        if (!w) return;
        const bool own = wants(w);
        applying = true;
        w->setEnabled(boxEnabled() && own);
        w->setAttribute(Qt::WA_ForceDisabled, !own);
        applying = false;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::EnabledChange || applying) return false;
        auto* w = qobject_cast<QWidget*>(watched);
        // The program enabled a member while the box is disabled: it keeps
        // that as its own state but stays unusable.
        if (w && w->isEnabled() && !boxEnabled()) apply(w);
        return false;
    }
};

GroupBox::GroupBox() : Control(new QGroupBox), mImpl(std::make_unique<Impl>()) {
    mImpl->owner = this;
    box(this)->setFocusPolicy(Qt::NoFocus);
}

GroupBox::~GroupBox() {
    for (auto& m : mImpl->members) {
        if (m.widget) m.widget->removeEventFilter(mImpl.get());
    }
}

std::string GroupBox::Caption() const { return box(this) ? box(this)->title().toStdString() : std::string(); }
void GroupBox::Caption(const std::string& text) {
    QString caption = QString::fromStdString(text);
    caption.replace(QLatin1String("&"), QLatin1String("&&"));
    if (box(this)) box(this)->setTitle(caption);
}

void GroupBox::Append(const std::shared_ptr<Control>& control) {
    if (!control) throw NilObjectException("A nil control was put in a group box.");
    QWidget* widget = control->Widget();
    if (!widget) return;
    mImpl->members.push_back({control, widget});
    widget->installEventFilter(mImpl.get());
    mImpl->apply(widget);
}

int GroupBox::MemberCount() const { return static_cast<int>(mImpl->members.size()); }

bool GroupBox::MemberWantsEnabled(const Control& member) const {
    return member.Widget() && Impl::wants(member.Widget());
}

bool GroupBox::WidgetEvent(QObject* watched, QEvent* event) {
    if (watched == Widget() && event->type() == QEvent::EnabledChange) {
        for (auto& m : mImpl->members) mImpl->apply(m.widget);
    }
    return false;
}

}  // namespace platform
