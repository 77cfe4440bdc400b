#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/MsgBox.h"
#include "platform/testing/TestSeams.h"
#include "platform/testing/MsgBoxSeam.h"

using namespace platform;

namespace {

// Captures the unhandled-exception alert for one test.
struct AlertCapture {
    std::vector<std::string> shown;
    AlertCapture() {
        SetUnhandledAlert([this](const std::string& text) { shown.push_back(text); });
    }
    ~AlertCapture() { SetUnhandledAlert(nullptr); }
};

class RecordingApp : public Application {
public:
    bool handle = false;
    std::vector<std::string> seen;
    bool Event_UnhandledException(const RuntimeException& error) override {
        seen.push_back(error.what());
        return handle;
    }
};

struct AppGuard {
    std::shared_ptr<RecordingApp> app = std::make_shared<RecordingApp>();
    AppGuard() { Application::Register(app); }
    ~AppGuard() { Application::Register(nullptr); }
};

}  // namespace

TEST(Dispatch, NormalCallRunsAndAnswersTrue) {
    AlertCapture alerts;
    int ran = 0;
    EXPECT_TRUE(Dispatch([&] { ++ran; }));
    EXPECT_EQ(ran, 1);
    EXPECT_TRUE(alerts.shown.empty());
    EXPECT_EQ(DispatchValue(0, [] { return 7; }), 7);
}

TEST(Dispatch, EveryKindOfExceptionBecomesOnePlainAlert) {
    const std::string unexpected = "The command could not be completed because of an unexpected error.";
    struct Case {
        std::function<void()> raise;
        std::string text;
    };
    const std::vector<Case> cases = {
        // A failed save, whatever the store raised, says so plainly.
        {[] { throw DatabaseException("disk I/O error"); },
         "The change could not be saved.\n\n(disk I/O error)"},
        // SQLite's code gives the reason in plain words.
        {[] { throw DatabaseException("database is locked", 5); },
         "The change could not be saved. Another program is using the document; try again when it has "
         "finished.\n\n(database is locked)"},
        {[] { throw DatabaseException("database or disk is full", 13); },
         "The change could not be saved. The disk is full.\n\n(database or disk is full)"},
        {[] { throw DatabaseException("database disk image is malformed", 11); },
         "The change could not be saved. The document is damaged.\n\n(database disk image is malformed)"},
        {[] { throw NilObjectException("The trip could not be saved. (disk full)"); },
         "The trip could not be saved. (disk full)"},
        // Framework exceptions with their default texts get a plain sentence.
        {[] { throw IOException(); }, "A file could not be read or written."},
        {[] { throw NilObjectException(); },
         "The command could not be completed because something it needed was missing."},
        {[] { throw OutOfBoundsException(); }, unexpected},
        // Foreign exceptions: a plain sentence, their text as a detail.
        {[] { throw std::logic_error("vector::_M_range_check"); },
         unexpected + "\n\n(vector::_M_range_check)"},
        {[] { throw 42; }, unexpected + "\n\n(An unknown error occurred.)"},
    };
    for (const auto& c : cases) {
        AlertCapture alerts;
        EXPECT_FALSE(Dispatch(c.raise));
        ASSERT_EQ(alerts.shown.size(), 1u);
        EXPECT_EQ(alerts.shown[0], c.text);
    }
    EXPECT_EQ(DispatchValue(-1, []() -> int { throw RuntimeException(); }), -1);
}

TEST(Dispatch, ApplicationHandlesTheExceptionFirst) {
    AppGuard guard;
    AlertCapture alerts;
    guard.app->handle = true;
    EXPECT_FALSE(Dispatch([] { throw TypeMismatchException("x"); }));
    EXPECT_EQ(guard.app->seen, std::vector<std::string>{"x"});
    EXPECT_TRUE(alerts.shown.empty());

    guard.app->handle = false;  // declined: the default alert
    Dispatch([] { throw TypeMismatchException("y"); });
    EXPECT_EQ(alerts.shown.size(), 1u);
}

TEST(Dispatch, FailingHandlerOrAlertNeverEscapes) {
    class ThrowingApp : public Application {
        bool Event_UnhandledException(const RuntimeException&) override {
            throw RuntimeException("again");
        }
    };
    Application::Register(std::make_shared<ThrowingApp>());
    SetUnhandledAlert([](const std::string&) { throw std::runtime_error("alert failed"); });
    EXPECT_NO_THROW(EXPECT_FALSE(Dispatch([] { throw RuntimeException(); })));
    SetUnhandledAlert(nullptr);
    Application::Register(nullptr);
}

TEST(Dispatch, DefaultAlertIsAMsgBox) {
    MsgBoxSeam::Reset();
    Dispatch([] { throw IOException(); });
    ASSERT_EQ(MsgBoxSeam::Texts().size(), 1u);
    EXPECT_EQ(MsgBoxSeam::Texts()[0].rfind("A file could not be read or written.", 0), 0u);
}
