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
// does not pass the box's state on; this watches both sides and does.
struct GroupBox::Impl : public QObject {
    struct Member {
        std::weak_ptr<Control> control;
        QPointer<QWidget> widget;
        bool wants = true;  // the member's own enabled state
    };
    GroupBox* owner = nullptr;
    std::vector<Member> members;
    bool applying = false;

    bool boxEnabled() const { return owner->Widget() && owner->Widget()->isEnabled(); }

    void apply(Member& m) {
        if (!m.widget) return;
        applying = true;
        m.widget->setEnabled(boxEnabled() && m.wants);
        applying = false;
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::EnabledChange || applying) return false;
        for (auto& m : members) {
            if (m.widget != watched) continue;
            // Someone set the member's own state; keep it, and keep the
            // member disabled while the box is.
            m.wants = m.widget->isEnabled();
            if (m.wants && !boxEnabled()) apply(m);
            break;
        }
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
    Impl::Member m;
    m.control = control;
    m.widget = widget;
    m.wants = widget->isEnabled();
    widget->installEventFilter(mImpl.get());
    mImpl->members.push_back(m);
    mImpl->apply(mImpl->members.back());
}

int GroupBox::MemberCount() const { return static_cast<int>(mImpl->members.size()); }

bool GroupBox::MemberWantsEnabled(const Control& member) const {
    for (const auto& m : mImpl->members) {
        if (m.widget == member.Widget()) return m.wants;
    }
    return member.Enabled();
}

bool GroupBox::WidgetEvent(QObject* watched, QEvent* event) {
    if (watched == Widget() && event->type() == QEvent::EnabledChange) {
        for (auto& m : mImpl->members) mImpl->apply(m);
    }
    return false;
}

}  // namespace platform
