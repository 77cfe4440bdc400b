// The test host calls TestSeams::ResetAll before each test: whatever a test
// left in a seam (an answer it did not use, a record, a fixed clock, another
// application folder) is gone for the next one, so tests pass in any order.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/Beep.h"
#include "platform/Date.h"
#include "platform/FolderItem.h"
#include "platform/MenuItem.h"
#include "platform/MessageDialog.h"
#include "platform/Microseconds.h"
#include "platform/MsgBox.h"
#include "platform/PrintDialog.h"
#include "platform/PrinterSetup.h"
#include "platform/SQLDatabase.h"
#include "platform/SaveFileDialog.h"
#include "platform/SpecialFolder.h"
#include "platform/URL.h"
#include "platform/testing/ClockSeam.h"
#include "platform/testing/DesktopSeam.h"
#include "platform/testing/MenuItemSeam.h"
#include "platform/testing/MessageDialogSeam.h"
#include "platform/testing/ModalSeam.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/PrintDialogDriver.h"
#include "platform/testing/PrintDialogSeam.h"
#include "platform/testing/PrinterSetupSeam.h"
#include "platform/testing/SaveFileDialogSeam.h"
#include "platform/testing/SpecialFolderSeam.h"
#include "platform/testing/TestSeams.h"

using namespace platform;

namespace {

// Joins a name to TMPDIR, so answers that name a file point into the test's scratch folder; an
// empty name gives the folder itself with a trailing slash.
std::string scratch(const std::string& name) { return std::string(std::getenv("TMPDIR")) + "/" + name; }

}  // namespace

// An answer queued and not used is forgotten: the next dialog finds none
// and, in a test, fails it once.
TEST(TestSeamsTest, ResetAllForgetsAnswersNotUsed) {
    // Captured by reference in the print and page setup lambdas, so it must live for the whole
    // loop.
    PrinterSetup settings;
    // A menu with one item appended, for the pop-up cases to show.
    auto menu = std::make_shared<MenuItem>();
    menu->Append(std::make_shared<MenuItem>("One"));
    struct Case {
        const char* seam;
        std::function<void()> queue;
        std::function<void()> show;
    };
    const auto showMessage = [] { MessageDialog().ShowModal(); };
    const auto showSave = [] { SaveFileDialog::Show("????", "Trips.txt"); };
    const auto showPrint = [&] { OpenPrinterDialog(settings); };
    const auto showPageSetup = [&] { settings.PageSetupDialog(); };
    const auto showPopUp = [&] { menu->PopUp(10, 10); };
    // Print and page setup each appear twice, once with a fixed answer and once with a script that
    // pushes Cancel, so both kinds of queued answer are shown to be forgotten.
    const Case cases[] = {
        {"message dialog", [] { MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action); }, showMessage},
        {"save dialog", [] { SaveFileDialogSeam::SetNextAnswer(scratch("Trips.txt")); }, showSave},
        {"print answer", [] { PrintDialogSeam::SetNextAnswerPDF(scratch("Trips.pdf")); }, showPrint},
        {"print script", [] { PrintDialogSeam::SetNextDialogScript([](PrintDialogDriver& d) { d.Push("Cancel"); }); },
         showPrint},
        {"page setup answer", [] { PrinterSetupSeam::SetNextPageSetupAnswer(false); }, showPageSetup},
        {"page setup script",
         [] { PrinterSetupSeam::SetNextPageSetupScript([](PrintDialogDriver& d) { d.Push("Cancel"); }); },
         showPageSetup},
        {"pop-up answer", [] { MenuItemSeam::SetNextPopUpAnswer([](MenuItem&, int, int) { return nullptr; }); },
         showPopUp},
        {"pop-up keys", [] { MenuItemSeam::SetNextPopUpKeys(-1); }, showPopUp},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seam);
        c.queue();
        // Reset falls between queueing and showing: without it the show would use the queued
        // answer and nothing would be reported.
        TestSeams::ResetAll();
        std::vector<std::string> reported;
        // SetFailureHandler hands back the handler it replaces; the report is collected here
        // instead of failing the test, and the old handler is put back before the next case.
        auto previous = TestSeams::SetFailureHandler([&](const std::string& text) { reported.push_back(text); });
        c.show();
        TestSeams::SetFailureHandler(previous);
        // Exactly one report per case: zero would mean the answer survived the reset.
        EXPECT_EQ(reported.size(), 1u);
    }
}

// Records, counts, the clock, the locale, the application folder, the sheet
// time limit, a quit request and the busy timeout are back to where a test
// starts.
TEST(TestSeamsTest, ResetAllReturnsRecordsClocksAndSettingsToTheStart) {
    // Start values are read before anything is changed, and the checks at the end compare against
    // them, not against fixed numbers.
    const std::string shortDate = Date(2026, 1, 5).ShortDate();
    const std::string applicationFolder = SpecialFolder::ApplicationFolder()->ShellPath();
    const int timeLimit = ModalSeam::TimeLimit();
    const int busyTimeout = SQLDatabase::DefaultBusyTimeout();

    MsgBox("An alert.");
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
    MessageDialog().ShowModal();
    // A handler that ignores reports lets the second, unanswered dialog only raise the unanswered
    // count instead of failing the test.
    auto previous = TestSeams::SetFailureHandler([](const std::string&) {});
    MessageDialog().ShowModal();  // unanswered
    TestSeams::SetFailureHandler(previous);
    SaveFileDialogSeam::SetNextAnswerCancel();
    SaveFileDialog::Show("????", "Trips.txt");
    PrinterSetup settings;
    PrintDialogSeam::SetNextAnswerCancel();
    OpenPrinterDialog(settings);
    PrinterSetupSeam::SetNextPageSetupAnswer(false);
    settings.PageSetupDialog();
    // A modal handler pushed and never used, left pending for the reset to drop.
    ModalSeam::Push([](Window&) {});
    ModalSeam::TimeLimit(1);
    // A clock fixed in 1999 and a German locale: after the reset the year must be later and the
    // short date must match the one read at the start.
    ClockSeam::SetTestNow(Date(1999, 12, 31, 23, 59, 0));
    ClockSeam::SetLocaleName("de_DE");
    SetMicroseconds(5);
    SpecialFolderSeam::SetApplicationFolder(scratch(""));
    Beep();
    ShowURL("https://example.org/");
    // Quit(3) both requests quitting and sets the exit code, so the reset must clear the request
    // and bring the code back to 0.
    Application::Quit(3);
    SQLDatabase::SetDefaultBusyTimeout(1);

    // Everything above left state in some seam; one call must undo all of it.
    TestSeams::ResetAll();

    EXPECT_TRUE(MsgBoxSeam::Texts().empty());
    EXPECT_TRUE(MsgBoxSeam::Titles().empty());
    EXPECT_TRUE(MessageDialogSeam::ShownDialogs().empty());
    EXPECT_EQ(MessageDialogSeam::UnansweredCount(), 0);
    EXPECT_EQ(SaveFileDialogSeam::AnsweredCount(), 0);
    EXPECT_EQ(SaveFileDialogSeam::LastDefaultName(), "");
    EXPECT_EQ(PrintDialogSeam::AnsweredCount(), 0);
    EXPECT_EQ(PrinterSetupSeam::PageSetupDialogCount(), 0);
    EXPECT_FALSE(ModalSeam::HasPending());
    EXPECT_EQ(ModalSeam::TimeLimit(), timeLimit);
    EXPECT_GT(Date().Year(), 1999);
    EXPECT_EQ(Date(2026, 1, 5).ShortDate(), shortDate);
    // Not 5: the fixed value no longer holds.
    EXPECT_NE(Microseconds(), 5);
    EXPECT_EQ(SpecialFolder::ApplicationFolder()->ShellPath(), applicationFolder);
    EXPECT_EQ(BeepCount(), 0);
    EXPECT_TRUE(ShownURLs().empty());
    EXPECT_FALSE(Application::QuitRequested());
    EXPECT_EQ(Application::ExitCode(), 0);
    EXPECT_EQ(SQLDatabase::DefaultBusyTimeout(), busyTimeout);
}
