/*
 * Tests the dialog seams that stand in for user answers. Answers queued with SetNextAnswer are
 * taken in order by successive ShowModal or ShowModalWithin calls. Every shown dialog is recorded
 * with its message, explanation, visible button captions and title, and MsgBox records its text
 * and title without blocking. Reset empties the records, and DialogHooks::Install swaps the whole
 * set of hooks.
 */
#include <gtest/gtest.h>

#include "platform/Application.h"
#include "platform/DialogHooks.h"
#include "platform/MessageDialog.h"
#include "platform/MsgBox.h"
#include "platform/testing/TestSeams.h"
#include "platform/testing/MessageDialogSeam.h"
#include "platform/testing/MsgBoxSeam.h"

using namespace platform;

TEST(DialogSeamTest, MessageDialogTakesQueuedAnswersAndRecordsEachDialog) {
    MessageDialogSeam::Reset();
    MessageDialog dialog;
    dialog.Message = "Delete it?";
    dialog.Explanation = "It cannot be undone.";
    dialog.ActionButton->Caption = "Delete";
    dialog.CancelButton->Visible = true;

    // One queue serves both show calls: the first takes Action and the second takes Cancel.
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Cancel);
    EXPECT_EQ(dialog.ShowModal(), dialog.ActionButton);
    EXPECT_EQ(dialog.ShowModalWithin(nullptr), dialog.CancelButton);
    EXPECT_EQ(MessageDialogSeam::UnansweredCount(), 0);

    // Nothing queued in a test: cancel, counted and reported as a failure.
    std::string reported;
    // The previous handler comes back and is restored right after, so later failures reach gtest
    // again.
    auto previous = TestSeams::SetFailureHandler([&](const std::string& text) { reported = text; });
    EXPECT_EQ(dialog.ShowModal(), dialog.CancelButton);
    TestSeams::SetFailureHandler(previous);
    EXPECT_EQ(MessageDialogSeam::UnansweredCount(), 1);
    EXPECT_NE(reported.find("Delete it?"), std::string::npos);

    // The unanswered dialog is recorded too, making three.
    ASSERT_EQ(MessageDialogSeam::ShownDialogs().size(), 3u);
    const auto& shown = MessageDialogSeam::ShownDialogs()[0];
    EXPECT_EQ(shown.message, "Delete it?");
    EXPECT_EQ(shown.explanation, "It cannot be undone.");
    // Captions are listed for visible buttons only, action button first.
    EXPECT_EQ(shown.buttons, (std::vector<std::string>{"Delete", "Cancel"}));

    MessageDialogSeam::Reset();
    EXPECT_TRUE(MessageDialogSeam::ShownDialogs().empty());
}

TEST(DialogSeamTest, MsgBoxRecordsTextsWithoutBlocking) {
    MsgBoxSeam::Reset();
    MsgBox("Cannot open this way yet!");
    MsgBox("second");
    EXPECT_EQ(MsgBoxSeam::Texts(), (std::vector<std::string>{"Cannot open this way yet!", "second"}));
    MsgBoxSeam::Reset();
    EXPECT_TRUE(MsgBoxSeam::Texts().empty());
}

TEST(DialogSeamTest, AlertsCarryTheApplicationsNameAsTitle) {
    MsgBoxSeam::Reset();
    MessageDialogSeam::Reset();
    auto app = std::make_shared<Application>();
    // The registered application's Name becomes the title of any dialog that sets none, while a
    // dialog's own Title wins.
    app->Name("Tarvo");
    Application::Register(app);
    MsgBox("Hello");
    MessageDialog asked, named;
    named.Title = "Its own";
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
    MessageDialogSeam::SetNextAnswer(MessageDialog::Answer::Action);
    asked.ShowModal();
    named.ShowModal();
    // Unregistered before the checks, so no later test sees this application.
    Application::Register(nullptr);
    EXPECT_EQ(MsgBoxSeam::Titles(), std::vector<std::string>{"Tarvo"});
    ASSERT_EQ(MessageDialogSeam::ShownDialogs().size(), 2u);
    EXPECT_EQ(MessageDialogSeam::ShownDialogs()[0].title, "Tarvo");
    EXPECT_EQ(MessageDialogSeam::ShownDialogs()[1].title, "Its own");
}

// The shipped program installs no dialog hook. Offscreen nobody can answer,
// so an alert returns at once and a message dialog takes its safe answer:
// cancel when it shows that button, else the action button.
TEST(DialogSeamTest, WithoutHooksOffscreenDialogsReturnAtOnceWithTheSafeAnswer) {
    // The hooks in force are saved and restored before any check, so failing expectations cannot
    // leave the seams removed.
    const DialogHooks::Hooks seams = DialogHooks::Installed();
    DialogHooks::Install({});
    MsgBox("Nobody reads this.");
    MessageDialog plain, withCancel, withAlternate;
    withCancel.CancelButton->Visible = true;
    withAlternate.AlternateActionButton->Visible = true;
    const auto plainAnswer = plain.ShowModal();
    const auto cancelAnswer = withCancel.ShowModalWithin(nullptr);
    const auto alternateAnswer = withAlternate.ShowModal();
    DialogHooks::Install(seams);
    EXPECT_EQ(plainAnswer, plain.ActionButton);
    EXPECT_EQ(cancelAnswer, withCancel.CancelButton);
    // A visible alternate button does not count as cancel, so the action button is chosen.
    EXPECT_EQ(alternateAnswer, withAlternate.ActionButton);
    // Nothing reached the seams while they were out.
    EXPECT_TRUE(MsgBoxSeam::Texts().empty());
    EXPECT_TRUE(MessageDialogSeam::ShownDialogs().empty());
}
