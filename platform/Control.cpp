/*
 * Implements the base control. The constructor hides the widget and installs Impl as its event
 * filter, so key, focus and left-button mouse events of the widget and of every object passed to
 * WatchEvents reach Impl::eventFilter, which offers each event to WidgetEvent and then raises the
 * matching Event_ virtual. A press that Event_MouseDown takes sets tracking, which sends the
 * following moves and the release to MouseDrag and MouseUp instead of the widget. The program's
 * visibility is kept in the widget property "tarvoHidden", which AttachTo reads to decide whether
 * to show the widget. Detach sets detached, which silences the filter, and cuts the widget's
 * signals before the widget leaves the window.
 */
#include "platform/Control.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/Application.h"
#include "platform/QtRuntime.h"
#include "platform/Window.h"

namespace platform {

// Watches the control's widgets and turns their Qt events into the
// control's events. Being a QObject it also serves as the connection
// context: when the control goes, its connections and filters go too.
struct Control::Impl : public QObject {
    // Back pointer set by the constructor. Impl lives exactly as long as the control, so it never
    // dangles while the filter runs.
    Control* owner = nullptr;
    QPointer<QWidget> widget;
    // Set from Event_MouseDown's answer and cleared on the release, so only a taken press routes
    // moves and the release to the control.
    bool tracking = false;  // a press taken by Event_MouseDown
    bool detached = false;  // the window is gone: no more events

    bool eventFilter(QObject* watched, QEvent* event) override {
        // Returning false lets Qt deliver the event to the widget as usual, so a detached
        // control's widget still works.
        if (detached) return false;
        // A subclass that answers true stops the event here, and the base raises no control event
        // for it.
        if (owner->WidgetEvent(watched, event)) return true;
        switch (event->type()) {
            case QEvent::KeyPress: {
                const std::string key = KeyText(event);
                // A bare modifier yields no key text, so no KeyDown is raised and the widget still
                // gets the event.
                if (key.empty()) return false;
                return DispatchValue(false, [&] { return owner->Event_KeyDown(key); });
            }
            case QEvent::FocusIn:
                // Focus events are raised but never stopped, so the widget still updates its own
                // focus state.
                Dispatch([&] { owner->Event_GotFocus(); });
                return false;
            case QEvent::FocusOut:
                Dispatch([&] { owner->Event_LostFocus(); });
                return false;
            case QEvent::MouseButtonPress:
            case QEvent::MouseButtonDblClick: {
                auto* mouse = static_cast<QMouseEvent*>(event);
                // Other buttons pass straight to the widget and leave tracking unchanged.
                if (mouse->button() != Qt::LeftButton) return false;
                const QPoint p = local(watched, mouse);
                // The second press of a double click is a press like any
                // other: two quick clicks are two MouseDowns, as two slow
                // ones are.
                tracking = DispatchValue(false, [&] { return owner->Event_MouseDown(p.x(), p.y()); });
                // True stops the press, so the widget never sees a press the control took.
                return tracking;
            }
            case QEvent::MouseMove: {
                // After an untaken press, moves belong to the widget.
                if (!tracking) return false;
                const QPoint p = local(watched, static_cast<QMouseEvent*>(event));
                Dispatch([&] { owner->Event_MouseDrag(p.x(), p.y()); });
                return true;
            }
            case QEvent::MouseButtonRelease: {
                if (!tracking) return false;
                // Cleared before MouseUp runs, so the next press starts fresh even if the handler
                // presses or moves again.
                tracking = false;
                const QPoint p = local(watched, static_cast<QMouseEvent*>(event));
                Dispatch([&] { owner->Event_MouseUp(p.x(), p.y()); });
                return true;
            }
            default:
                return false;
        }
    }

    // Qt gives positions relative to the watched object. An inner widget's point is mapped into
    // the control's widget, so a click at (10, 5) in a line edit placed at (3, 2) reaches the
    // handlers as (13, 7).
    QPoint local(QObject* watched, QMouseEvent* mouse) const {
        QPoint p = mouse->position().toPoint();
        auto* from = qobject_cast<QWidget*>(watched);
        if (from && widget && from != widget) p = from->mapTo(widget, p);
        return p;
    }
};

Control::Control(QWidget* widget) : mImpl(std::make_unique<Impl>()) {
    EnsureQtApplication();
    mImpl->owner = this;
    mImpl->widget = widget;
    // Hidden until AttachTo places it in a window.
    widget->hide();
    WatchEvents(widget);
}

Control::~Control() {
    // The widget may still be delivering an event to us; let Qt delete it
    // once that is over. Our filters and connections end with mImpl.
    if (mImpl->widget) {
        mImpl->widget->hide();
        mImpl->widget->deleteLater();
    }
}

QWidget* Control::Widget() const { return mImpl->widget; }
QObject* Control::Context() const { return mImpl.get(); }

void Control::WatchEvents(QObject* object) { object->installEventFilter(mImpl.get()); }

// The default stops nothing and leaves every event to the base.
bool Control::WidgetEvent(QObject* watched, QEvent* event) {
    (void)watched, (void)event;
    return false;
}

void Control::AttachTo(platform::Window* window) {
    mWindow = window;
    QWidget* w = Widget();
    if (!w) return;
    // Read before setParent because Qt hides a widget whose parent changes, so it must be shown
    // again by hand.
    const bool shown = !w->property("tarvoHidden").toBool();
    w->setParent(window ? window->QtContent() : nullptr);
    if (window && shown) w->show();
}

void Control::Detach() {
    // Set first, so focus changes caused by the widget leaving the window raise no events.
    mImpl->detached = true;
    // Signals of the widget and its inner widgets (text changes, clicks,
    // selection) end here too.
    if (QWidget* w = Widget()) {
        QObject::disconnect(w, nullptr, mImpl.get(), nullptr);
        // findChildren searches recursively, so signals from nested inner widgets are cut as well.
        for (QObject* inner : w->findChildren<QObject*>()) QObject::disconnect(inner, nullptr, mImpl.get(), nullptr);
    }
    AttachTo(nullptr);
}

int Control::Left() const { return Widget() ? Widget()->x() : 0; }
int Control::Top() const { return Widget() ? Widget()->y() : 0; }
int Control::Width() const { return Widget() ? Widget()->width() : 0; }
int Control::Height() const { return Widget() ? Widget()->height() : 0; }
// Each single setter keeps the other three values and goes through SetBounds, so the window hears
// ControlMoved.
void Control::Left(int x) { SetBounds(x, Top(), Width(), Height()); }
void Control::Top(int y) { SetBounds(Left(), y, Width(), Height()); }
void Control::Width(int w) { SetBounds(Left(), Top(), w, Height()); }
void Control::Height(int h) { SetBounds(Left(), Top(), Width(), h); }

void Control::SetBounds(int left, int top, int width, int height) {
    if (!Widget()) return;
    // Negative sizes clamp to zero: Width(-5) gives a width of 0.
    Widget()->setGeometry(left, top, std::max(0, width), std::max(0, height));
    if (mWindow) mWindow->ControlMoved(*this);
}

bool Control::Enabled() const { return Widget() && Widget()->isEnabled(); }
void Control::Enabled(bool on) {
    if (Widget()) Widget()->setEnabled(on);
}

// A control's own visibility; isHidden() is used because a control of a
// window not yet shown is not "visible" to Qt.
bool Control::Visible() const {
    return Widget() && !Widget()->property("tarvoHidden").toBool();
}
void Control::Visible(bool on) {
    QWidget* w = Widget();
    if (!w) return;
    w->setProperty("tarvoHidden", !on);
    // Without a window only the property is recorded, and AttachTo applies it later.
    if (mWindow) w->setVisible(on);
}

void Control::HelpTag(const std::string& text) {
    mHelpTag = text;
    if (Widget()) Widget()->setToolTip(QString::fromStdString(text));
}

bool Control::AcceptFocus() const { return Widget() && Widget()->focusPolicy() != Qt::NoFocus; }
void Control::AcceptFocus(bool on) {
    // StrongFocus takes focus on both tab and click.
    if (Widget()) Widget()->setFocusPolicy(on ? Qt::StrongFocus : Qt::NoFocus);
}

void Control::SetFocus() {
    if (Widget()) Widget()->setFocus(Qt::OtherFocusReason);
}

bool Control::HasFocus() const {
    QWidget* w = Widget();
    if (!w) return false;
    QWidget* focus = QApplication::focusWidget();
    // When no widget holds application focus, the window's own focus widget is used. Focus on an
    // inner widget, such as a combo box's line edit, also counts.
    if (!focus && mWindow && mWindow->QtWindow()) focus = mWindow->QtWindow()->focusWidget();
    return focus && (focus == w || w->isAncestorOf(focus));
}

void Control::Event_Open() {
    if (Open) Open();
}
// With no handler the key is not consumed.
bool Control::Event_KeyDown(const std::string& key) { return KeyDown ? KeyDown(key) : false; }
void Control::Event_GotFocus() {
    if (GotFocus) GotFocus();
}
void Control::Event_LostFocus() {
    if (LostFocus) LostFocus();
}
bool Control::Event_MouseDown(int x, int y) { return MouseDown ? MouseDown(x, y) : false; }
void Control::Event_MouseDrag(int x, int y) {
    if (MouseDrag) MouseDrag(x, y);
}
void Control::Event_MouseUp(int x, int y) {
    if (MouseUp) MouseUp(x, y);
}

// Named keys become single control characters. Return and keypad Enter stay distinct, while Tab
// and Backtab share "\t". Any other key gives Qt's text, which is empty for a bare modifier.
std::string Control::KeyText(const QEvent* event) {
    const auto* key = static_cast<const QKeyEvent*>(event);
    switch (key->key()) {
        case Qt::Key_Return: return "\r";
        case Qt::Key_Enter: return std::string(1, '\x03');
        case Qt::Key_Backspace: return std::string(1, '\x08');
        case Qt::Key_Tab:
        case Qt::Key_Backtab: return "\t";
        case Qt::Key_Escape: return std::string(1, '\x1B');
        case Qt::Key_Left: return std::string(1, '\x1C');
        case Qt::Key_Right: return std::string(1, '\x1D');
        case Qt::Key_Up: return std::string(1, '\x1E');
        case Qt::Key_Down: return std::string(1, '\x1F');
        case Qt::Key_Delete: return std::string(1, '\x7F');
        case Qt::Key_Home: return std::string(1, '\x01');
        case Qt::Key_End: return std::string(1, '\x04');
        case Qt::Key_PageUp: return std::string(1, '\x0B');
        case Qt::Key_PageDown: return std::string(1, '\x0C');
        default: break;
    }
    return key->text().toStdString();
}

}  // namespace platform
