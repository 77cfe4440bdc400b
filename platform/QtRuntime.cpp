#include "platform/QtRuntime.h"

#include <QApplication>
#include <QString>

#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

namespace platform {

namespace {
int gArgc = 1;
char gName[] = "tarvo";
char* gDefaultArgv[] = {gName, nullptr};
char** gArgv = gDefaultArgv;

QtMessageHandler gPreviousHandler = nullptr;

// The innermost QuietQtWarning of this thread; Qt's messages come on the
// thread whose work gives rise to them.
thread_local QuietQtWarning* tQuiet = nullptr;

// While the application object is made: what Qt says is held back, and
// given as Qt would give it once the object stands. Should Qt find no
// window system to show windows on (started over ssh, or with a session
// gone), it ends the process with a page about reinstalling the
// application and a core dump; the user gets one line that says what is
// missing instead, and the exit status 1.
bool gStarting = false;
struct HeldMessage {
    QtMsgType type;
    QString category, message;
};
std::vector<HeldMessage> gHeld;

std::string sessionVariable(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::string(name) + "=" + value : std::string();
}

[[noreturn]] void noWindowSystem() {
    const char* chosen = std::getenv("QT_QPA_PLATFORM");
    const std::string display = sessionVariable("DISPLAY"), wayland = sessionVariable("WAYLAND_DISPLAY");
    std::string why;
    if (chosen && *chosen)
        why = "cannot start on the window system that QT_QPA_PLATFORM names (\u201C" + std::string(chosen) + "\u201D)";
    else if (display.empty() && wayland.empty())
        why = "needs a graphical session (X11 or Wayland), and there is none here: neither DISPLAY nor "
              "WAYLAND_DISPLAY is set";
    else
        why = "cannot reach the graphical session that " + (display.empty() ? wayland : display) + " names";
    std::fprintf(stderr, "tarvo: Tarvo is a desktop program and %s. To start it on a virtual screen instead: "
                         "scripts/run --virtual-screen\n", why.c_str());
    std::fflush(stderr);
    std::_Exit(1);
}

// Qt warns on standard error when the session gives no runtime folder
// (XDG_RUNTIME_DIR, unset when the program is started outside a login
// session, e.g. through su or on a virtual screen) and then uses one of its
// own. Nothing the user could act on, and nothing of the program's: that
// one line is dropped, as are the warnings quietened where they arise
// (QuietQtWarning); every other message goes on as Qt would print it.
void dropSessionNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (gStarting) {
        if (type == QtFatalMsg) noWindowSystem();
        gHeld.push_back({type, QString::fromUtf8(context.category ? context.category : ""), message});
        return;
    }
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (type == QtWarningMsg && tQuiet && QuietQtWarning::Quietens(message.toStdString())) return;
    // Qt 6 answers its default handler as the one replaced, never nullptr.
    if (gPreviousHandler) gPreviousHandler(type, context, message);
}
}  // namespace

void SetCommandLine(int argc, char** argv) {
    if (argc > 0 && argv) {
        gArgc = argc;
        gArgv = argv;
    }
}

void EnsureQtApplication() {
    if (QCoreApplication::instance()) return;
    if (!gPreviousHandler) {
        gPreviousHandler = qInstallMessageHandler(dropSessionNoise);
    }
    // QApplication keeps references to argc and argv for its lifetime; both
    // live in static storage here or in main's frame.
    gStarting = true;
    new QApplication(gArgc, gArgv);
    gStarting = false;
    for (const auto& held : std::exchange(gHeld, {})) {
        const QByteArray category = held.category.toUtf8();
        const QMessageLogContext context(nullptr, 0, nullptr, category.isEmpty() ? nullptr : category.constData());
        dropSessionNoise(held.type, context, held.message);
    }
}

QuietQtWarning::QuietQtWarning(std::string text) : mText(std::move(text)), mOuter(tQuiet) { tQuiet = this; }

QuietQtWarning::~QuietQtWarning() { tQuiet = mOuter; }

bool QuietQtWarning::Quietens(const std::string& text) {
    for (const QuietQtWarning* q = tQuiet; q; q = q->mOuter)
        if (q->mText == text) return true;
    return false;
}

}  // namespace platform
