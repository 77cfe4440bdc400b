/*
 * Runs sheets for tests from a FIFO of scripts queued by Push. watchSheet, the sheet hook, takes
 * the next script and posts it to run inside the sheet's loop. In test mode it also starts a time
 * limit that ends that loop. The timer it hands back as the watch is the context of both, so once
 * the sheet drops the watch neither fires. Reset empties the queue and restores the default limit.
 */
#include "platform/testing/ModalSeam.h"

#include <QTimer>

#include <algorithm>
#include <deque>
#include <exception>
#include <memory>
#include <string>

#include "platform/Application.h"
#include "platform/Window.h"
#include "platform/testing/TestSeams.h"

namespace platform {

namespace {

std::deque<ModalSeam::Script>& scripts() {
    static std::deque<ModalSeam::Script> pending;
    return pending;
}
// Seconds are plenty: a scripted sheet ends within milliseconds, even
// under the sanitizers.
constexpr int kDefaultTimeLimit = 5000;
int gTimeLimit = kDefaultTimeLimit;

// An empty queue yields an empty Script, which tests false.
ModalSeam::Script takeNext() {
    if (scripts().empty()) return {};
    ModalSeam::Script next = std::move(scripts().front());
    scripts().pop_front();
    return next;
}

// Runs the sheet's script inside its loop and keeps the loop's time limit;
// both live on the watch, which the sheet keeps until its loop has ended.
bool watchSheet(Window& sheet, std::function<void()> end, std::shared_ptr<void>& watch) {
    ModalSeam::Script script = takeNext();
    // In test mode a sheet with no script fails the test, is closed and gets false back; outside
    // test mode it is watched with no script and no limit.
    if (!script && TestSeams::TestMode()) {
        TestSeams::ReportFailure("A sheet \"" + sheet.Title() + "\" was shown with no script to run it.");
        sheet.Close();
        return false;
    }
    auto timer = std::make_shared<QTimer>();
    const std::weak_ptr<Window> weak = sheet.shared_from_this();
    // Only test mode gets the limit; the timer exists either way, as it is also the script's
    // context.
    if (TestSeams::TestMode()) {
        timer->setSingleShot(true);
        timer->setInterval(gTimeLimit);
        QObject::connect(timer.get(), &QTimer::timeout, timer.get(), [weak, end] {
            // The sheet is held weakly, so the failure is reported only while it still exists;
            // end() runs either way to leave the loop.
            if (auto open = weak.lock()) {
                TestSeams::ReportFailure("A sheet \"" + open->Title() + "\" had not ended " +
                                         std::to_string(gTimeLimit) + " ms after it was shown, and was closed.");
            }
            end();
        });
        timer->start();
    }
    if (script) {
        // Posted now, so it runs once the sheet's loop is running.
        QTimer::singleShot(0, timer.get(), [weak, script = std::move(script)] {
            auto sheet = weak.lock();
            if (!sheet || sheet->IsClosed()) return;
            // Exceptions are caught so none leaves the timer callback; the test fails with the
            // message instead.
            try {
                script(*sheet);
            } catch (const std::exception& e) {
                TestSeams::ReportFailure(std::string("A sheet script raised: ") + e.what());
            } catch (...) {
                TestSeams::ReportFailure("A sheet script raised an unknown exception.");
            }
            // A sheet its script left open fails the test and is closed, so its loop ends.
            if (!sheet->IsClosed()) {
                TestSeams::ReportFailure("A sheet \"" + sheet->Title() + "\" was left open by its script.");
                Dispatch([&] { sheet->Close(); });
            }
        });
    }
    watch = std::move(timer);
    return true;
}

}  // namespace

void ModalSeam::Push(Script script) {
    TestSeams::Install();
    scripts().push_back(std::move(script));
}
bool ModalSeam::HasPending() { return !scripts().empty(); }
void ModalSeam::Clear() { scripts().clear(); }
int ModalSeam::TimeLimit() { return gTimeLimit; }
// Clamped to at least one millisecond: 0 or -5 both give 1.
void ModalSeam::TimeLimit(int milliseconds) { gTimeLimit = std::max(1, milliseconds); }

void ModalSeam::Reset() {
    scripts().clear();
    gTimeLimit = kDefaultTimeLimit;
}

void ModalSeam::InstallInto(DialogHooks::Hooks& hooks) { hooks.sheet = watchSheet; }

}  // namespace platform
