#include "platform/Busy.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QDeadlineTimer>
#include <QGuiApplication>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>
#include <QWindow>
#include <sqlite3.h>

#include <utility>
#include <vector>

#include "platform/BusyPause.h"
#include "platform/BusyTick.h"
#include "platform/InstanceClaim.h"
#include "platform/Microseconds.h"
#include "platform/QtRuntime.h"
#include "platform/WindowSystemEvents.h"

namespace platform {

namespace {

// SQLite calls back after this many steps of a statement: often enough for
// a window kept up to date, a few microseconds apart.
constexpr int kStepsPerCall = 1000;
// The window system's events are handled at most this often (µs).
constexpr double kPumpInterval = 50000;
// A wait for another program's lock shorter than this (µs) shows nothing.
constexpr double kLockWaitMoment = 200000;
const char* const kLockWaitMessage = "Waiting for another program to let go of the document\u2026";
// How long (ms) the work waits at most for the window system to show the
// busy window it has just asked for, so that it comes up drawn.
constexpr int kFirstDrawWait = 500;

// The busy window: the message, no close button, and a close asked by the
// window system refused (the work goes on until it is done).
class BusyWindow : public QWidget {
public:
    BusyWindow(const std::string& title, const std::string& message)
        : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
        setObjectName(QStringLiteral("BusyWindow"));
        setWindowTitle(QString::fromStdString(title));
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 18, 24, 18);
        mLabel = new QLabel(QString::fromStdString(message), this);
        mLabel->setObjectName(QStringLiteral("BusyMessage"));
        layout->addWidget(mLabel);
        setMinimumWidth(280);
        fit();
    }

    // A new message, drawn at once: while the work runs, nothing that
    // would draw it later (a posted update) is handled.
    void setMessage(const std::string& message) {
        mLabel->setText(QString::fromStdString(message));
        fit();
        repaint();
    }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }

private:
    void fit() {
        layout()->activate();
        adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - rect().center());
        }
    }

    QLabel* mLabel = nullptr;
};

struct State {
    int depth = 0;   // Busy objects alive
    int paused = 0;  // BusyPause objects alive
    std::string message;
    double workedBefore = 0;  // work done before the current stretch (µs)
    double stretchStart = 0;  // when the current stretch of work began
    double lastPump = 0;
    bool cursorSet = false;
    bool ticking = false;               // in BusyTick
    bool handlingWindowSystem = false;  // BusyTick handles the window system's events
    bool declined = false;              // the program's code was declined meanwhile
    QPointer<BusyWindow> window;
    std::function<std::string()> title;  // the busy window's, as handed in
    // The window that had the keyboard when the busy window came up.
    QPointer<QWidget> activeBefore;
    std::vector<std::function<void()>> afterBusy;
    // The Busy of a wait for another program's lock; never destroyed with
    // the process's statics (it would reach Qt after Qt is gone).
    Busy* lockWait = nullptr;
};

State& state() {
    static State s;
    return s;
}

std::string windowTitle(const State& s) { return s.title ? s.title() : std::string(); }

int onProgress(void*) {
    BusyTick();
    return 0;  // never interrupts the statement
}

// Each SQLite connection opened while busy calls back as it works.
int onConnection(sqlite3* db, const char**, const sqlite3_api_routines*) {
    sqlite3_progress_handler(db, kStepsPerCall, onProgress, nullptr);
    return SQLITE_OK;
}
using EntryPoint = void (*)(void);

// The cursor and the window as the state asks: shown while busy and not
// paused.
void apply() {
    State& s = state();
    const bool shown = s.depth > 0 && s.paused == 0;
    if (shown && !s.cursorSet) {
        QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        s.cursorSet = true;
    } else if (!shown && s.cursorSet) {
        QApplication::restoreOverrideCursor();
        s.cursorSet = false;
    }
    if (s.window) s.window->setVisible(shown);
    // What the user types or clicks meanwhile runs nothing, neither now nor
    // once the work is done; a dialog that pauses the work takes only what
    // comes once it is up.
    WindowSystemEvents::DropInput(shown);
}

double worked(const State& s) { return s.workedBefore + (Microseconds() - s.stretchStart); }

// The busy state is the main thread's: SQLite calls back on any thread that
// uses it (a connection opened elsewhere while busy), and none but the main
// thread touches a window.
bool onMainThread() {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

// The work's tick proper: brings the window up once the work has gone on
// for a second, and lets the window system's events run.
void tick(State& s, double now) {
    struct Ticking {
        State& s;
        explicit Ticking(State& state) : s(state) { s.ticking = true; }
        ~Ticking() {
            s.handlingWindowSystem = false;
            s.ticking = false;
        }
    } ticking(s);
    s.lastPump = now;
    // From here on, nothing that Qt would hand to the program runs.
    s.handlingWindowSystem = true;
    if (!s.window && worked(s) >= Busy::kWindowDelay) {
        s.activeBefore = QApplication::activeWindow();
        s.window = new BusyWindow(windowTitle(s), s.message);
        s.window->show();
    }
    // Only what the window system asks (drawing, the desktop's "are you
    // there?"); where that cannot be had apart from the rest, nothing.
    bool handled = WindowSystemEvents::Handle();
    // A window just shown is drawn before the work goes on: the window
    // system takes a moment to show it (longer when it is far away or
    // loaded), and the work may not tick again before it ends.
    QWindow* shown = s.window && s.window->isVisible() ? s.window->windowHandle() : nullptr;
    for (QDeadlineTimer wait(kFirstDrawWait); handled && shown && !shown->isExposed() && !wait.hasExpired();) {
        QThread::msleep(2);
        handled = WindowSystemEvents::Handle();
    }
    s.handlingWindowSystem = false;
    // A later launch of the program is not kept waiting: it is taken now
    // and answered once the work is done.
    InstanceClaim::AnswerWaiting();
}

void endLockWait() {
    State& s = state();
    Busy* wait = std::exchange(s.lockWait, nullptr);
    delete wait;
}

}  // namespace

Busy::Busy(const std::string& message) {
    EnsureQtApplication();
    State& s = state();
    if (s.depth++ == 0) {
        s.message = message;
        s.workedBefore = 0;
        s.stretchStart = s.lastPump = Microseconds();
        s.declined = false;
        sqlite3_auto_extension(reinterpret_cast<EntryPoint>(onConnection));
    }
    apply();
}

Busy::~Busy() {
    State& s = state();
    if (--s.depth > 0) return;
    sqlite3_cancel_auto_extension(reinterpret_cast<EntryPoint>(onConnection));
    QPointer<QWidget> back = std::exchange(s.activeBefore, nullptr);
    if (s.window) {
        // The window the user worked in comes back in front with the
        // keyboard, where the busy window had taken it.
        if (QApplication::activeWindow() != s.window) back = nullptr;
        s.window->hide();
        delete s.window.data();
    }
    apply();
    if (back && back->isVisible()) {
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) back->raise();
        back->activateWindow();
    }
    // What the program would have drawn meanwhile is drawn now.
    if (std::exchange(s.declined, false)) {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->isVisible()) top->update();
    }
    for (auto& call : std::exchange(s.afterBusy, {})) QTimer::singleShot(0, qApp, std::move(call));
}

bool Busy::Active() { return state().depth > 0; }

void Busy::WindowTitleFrom(std::function<std::string()> title) { state().title = std::move(title); }

void Busy::Announce(const std::string& message) {
    State& s = state();
    if (s.depth == 0) return;
    s.message = message;
    if (s.window) {
        s.window->setMessage(message);
        return;
    }
    // Up and drawn now (hidden while a dialog pauses the work).
    s.activeBefore = QApplication::activeWindow();
    s.window = new BusyWindow(windowTitle(s), message);
    apply();
    if (s.paused == 0 && !s.ticking && onMainThread()) tick(s, Microseconds());
}

BusyPause::BusyPause() {
    State& s = state();
    if (s.depth == 0) return;
    mPaused = true;
    if (s.paused++ == 0) s.workedBefore = worked(s);
    apply();
}

BusyPause::~BusyPause() {
    if (!mPaused) return;
    State& s = state();
    if (--s.paused == 0) s.stretchStart = s.lastPump = Microseconds();
    apply();
}


void BusyTick() {
    State& s = state();
    if (s.depth == 0 || s.paused > 0 || s.ticking || !onMainThread()) return;
    const double now = Microseconds();
    if (now - s.lastPump < kPumpInterval) return;
    tick(s, now);
}

bool BusyHandlingWindowSystem() { return state().handlingWindowSystem; }

void BusyDeclined() { state().declined = true; }

void AfterBusy(std::function<void()> call) {
    EnsureQtApplication();
    State& s = state();
    if (s.depth > 0)
        s.afterBusy.push_back(std::move(call));
    else
        QTimer::singleShot(0, qApp, std::move(call));
}

void BusyWaitingForLock(double waited) {
    if (!onMainThread()) return;
    State& s = state();
    if (waited >= kLockWaitMoment && !s.lockWait) {
        s.lockWait = new Busy(kLockWaitMessage);
        // Posted: it runs once the program is back in an event loop (the
        // command that waited is done, or shows a dialog or sheet), never
        // from the work's own ticks.
        QTimer::singleShot(0, qApp, [] { endLockWait(); });
    }
    BusyTick();
}

void BusyLockWaitEnded() {
    if (onMainThread()) endLockWait();
}

}  // namespace platform
