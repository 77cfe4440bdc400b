#include "platform/testing/TestInput.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDeadlineTimer>
#include <QKeyEvent>
#include <QKeySequence>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include "platform/Control.h"
#include "platform/Window.h"

// QtGui's entry for a key from the window system, the one Qt's own test
// library drives a window's keys through.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text = QString(), bool autorepeat = false, ushort count = 1);

namespace platform::TestInput {

namespace {

struct KeyPress {
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
};

KeyPress keyPressFor(const std::string& key) {
    KeyPress press;
    press.text = QString::fromStdString(key);
    if (key.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(key[0]);
        switch (c) {
            case '\r': press.key = Qt::Key_Return; return press;
            case 3:
                press.key = Qt::Key_Enter;
                press.modifiers = Qt::KeypadModifier;
                press.text = QStringLiteral("\r");
                return press;
            case 8: press.key = Qt::Key_Backspace; return press;
            case 9: press.key = Qt::Key_Tab; return press;
            case 27: press.key = Qt::Key_Escape; return press;
            case 28: press.key = Qt::Key_Left; press.text.clear(); return press;
            case 29: press.key = Qt::Key_Right; press.text.clear(); return press;
            case 30: press.key = Qt::Key_Up; press.text.clear(); return press;
            case 31: press.key = Qt::Key_Down; press.text.clear(); return press;
            case 127: press.key = Qt::Key_Delete; return press;
            case 1: press.key = Qt::Key_Home; press.text.clear(); return press;
            case 4: press.key = Qt::Key_End; press.text.clear(); return press;
            case 11: press.key = Qt::Key_PageUp; press.text.clear(); return press;
            case 12: press.key = Qt::Key_PageDown; press.text.clear(); return press;
            default: break;
        }
        if (c >= 'a' && c <= 'z') {
            press.key = Qt::Key_A + (c - 'a');
        } else if (c >= 'A' && c <= 'Z') {
            press.key = Qt::Key_A + (c - 'A');
            press.modifiers = Qt::ShiftModifier;
        } else {
            press.key = c;
        }
        return press;
    }
    const QString text = QString::fromStdString(key);
    press.key = text.isEmpty() ? 0 : text.at(0).unicode();
    return press;
}

void send(QWidget* target, const KeyPress& key) {
    if (!target) return;
    QPointer<QWidget> guard = target;
    QKeyEvent down(QEvent::KeyPress, key.key, key.modifiers, key.text);
    QApplication::sendEvent(target, &down);
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text);
    QApplication::sendEvent(target, &release);
}

QWidget* focusWithin(QWidget* root) {
    if (!root) return nullptr;
    QWidget* focus = root->window() ? root->window()->focusWidget() : nullptr;
    if (focus && (focus == root || root->isAncestorOf(focus))) return focus;
    return root;
}

void mouse(Control& control, QEvent::Type type, int x, int y, Qt::MouseButtons buttons,
           Qt::MouseButton button = Qt::LeftButton) {
    QWidget* w = control.Widget();
    if (!w) return;
    // The press goes to the deepest child under the point, like a real one.
    QWidget* target = w->childAt(x, y);
    if (!target) target = w;
    const QPointF local = QPointF(target->mapFrom(w, QPoint(x, y)));
    const QPointF global = QPointF(target->mapToGlobal(local.toPoint()));
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

}  // namespace

void Key(Control& control, const std::string& key) { send(focusWithin(control.Widget()), keyPressFor(key)); }

void Key(Window& window, const std::string& key) {
    QWidget* top = window.QtWindow();
    if (!top) return;
    QWidget* focus = top->focusWidget();
    send(focus ? focus : top, keyPressFor(key));
}

void Shortcut(Window& window, const std::string& sequence) {
    QWidget* top = window.QtWindow();
    if (!top) return;
    const QKeySequence keys(QString::fromStdString(sequence), QKeySequence::PortableText);
    if (keys.isEmpty()) return;
    const QKeyCombination combo = keys[0];
    KeyPress press;
    press.key = combo.key();
    press.modifiers = combo.keyboardModifiers();
    QWidget* focus = top->focusWidget();
    send(focus ? focus : top, press);
}

void SystemKey(Window& window, const std::string& sequence) {
    QWidget* top = window.QtWindow();
    QWindow* handle = top ? top->windowHandle() : nullptr;
    if (!handle) return;
    const QKeySequence keys(QString::fromStdString(sequence), QKeySequence::PortableText);
    if (keys.isEmpty()) return;
    // The keyboard's keys go to the active window: the window is made the
    // active one first, as clicking it would.
    if (!top->isActiveWindow()) {
        top->activateWindow();
        for (int pass = 0; pass < 100 && !top->isActiveWindow(); ++pass) QApplication::processEvents();
    }
    const QKeyCombination combo = keys[0];
    const int key = combo.key();
    const Qt::KeyboardModifiers modifiers = combo.keyboardModifiers();
    // The text a keyboard gives with the key: a printable character (a
    // letter in the case Shift makes) unless Ctrl or Meta is held.
    QString text;
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde && !(modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
        text = (modifiers & Qt::ShiftModifier) ? QString(QChar(key)) : QString(QChar(key)).toLower();
    qt_handleKeyEvent(handle, QEvent::KeyPress, key, modifiers, text);
    qt_handleKeyEvent(handle, QEvent::KeyRelease, key, modifiers, text);
    QApplication::processEvents();
}

std::string ShownMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu ? menu->title().toStdString() : std::string();
}

void CloseBox(Window& window) {
    if (QWidget* top = window.QtWindow()) top->close();
}

void Click(Control& control, int x, int y) {
    MouseDown(control, x, y);
    MouseUp(control, x, y);
}

void DoubleClick(Control& control, int x, int y) {
    Click(control, x, y);
    mouse(control, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton);
    MouseUp(control, x, y);
}

void ContextClick(Control& control, int x, int y) {
    mouse(control, QEvent::MouseButtonPress, x, y, Qt::RightButton, Qt::RightButton);
    mouse(control, QEvent::MouseButtonRelease, x, y, Qt::NoButton, Qt::RightButton);
}

void MiddleClick(Control& control, int x, int y) {
    mouse(control, QEvent::MouseButtonPress, x, y, Qt::MiddleButton, Qt::MiddleButton);
    mouse(control, QEvent::MouseButtonRelease, x, y, Qt::NoButton, Qt::MiddleButton);
}

bool ContextMenu(Control& control) {
    QWidget* target = focusWithin(control.Widget());
    if (!target) return false;
    const QPoint at = target->rect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, target->mapToGlobal(at));
    QApplication::sendEvent(target, &event);
    QApplication::processEvents();
    return QApplication::activePopupWidget() != nullptr;
}

void CloseMenus() {
    for (int left = 16; left > 0; --left) {  // menus stacked on menus
        QWidget* popup = QApplication::activePopupWidget();
        if (!popup) break;
        popup->close();
    }
    QApplication::processEvents();
}

bool WithinScreen(const Window& window) {
    const QWidget* top = window.QtWindow();
    if (!top) return false;
    const QRect frame = top->frameGeometry();
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen->availableGeometry().contains(frame)) return true;
    }
    return false;
}

bool HasKeyboard(const Window& window) {
    const QWidget* top = window.QtWindow();
    return top && top->isVisible() && QApplication::activeWindow() == top;
}

void SettleWindowSystem() {
    QApplication::processEvents();
    if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
    QGuiApplication::sync();
    QDeadlineTimer grace(600);
    while (!grace.hasExpired()) QApplication::processEvents(QEventLoop::AllEvents, 50);
    QGuiApplication::sync();
}

void MouseDown(Control& control, int x, int y) {
    mouse(control, QEvent::MouseButtonPress, x, y, Qt::LeftButton);
}
void MouseDrag(Control& control, int x, int y) {
    mouse(control, QEvent::MouseMove, x, y, Qt::LeftButton);
}
void MouseMove(Control& control, int x, int y) {
    mouse(control, QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton);
}
void MouseUp(Control& control, int x, int y) {
    mouse(control, QEvent::MouseButtonRelease, x, y, Qt::NoButton);
}

}  // namespace platform::TestInput
