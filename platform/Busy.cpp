#include "platform/Busy.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QVBoxLayout>
#include <QWidget>
#include <sqlite3.h>

#include "platform/Application.h"
#include "platform/BusyPause.h"
#include "platform/Microseconds.h"
#include "platform/QtRuntime.h"

namespace platform {

namespace {

// SQLite calls back after this many steps of a statement: often enough for
// a window kept up to date, a few microseconds apart.
constexpr int kStepsPerCall = 1000;
// The window system's events are handled at most this often (µs).
constexpr double kPumpInterval = 50000;

// The busy window: the message, no close button, and a close asked by the
// window system refused (the work goes on until it is done).
class BusyWindow : public QWidget {
public:
    explicit BusyWindow(const std::string& message)
        : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
        setObjectName(QStringLiteral("BusyWindow"));
        setWindowTitle(QString::fromStdString(Application::DisplayName()));
        setWindowModality(Qt::ApplicationModal);
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(24, 18, 24, 18);
        auto* label = new QLabel(QString::fromStdString(message), this);
        label->setObjectName(QStringLiteral("BusyMessage"));
        layout->addWidget(label);
        setMinimumWidth(280);
        adjustSize();
        if (QScreen* screen = QGuiApplication::primaryScreen()) {
            const QRect area = screen->availableGeometry();
            move(area.center() - rect().center());
        }
    }

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
};

struct State {
    int depth = 0;   // Busy objects alive
    int paused = 0;  // BusyPause objects alive
    std::string message;
    double workedBefore = 0;  // work done before the current stretch (µs)
    double stretchStart = 0;  // when the current stretch of work began
    double lastPump = 0;
    bool cursorSet = false;
    bool pumping = false;
    QPointer<BusyWindow> window;
};

State& state() {
    static State s;
    return s;
}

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
}

double worked(const State& s) { return s.workedBefore + (Microseconds() - s.stretchStart); }

}  // namespace

Busy::Busy(const std::string& message) {
    EnsureQtApplication();
    State& s = state();
    if (s.depth++ == 0) {
        s.message = message;
        s.workedBefore = 0;
        s.stretchStart = s.lastPump = Microseconds();
        sqlite3_auto_extension(reinterpret_cast<EntryPoint>(onConnection));
    }
    apply();
}

Busy::~Busy() {
    State& s = state();
    if (--s.depth > 0) return;
    sqlite3_cancel_auto_extension(reinterpret_cast<EntryPoint>(onConnection));
    if (s.window) {
        s.window->hide();
        delete s.window.data();
    }
    apply();
}

bool Busy::Active() { return state().depth > 0; }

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
    if (s.depth == 0 || s.paused > 0 || s.pumping) return;
    const double now = Microseconds();
    if (now - s.lastPump < kPumpInterval) return;
    s.pumping = true;
    s.lastPump = now;
    if (!s.window && worked(s) >= Busy::kWindowDelay) {
        s.window = new BusyWindow(s.message);
        s.window->show();
    }
    // Only what the window system asks (drawing, the desktop's "are you
    // there?"): no input, no timer and no socket runs the program's code in
    // the middle of the work.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    s.pumping = false;
}

}  // namespace platform
