#include "platform/WindowSystemEvents.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QPointer>

#include <dlfcn.h>

#include <cstdint>
#include <cstring>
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

}  // namespace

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
