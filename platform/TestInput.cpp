/*
 * Drives controls and windows in tests by building Qt key and mouse events and delivering them
 * synchronously with QApplication::sendEvent, so handlers have run when each call returns. A key
 * string becomes a KeySpec sent as a press then a release to the focused widget; mouse calls map a
 * point in the control onto the deepest child under it.
 */
#include "platform/TestInput.h"

#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMouseEvent>
#include <QPointer>
#include <QWidget>

#include "platform/Control.h"
#include "platform/Window.h"

namespace platform::TestInput {

namespace {

struct KeySpec {
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
};

// A one-byte string names a key: the listed control codes become Return, keypad Enter, Backspace,
// Tab, Escape, the arrows, Delete, Home and End (navigation keys carry no text), letters map from
// Qt::Key_A with Shift for capitals, and other bytes use their value as the key code. Longer
// strings use their first UTF-16 unit as the key and the whole string as text; an empty one gives
// key 0.
KeySpec specFor(const std::string& key) {
    KeySpec spec;
    spec.text = QString::fromStdString(key);
    if (key.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(key[0]);
        switch (c) {
            case '\r': spec.key = Qt::Key_Return; return spec;
            case 3:
                spec.key = Qt::Key_Enter;
                spec.modifiers = Qt::KeypadModifier;
                spec.text = QStringLiteral("\r");
                return spec;
            case 8: spec.key = Qt::Key_Backspace; return spec;
            case 9: spec.key = Qt::Key_Tab; return spec;
            case 27: spec.key = Qt::Key_Escape; return spec;
            case 28: spec.key = Qt::Key_Left; spec.text.clear(); return spec;
            case 29: spec.key = Qt::Key_Right; spec.text.clear(); return spec;
            case 30: spec.key = Qt::Key_Up; spec.text.clear(); return spec;
            case 31: spec.key = Qt::Key_Down; spec.text.clear(); return spec;
            case 127: spec.key = Qt::Key_Delete; return spec;
            case 1: spec.key = Qt::Key_Home; spec.text.clear(); return spec;
            case 4: spec.key = Qt::Key_End; spec.text.clear(); return spec;
            default: break;
        }
        if (c >= 'a' && c <= 'z') {
            spec.key = Qt::Key_A + (c - 'a');
        } else if (c >= 'A' && c <= 'Z') {
            spec.key = Qt::Key_A + (c - 'A');
            spec.modifiers = Qt::ShiftModifier;
        } else {
            spec.key = c;
        }
        return spec;
    }
    const QString text = QString::fromStdString(key);
    spec.key = text.isEmpty() ? 0 : text.at(0).unicode();
    return spec;
}

void send(QWidget* target, const KeySpec& spec) {
    if (!target) return;
    // A press may close or delete the target; the guard then turns null and the release is
    // skipped.
    QPointer<QWidget> guard = target;
    QKeyEvent press(QEvent::KeyPress, spec.key, spec.modifiers, spec.text);
    QApplication::sendEvent(target, &press);
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, spec.key, spec.modifiers, spec.text);
    QApplication::sendEvent(target, &release);
}

QWidget* focusWithin(QWidget* root) {
    if (!root) return nullptr;
    QWidget* focus = root->window() ? root->window()->focusWidget() : nullptr;
    // Keys go to the window's focus widget only when it lies inside this control; otherwise the
    // control itself takes them.
    if (focus && (focus == root || root->isAncestorOf(focus))) return focus;
    return root;
}

void mouse(Control& control, QEvent::Type type, int x, int y, Qt::MouseButtons buttons) {
    QWidget* w = control.Widget();
    if (!w) return;
    // The press goes to the deepest child under the point, like a real one.
    QWidget* target = w->childAt(x, y);
    if (!target) target = w;
    const QPointF local = QPointF(target->mapFrom(w, QPoint(x, y)));
    const QPointF global = QPointF(target->mapToGlobal(local.toPoint()));
    // The changing button is always the left; buttons holds the state after the event, so a
    // release reports none.
    QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

void Key(Control& control, const std::string& key) { send(focusWithin(control.Widget()), specFor(key)); }

void Key(Window& window, const std::string& key) {
    QWidget* top = window.QtWindow();
    if (!top) return;
    QWidget* focus = top->focusWidget();
    send(focus ? focus : top, specFor(key));
}

void Shortcut(Window& window, const std::string& sequence) {
    QWidget* top = window.QtWindow();
    if (!top) return;
    // PortableText reads names like "Ctrl+S" the same in every locale; only the first combination
    // of a multi-key sequence is sent, and with no text.
    const QKeySequence keys(QString::fromStdString(sequence), QKeySequence::PortableText);
    if (keys.isEmpty()) return;
    const QKeyCombination combo = keys[0];
    KeySpec spec;
    spec.key = combo.key();
    spec.modifiers = combo.keyboardModifiers();
    QWidget* focus = top->focusWidget();
    send(focus ? focus : top, spec);
}

void CloseBox(Window& window) {
    if (QWidget* top = window.QtWindow()) top->close();
}

void Click(Control& control, int x, int y) {
    MouseDown(control, x, y);
    MouseUp(control, x, y);
}

void DoubleClick(Control& control, int x, int y) {
    // Press, release, double-click, release: the order a real double click produces in Qt.
    Click(control, x, y);
    mouse(control, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton);
    MouseUp(control, x, y);
}

void MouseDown(Control& control, int x, int y) {
    mouse(control, QEvent::MouseButtonPress, x, y, Qt::LeftButton);
}
void MouseDrag(Control& control, int x, int y) {
    mouse(control, QEvent::MouseMove, x, y, Qt::LeftButton);
}
void MouseUp(Control& control, int x, int y) {
    mouse(control, QEvent::MouseButtonRelease, x, y, Qt::NoButton);
}

}  // namespace platform::TestInput
