#include <gtest/gtest.h>

#include <cerrno>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/MsgBox.h"
#include "platform/SQLStatement.h"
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
        // A document the store names: its path and what befell it, in place
        // of SQLite's words.
        {[] { throw DatabaseException("database is locked", 5, "/d/T.tarvo", "is busy"); },
         "The change could not be saved. Another program is using the document \u201C/d/T.tarvo\u201D; try again "
         "when it has finished."},
        {[] {
             throw DatabaseException("unable to open database file", 14, "/d/T.tarvo",
                                     "could not be opened: permission was denied");
         },
         "The change could not be saved. The document \u201C/d/T.tarvo\u201D could not be opened: permission was "
         "denied."},
        {[] { throw DatabaseException("The trip could not be saved.", 0, "/d/T.tarvo", ""); },
         "The change could not be saved. The document \u201C/d/T.tarvo\u201D could not be written."},
        {[] { throw NilObjectException("The trip could not be saved. (disk full)"); },
         "The trip could not be saved. (disk full)"},
        // Framework exceptions with their default texts get a plain sentence.
        {[] { throw IOException(); }, "A file could not be read or written."},
        {[] { throw NilObjectException(); },
         "The command could not be completed because something it needed was missing."},
        {[] { throw OutOfBoundsException(); }, unexpected},
        {[] { throw TypeMismatchException(); }, unexpected},
        {[] { throw RuntimeException(); }, unexpected},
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

// SQLite's result codes have one wording: as the cause of a failure with a
// file (after its name and a colon) and as the reason of a failed save.
TEST(Dispatch, ResultCodesReadAlikeAsACauseAndAsTheReasonOfAFailedSave) {
    const std::string busy = "Another program is using the document; try again when it has finished.";
    struct Case {
        int code;
        const char* cause;
        std::string reason;  // the failed-save alert's, after its first sentence
    } cases[] = {
        {0, "no error was reported", ""},
        {5, "another program is using it", busy},  // SQLITE_BUSY
        {6, "another program is using it", busy},  // SQLITE_LOCKED
        {5 | 2 << 8, "another program is using it", busy},
        {13, "the disk is full", "The disk is full."},
        {8, "the file cannot be written", "The document cannot be written."},  // SQLITE_READONLY
        {8 | 6 << 8, "the file cannot be written", "The document cannot be written."},
        {11, "the file is damaged", "The document is damaged."},  // SQLITE_CORRUPT
        {26, "the file is damaged", "The document is damaged."},  // SQLITE_NOTADB
        // SQLite's "out of memory": a length in a damaged file (never a save's reason).
        {7, "the file is damaged", ""},
        // Without the system's reason, SQLite's own words are the cause.
        {10, "SQLite's words", "The disk could not be read or written."},  // SQLITE_IOERR
        {10 | 3 << 8, "SQLite's words", "The disk could not be read or written."},
        {14, "SQLite's words", "The document could not be opened."},  // SQLITE_CANTOPEN
        {3, "SQLite's words", "The document cannot be written."},     // SQLITE_PERM
        {1, "SQLite's words", ""},
        {19, "SQLite's words", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(detail::describeError(c.code, 0, "SQLite's words"), c.cause);
        const std::string first = "The change could not be saved.";
        EXPECT_EQ(UnhandledExceptionText(DatabaseException("m", c.code)),
                  first + (c.reason.empty() ? "" : " " + c.reason) + "\n\n(m)");
    }
    // The file system's reason, where SQLite had one, is the cause instead;
    // without any words SQLite's own for the code.
    EXPECT_EQ(detail::describeError(10 | 3 << 8, ENOSPC, "disk I/O error"), "the disk is full");
    EXPECT_EQ(detail::describeError(14, EACCES, "unable to open database file"), "permission was denied");
    EXPECT_EQ(detail::describeError(19, 0, ""), "constraint failed");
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
