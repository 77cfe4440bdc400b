#include "platform/QtRuntime.h"

#include <QApplication>
#include <QString>

#include <utility>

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

// Qt warns on standard error when the session gives no runtime folder
// (XDG_RUNTIME_DIR, unset when the program is started outside a login
// session, e.g. through su or on a virtual screen) and then uses one of its
// own. Nothing the user could act on, and nothing of the program's: that
// one line is dropped, as are the warnings quietened where they arise
// (QuietQtWarning); every other message goes on as Qt would print it.
void dropSessionNoise(QtMsgType type, const QMessageLogContext& context, const QString& message) {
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
    new QApplication(gArgc, gArgv);
}

QuietQtWarning::QuietQtWarning(std::string text) : mText(std::move(text)), mOuter(tQuiet) { tQuiet = this; }

QuietQtWarning::~QuietQtWarning() { tQuiet = mOuter; }

bool QuietQtWarning::Quietens(const std::string& text) {
    for (const QuietQtWarning* q = tQuiet; q; q = q->mOuter)
        if (q->mText == text) return true;
    return false;
}

}  // namespace platform
