/*
 * Turns test requests into Qt input by two routes. Most functions build key, mouse or context-menu
 * events and hand them straight to a widget with QApplication::sendEvent. Keys go to the focused
 * descendant, and mouse events go to the deepest child under the point. SystemKey feeds QtGui's
 * window-system key entry instead, the route a real keyboard takes. DeviceKey and DeviceClick go
 * through the Device singleton, which opens its own X connection and asks the XTEST extension to
 * make input that Qt then reads back from the server. The remaining functions query or drain Qt
 * and X state so tests can wait for windows and menus and check them.
 */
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
#include <QtGui/qguiapplication_platform.h>

#include <sys/uio.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "platform/Control.h"
#include "platform/Window.h"

// QtGui's entry for a key from the window system, the one Qt's own test
// library drives a window's keys through.
Q_GUI_EXPORT void qt_handleKeyEvent(QWindow* window, QEvent::Type type, int key, Qt::KeyboardModifiers modifiers,
                                    const QString& text = QString(), bool autorepeat = false, ushort count = 1);

namespace platform::TestInput {

namespace {

// One key as sent: the Qt key code, the modifiers held, and the text it types, which is empty for
// keys that type nothing.
struct KeyPress {
    int key = 0;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    QString text;
};

// Maps the program's key text to a Qt key. A single byte goes through the control-character table,
// then the letters, then any other byte as its own code. An uppercase letter adds Shift, so "G"
// gives Key_G with Shift and text "G". Longer text takes its first UTF-16 unit as the key, and
// empty text gives key 0.
KeyPress keyPressFor(const std::string& key) {
    KeyPress press;
    press.text = QString::fromStdString(key);
    if (key.size() == 1) {
        const unsigned char c = static_cast<unsigned char>(key[0]);
        switch (c) {
            case '\r': press.key = Qt::Key_Return; return press;
            // Keypad Enter carries the keypad modifier and types a carriage return, as Return
            // does.
            case 3:
                press.key = Qt::Key_Enter;
                press.modifiers = Qt::KeypadModifier;
                press.text = QStringLiteral("\r");
                return press;
            case 8: press.key = Qt::Key_Backspace; return press;
            case 9: press.key = Qt::Key_Tab; return press;
            case 27: press.key = Qt::Key_Escape; return press;
            // Arrow and navigation keys type nothing, so their text is cleared.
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
            // Digits and punctuation: Qt's key codes for printable ASCII equal the character, so
            // '5' gives Key_5.
            press.key = c;
        }
        return press;
    }
    const QString text = QString::fromStdString(key);
    // The text is decoded from UTF-8 first, so a multi-byte character yields its code point, not
    // its first byte.
    press.key = text.isEmpty() ? 0 : text.at(0).unicode();
    return press;
}

// Sends a press and then a release synchronously to the target; nothing is sent for a null target.
void send(QWidget* target, const KeyPress& key) {
    if (!target) return;
    // A press that closes and deletes the target, such as Escape in a dialog, clears the guard, so
    // the release is skipped.
    QPointer<QWidget> guard = target;
    QKeyEvent down(QEvent::KeyPress, key.key, key.modifiers, key.text);
    QApplication::sendEvent(target, &down);
    if (!guard) return;
    QKeyEvent release(QEvent::KeyRelease, key.key, key.modifiers, key.text);
    QApplication::sendEvent(target, &release);
}

// Returns the window's focus widget when it is root or lies inside root, else root itself. The
// result is null only for a null root, so a control without focus still receives the keys.
QWidget* focusWithin(QWidget* root) {
    if (!root) return nullptr;
    QWidget* focus = root->window() ? root->window()->focusWidget() : nullptr;
    if (focus && (focus == root || root->isAncestorOf(focus))) return focus;
    return root;
}

// Sends one mouse event at (x, y) in the control's coordinates. `buttons` is the button state
// after the event and `button` is the one that changed. Does nothing when the control has no
// widget.
void mouse(Control& control, QEvent::Type type, int x, int y, Qt::MouseButtons buttons,
           Qt::MouseButton button = Qt::LeftButton) {
    QWidget* w = control.Widget();
    if (!w) return;
    // The press goes to the deepest child under the point, like a real one.
    QWidget* target = w->childAt(x, y);
    if (!target) target = w;
    // The point is remapped into the child's coordinates: a child placed at (20, 10) receives the
    // point (25, 15) as (5, 5).
    const QPointF local = QPointF(target->mapFrom(w, QPoint(x, y)));
    const QPointF global = QPointF(target->mapToGlobal(local.toPoint()));
    QMouseEvent event(type, local, global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// A keyboard and a mouse on the X server Qt runs on: a connection of its
// own that asks the server's test extension (XTEST) for input, which the
// server then makes as it makes a device's.
class Device {
public:
    // The single instance is built on the first call. It is handed out only under the xcb platform
    // and when its constructor found XTEST and a keyboard map; otherwise the result is null.
    static Device* Get() {
        static Device device;
        if (QGuiApplication::platformName() != QLatin1String("xcb")) return nullptr;
        return device.mUsable ? &device : nullptr;
    }

    // The key that gives the symbol (an X keysym), or 0.
    uint8_t keycode(uint32_t keysym) const {
        // mSymbols holds mPerKeycode symbols per keycode, in keycode order, so entry i belongs to
        // mFirstKeycode + i / mPerKeycode. With 4 symbols per keycode starting at keycode 8, entry
        // 9 is keycode 10. The first match in the table wins.
        for (size_t i = 0; i < mSymbols.size(); ++i)
            if (mSymbols[i] == keysym) return uint8_t(mFirstKeycode + i / mPerKeycode);
        return 0;
    }
    // Event types: 2 key press, 3 key release, 4 button press, 5 button
    // release, 6 motion (to `x`, `y` on the screen).
    void fake(uint8_t type, uint8_t detail, int16_t x = 0, int16_t y = 0) {
        // The FakeInput request body, 36 bytes. Major opcode, minor opcode and length are left
        // zero for xcb_send_request to fill in from `how` and the vector's length.
        struct {
            uint8_t major, minor;
            uint16_t length;
            uint8_t type, detail, pad0[2];
            uint32_t time, root;
            uint8_t pad1[8];
            int16_t x, y;
            uint8_t pad2[7], device;
        } request{};
        static_assert(sizeof(request) == 36);
        request.type = type;
        request.detail = detail;
        // Only a motion request names a root window; key and button requests leave it 0.
        request.root = type == 6 ? mRoot : 0;
        request.x = x;
        request.y = y;
        // Static because xcb keeps the extension's lookup result inside this struct across calls.
        static xcb_extension_t extension = {"XTEST", 0};
        // One vector part, for a request that has no reply.
        const xcb_protocol_request_t how = {1, &extension, 2 /* FakeInput */, 1};
        // xcb_send_request needs two free iovec slots before the ones it is given, so the request
        // sits in the third slot and parts + 2 is passed.
        iovec parts[3] = {};
        parts[2].iov_base = &request;
        parts[2].iov_len = sizeof(request);
        xcb_send_request(mConnection, 0, parts + 2, &how);
    }
    // Back once the server has made every event asked for.
    void sync() { std::free(xcb_get_input_focus_reply(mConnection, xcb_get_input_focus(mConnection), nullptr)); }

private:
    // Opens a separate X connection, finds the root window of the display's screen, checks for
    // XTEST and reads the whole keyboard map once. Any failure leaves mUsable false, so Get
    // returns null.
    Device() {
        int screen = 0;
        mConnection = xcb_connect(nullptr, &screen);
        if (!mConnection || xcb_connection_has_error(mConnection)) return;
        const xcb_setup_t* setup = xcb_get_setup(mConnection);
        xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
        // xcb_connect reports which screen the display names, and the iterator is stepped to that
        // screen.
        for (int i = 0; i < screen && it.rem; ++i) xcb_screen_next(&it);
        mRoot = it.data->root;
        const char name[] = "XTEST";
        xcb_query_extension_reply_t* found = xcb_query_extension_reply(
            mConnection, xcb_query_extension(mConnection, sizeof(name) - 1, name), nullptr);
        const bool present = found && found->present;
        std::free(found);
        mFirstKeycode = setup->min_keycode;
        // The count covers keycodes from the minimum to the maximum inclusive; for example, 8 to
        // 255 gives 248.
        const uint8_t count = uint8_t(setup->max_keycode - setup->min_keycode + 1);
        xcb_get_keyboard_mapping_reply_t* map = xcb_get_keyboard_mapping_reply(
            mConnection, xcb_get_keyboard_mapping(mConnection, mFirstKeycode, count), nullptr);
        if (map) {
            mPerKeycode = map->keysyms_per_keycode;
            const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(map);
            mSymbols.assign(symbols, symbols + xcb_get_keyboard_mapping_keysyms_length(map));
            std::free(map);
        }
        // Without a keyboard map, mPerKeycode stays 0 and keycode() would divide by it, so the
        // device is marked unusable in that case.
        mUsable = present && mPerKeycode > 0;
    }

    xcb_connection_t* mConnection = nullptr;
    xcb_window_t mRoot = 0;
    bool mUsable = false;  // the server takes fake input, and the keyboard is known
    uint8_t mFirstKeycode = 0;
    uint8_t mPerKeycode = 0;
    std::vector<xcb_keysym_t> mSymbols;
};

// The X keysym of a Qt key, for the keys the tests type; 0 for another.
uint32_t keysymFor(int key) {
    // Letters map to the lowercase keysym, the key's unshifted symbol; Shift comes from the
    // modifier list instead.
    if (key >= Qt::Key_A && key <= Qt::Key_Z) return uint32_t('a' + (key - Qt::Key_A));
    // Printable ASCII keysyms equal their character codes, and so do these Qt keys.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde) return uint32_t(key);
    switch (key) {
    case Qt::Key_Return: return 0xff0d;
    case Qt::Key_Enter: return 0xff8d;
    case Qt::Key_Escape: return 0xff1b;
    case Qt::Key_Tab: return 0xff09;
    case Qt::Key_Backspace: return 0xff08;
    case Qt::Key_Delete: return 0xffff;
    default: return 0;
    }
}

}  // namespace

// Only the first combination of the sequence is used. Returns false without sending anything when
// XTEST is unavailable, when the sequence is empty, or when no key gives the symbol.
bool DeviceKey(const std::string& sequence) {
    Device* device = Device::Get();
    const QKeySequence keys(QString::fromStdString(sequence), QKeySequence::PortableText);
    if (!device || keys.isEmpty()) return false;
    const QKeyCombination combo = keys[0];
    std::vector<uint8_t> held;
    // Modifier keycodes are collected in Ctrl, Shift, Alt order, each looked up by the keysym of
    // its modifier key.
    if (combo.keyboardModifiers() & Qt::ControlModifier) held.push_back(device->keycode(0xffe3));
    if (combo.keyboardModifiers() & Qt::ShiftModifier) held.push_back(device->keycode(0xffe1));
    if (combo.keyboardModifiers() & Qt::AltModifier) held.push_back(device->keycode(0xffe9));
    const uint8_t key = device->keycode(keysymFor(combo.key()));
    if (key == 0) return false;
    // Modifiers go down first and come up in reverse order after the key. Ctrl+Shift+Z presses
    // Ctrl, Shift and Z, then releases Z, Shift and Ctrl.
    for (uint8_t modifier : held) device->fake(2, modifier);
    device->fake(2, key);
    device->fake(3, key);
    for (auto it = held.rbegin(); it != held.rend(); ++it) device->fake(3, *it);
    // A round trip: the server handles requests in order, so by the time it answers, every fake
    // event above has been made.
    device->sync();
    return true;
}

bool DeviceClick(Control& control, int x, int y) {
    Device* device = Device::Get();
    QWidget* widget = control.Widget();
    if (!device || !widget) return false;
    // XTEST takes screen pixels, so the Qt global position is scaled by the device pixel ratio.
    // With ratio 2, point (10, 10) in a widget placed at (100, 50) becomes (220, 120).
    const QPoint global = widget->mapToGlobal(QPoint(x, y)) * widget->devicePixelRatioF();
    device->fake(6, 0, int16_t(global.x()), int16_t(global.y()));
    // Button 1 is the left button. The pointer moves first, so the press lands at the point.
    device->fake(4, 1);
    device->fake(5, 1);
    device->sync();
    return true;
}

// The key goes to the control's focused inner widget when it has one.
void Key(Control& control, const std::string& key) { send(focusWithin(control.Widget()), keyPressFor(key)); }

void Key(Window& window, const std::string& key) {
    QWidget* top = window.QtWindow();
    if (!top) return;
    QWidget* focus = top->focusWidget();
    send(focus ? focus : top, keyPressFor(key));
}

// Only the first combination is sent, with no text, straight to the window's focus widget or to
// the window itself.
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

// Unlike the other key functions, this one enters the key through QtGui's window-system path.
// Events are processed once at the end, so the key's effects have happened by the time it returns.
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
        // Activation may happen asynchronously on a real window system, so up to 100 event passes
        // are given for it; the key is sent either way.
        for (int pass = 0; pass < 100 && !top->isActiveWindow(); ++pass) QApplication::processEvents();
    }
    const QKeyCombination combo = keys[0];
    const int key = combo.key();
    const Qt::KeyboardModifiers modifiers = combo.keyboardModifiers();
    // The text a keyboard gives with the key: a printable character (a
    // letter in the case Shift makes) unless Ctrl or Meta is held.
    QString text;
    // Qt key codes for letters are the uppercase characters, so Alt+H types "h", Shift+H types "H"
    // and Ctrl+H types nothing.
    if (key >= Qt::Key_Space && key <= Qt::Key_AsciiTilde && !(modifiers & (Qt::ControlModifier | Qt::MetaModifier)))
        text = (modifiers & Qt::ShiftModifier) ? QString(QChar(key)) : QString(QChar(key)).toLower();
    qt_handleKeyEvent(handle, QEvent::KeyPress, key, modifiers, text);
    qt_handleKeyEvent(handle, QEvent::KeyRelease, key, modifiers, text);
    QApplication::processEvents();
}

// Returns the title of the active popup when it is a QMenu; any other popup, or no popup, gives an
// empty string.
std::string ShownMenu() {
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    return menu ? menu->title().toStdString() : std::string();
}

// close() sends a close event that the window may refuse, just as it may refuse a click on its
// close box.
void CloseBox(Window& window) {
    if (QWidget* top = window.QtWindow()) top->close();
}

void Click(Control& control, int x, int y) {
    MouseDown(control, x, y);
    MouseUp(control, x, y);
}

// Press, release, double-click, release: the order in which Qt receives a real double click.
void DoubleClick(Control& control, int x, int y) {
    Click(control, x, y);
    // The double-click event takes the place of the second press.
    mouse(control, QEvent::MouseButtonDblClick, x, y, Qt::LeftButton);
    MouseUp(control, x, y);
}

void ContextClick(Control& control, int x, int y) {
    // `buttons` is the state after each event: the button held on press, and no button on release.
    mouse(control, QEvent::MouseButtonPress, x, y, Qt::RightButton, Qt::RightButton);
    mouse(control, QEvent::MouseButtonRelease, x, y, Qt::NoButton, Qt::RightButton);
}

void MiddleClick(Control& control, int x, int y) {
    mouse(control, QEvent::MouseButtonPress, x, y, Qt::MiddleButton, Qt::MiddleButton);
    mouse(control, QEvent::MouseButtonRelease, x, y, Qt::NoButton, Qt::MiddleButton);
}

// Sends a keyboard-reason context event at the centre of the control's focused part. Events are
// processed so that the menu can open before the active popup is checked.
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
    // Each close exposes the popup below it. At most 16 popups are closed, so a popup that refuses
    // to close cannot loop forever.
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
    // The frame includes the window decorations, and availableGeometry leaves out areas such as
    // panels, so a window partly under a task bar counts as outside.
    const QRect frame = top->frameGeometry();
    for (const QScreen* screen : QGuiApplication::screens()) {
        // The whole frame must fit inside a single screen; a window spanning two screens gives
        // false.
        if (screen->availableGeometry().contains(frame)) return true;
    }
    return false;
}

void SyncWindowSystem() {
    // Only under X11 is there a connection; offscreen, or on any other platform, nothing happens.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    // GetInputFocus is a small request that has a reply, so waiting for that reply waits for
    // everything sent before it.
    if (connection) std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
}

bool InFront(const Window& window) {
    const QWidget* top = window.QtWindow();
    if (!top || !top->isVisible()) return false;
    // Asks which top-level window lies at this window's centre in global coordinates; a window
    // covered there by another gives false.
    return QGuiApplication::topLevelAt(top->mapToGlobal(top->rect().center())) == top->windowHandle();
}

bool HasKeyboard(const Window& window) {
    const QWidget* top = window.QtWindow();
    return top && top->isVisible() && QApplication::activeWindow() == top;
}

// Pending events are handled first, and offscreen returns at once. Otherwise it flushes to the
// window system, handles events for 600 ms in slices of up to 50 ms to outlast Qt's keyboard
// hand-off grace, and flushes again.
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
// A move with the left button held down.
void MouseDrag(Control& control, int x, int y) {
    mouse(control, QEvent::MouseMove, x, y, Qt::LeftButton);
}
void MouseMove(Control& control, int x, int y) {
    mouse(control, QEvent::MouseMove, x, y, Qt::NoButton, Qt::NoButton);
}
// Releases the left button, leaving no button held.
void MouseUp(Control& control, int x, int y) {
    mouse(control, QEvent::MouseButtonRelease, x, y, Qt::NoButton);
}

}  // namespace platform::TestInput
