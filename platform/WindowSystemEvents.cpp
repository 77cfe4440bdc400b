#include "platform/WindowSystemEvents.h"

#include <QAbstractEventDispatcher>
#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QPointer>
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <type_traits>

namespace platform::WindowSystemEvents {

namespace {

// The few GLib calls used here, taken from the GLib that Qt's event loop
// already runs on (found in the process, not linked: a Qt without GLib just
// has none, and the work then goes undrawn). GLib's main loop interface has
// kept these since 2.36.
struct GLib {
    using Context = void;
    using Source = void;
    Context* (*contextDefault)() = nullptr;
    Source* (*findSourceById)(Context*, unsigned) = nullptr;
    const char* (*sourceName)(Source*) = nullptr;
    int (*sourcePriority)(Source*) = nullptr;
    void (*setSourcePriority)(Source*, int) = nullptr;
    int64_t (*sourceReadyTime)(Source*) = nullptr;
    void (*setSourceReadyTime)(Source*, int64_t) = nullptr;
    Source* (*refSource)(Source*) = nullptr;
    void (*unrefSource)(Source*) = nullptr;
    Source* (*newIdleSource)() = nullptr;
    unsigned (*attachSource)(Source*, Context*) = nullptr;
    void (*destroySource)(Source*) = nullptr;

    bool load() {
        const auto take = [](auto& function, const char* name) {
            function = reinterpret_cast<std::remove_reference_t<decltype(function)>>(dlsym(RTLD_DEFAULT, name));
            return function != nullptr;
        };
        return take(contextDefault, "g_main_context_default") &&
               take(findSourceById, "g_main_context_find_source_by_id") &&
               take(sourceName, "g_source_get_name") && take(sourcePriority, "g_source_get_priority") &&
               take(setSourcePriority, "g_source_set_priority") &&
               take(sourceReadyTime, "g_source_get_ready_time") &&
               take(setSourceReadyTime, "g_source_set_ready_time") && take(refSource, "g_source_ref") &&
               take(unrefSource, "g_source_unref") && take(newIdleSource, "g_idle_source_new") &&
               take(attachSource, "g_source_attach") && take(destroySource, "g_source_destroy");
    }
};

// Above every source of the loop (GLib's own highest is G_PRIORITY_HIGH,
// -100), so that the pass dispatches this one source alone.
constexpr int kFirst = -1000;

// The names Qt gives the source that delivers the window system's events,
// in the order they are looked for.
constexpr const char* kSourceNames[] = {"[Qt] XcbEventSource", "[Qt] GUserEventSource"};

struct Found {
    GLib glib;
    GLib::Source* source = nullptr;  // held (a reference of our own)
};

// The window system's source of the main thread's loop, or nullptr. Qt
// attaches its sources to GLib's default context when the application
// object is made; GLib numbers sources as they are attached, so every one of
// them has a number below that of a source attached now, and the numbers
// below it are searched by name.
GLib::Source* findSource(GLib& glib) {
    QAbstractEventDispatcher* dispatcher = QCoreApplication::eventDispatcher();
    if (!dispatcher || !dispatcher->inherits("QEventDispatcherGlib")) return nullptr;
    GLib::Context* context = glib.contextDefault();
    GLib::Source* probe = glib.newIdleSource();
    const unsigned end = glib.attachSource(probe, context);
    glib.destroySource(probe);
    glib.unrefSource(probe);
    for (const char* wanted : kSourceNames) {
        for (unsigned id = 1; id < end; ++id) {
            GLib::Source* source = glib.findSourceById(context, id);
            if (!source) continue;
            const char* name = glib.sourceName(source);
            if (name && std::strcmp(name, wanted) == 0) return glib.refSource(source);
        }
    }
    return nullptr;
}

// Looked up once per application object (a test process has one; were it
// made again, its sources would be new).
const Found* found() {
    static QPointer<QCoreApplication> lookedUpFor;
    static Found result;
    static bool usable = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return nullptr;
    if (lookedUpFor != app) {
        lookedUpFor = app;
        if (result.source) result.glib.unrefSource(result.source);
        result.source = nullptr;
        usable = result.glib.load() && (result.source = findSource(result.glib)) != nullptr;
    }
    return usable ? &result : nullptr;
}

// The user's input on X11, as Qt reads it from the X server: dropped
// while the program works, and after that until the mark sent at the end
// comes back (the X server hands a client its events in the order it made
// them, so everything the user did before the end lies in front of the mark).
class InputDrop : public QAbstractNativeEventFilter {
public:
    // The one for the application object of the moment, made at its first
    // use; nullptr where Qt does not run on X11.
    static InputDrop* Get() {
        static QPointer<QCoreApplication> madeFor;
        static std::unique_ptr<InputDrop> drop;
        auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        if (!app) return nullptr;
        if (madeFor != app) {
            madeFor = app;
            // One made for an application object now gone goes too (its
            // connection went with that object; it is never used again).
            drop.reset();
            if (auto* x11 = app->nativeInterface<QNativeInterface::QX11Application>()) {
                if (xcb_connection_t* connection = x11->connection()) {
                    drop.reset(new InputDrop(connection));
                    app->installNativeEventFilter(drop.get());
                }
            }
        }
        return drop.get();
    }

    void dropping(bool on) {
        if (on == mDropping) return;
        mDropping = on;
        if (on) return;
        // The mark: a message to a window of our own that no one else sees.
        xcb_client_message_event_t mark{};
        mark.response_type = XCB_CLIENT_MESSAGE;
        mark.format = 32;
        mark.window = mMarkWindow;
        mark.type = XCB_ATOM_NONE;
        mark.data.data32[0] = ++mMarksSent;
        xcb_send_event(mConnection, 0, mMarkWindow, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&mark));
        xcb_flush(mConnection);
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override {
        if (eventType != "xcb_generic_event_t") return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CLIENT_MESSAGE) {
            const auto* client = reinterpret_cast<const xcb_client_message_event_t*>(event);
            if (client->window == mMarkWindow) {
                mMarksSeen = client->data.data32[0];
                return true;
            }
            // The window manager's close box.
            if (client->format == 32 && client->type == mProtocols && client->data.data32[0] == mDeleteWindow)
                return dropNow();
            return false;
        }
        if (isInput(event)) return dropNow();
        return false;
    }

private:
    explicit InputDrop(xcb_connection_t* connection) : mConnection(connection) {
        const xcb_setup_t* setup = xcb_get_setup(connection);
        const xcb_window_t root = xcb_setup_roots_iterator(setup).data->root;
        mMarkWindow = xcb_generate_id(connection);
        xcb_create_window(connection, 0, mMarkWindow, root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                          XCB_COPY_FROM_PARENT, 0, nullptr);
        const char input[] = "XInputExtension";
        if (auto* found = xcb_query_extension_reply(
                connection, xcb_query_extension(connection, sizeof(input) - 1, input), nullptr)) {
            if (found->present) mInputOpcode = found->major_opcode;
            std::free(found);
        }
        mProtocols = atom("WM_PROTOCOLS");
        mDeleteWindow = atom("WM_DELETE_WINDOW");
    }

    xcb_atom_t atom(const char* name) {
        xcb_atom_t value = XCB_ATOM_NONE;
        if (auto* reply = xcb_intern_atom_reply(
                mConnection, xcb_intern_atom(mConnection, 1, uint16_t(std::strlen(name)), name), nullptr)) {
            value = reply->atom;
            std::free(reply);
        }
        return value;
    }

    bool dropNow() const { return mDropping || mMarksSeen != mMarksSent; }

    // Keys, buttons, the pointer's moves and touches, as the core protocol
    // and the X input extension (which Qt takes the mouse from) send them.
    bool isInput(const xcb_generic_event_t* event) const {
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE:
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
        case XCB_MOTION_NOTIFY: return true;
        case XCB_GE_GENERIC: {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            if (mInputOpcode == 0 || generic->extension != mInputOpcode) return false;
            switch (generic->event_type) {
            case 2:   // key press
            case 3:   // key release
            case 4:   // button press
            case 5:   // button release
            case 6:   // motion
            case 18:  // touch begin
            case 19:  // touch update
            case 20:  // touch end
                return true;
            default: return false;
            }
        }
        default: return false;
        }
    }

    xcb_connection_t* mConnection;
    xcb_window_t mMarkWindow = 0;
    uint8_t mInputOpcode = 0;
    xcb_atom_t mProtocols = XCB_ATOM_NONE;
    xcb_atom_t mDeleteWindow = XCB_ATOM_NONE;
    bool mDropping = false;
    uint32_t mMarksSent = 0;
    uint32_t mMarksSeen = 0;
};

}  // namespace

void DropInput(bool on) {
    if (InputDrop* drop = InputDrop::Get()) drop->dropping(on);
}

bool Handle() {
    const Found* f = found();
    if (!f) return false;
    const GLib& glib = f->glib;
    GLib::Source* source = f->source;
    // Ready now (a ready time in the past) and first in line: GLib prepares
    // and dispatches the sources of the highest priority that are ready, so
    // none other is looked at in this pass. Qt's own readiness test for this
    // source follows its posted events, which this pass leaves alone.
    const int priority = glib.sourcePriority(source);
    const int64_t readyTime = glib.sourceReadyTime(source);
    glib.setSourcePriority(source, kFirst);
    glib.setSourceReadyTime(source, 0);
    // The flags reach the source through the dispatcher: the user's input
    // stays queued for after the work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    glib.setSourceReadyTime(source, readyTime);
    glib.setSourcePriority(source, priority);
    return true;
}

}  // namespace platform::WindowSystemEvents
