// Backspace in the main window's trip list deletes the selected trip after
// asking, the first row as much as any other; with nothing selected it does
// nothing.
#include <gtest/gtest.h>

#include "support/AppFixture.h"
#include "support/EditorFixture.h"
#include "app/App.h"
#include "app/MainWindow.h"
#include "docstore/TRVVehicle.h"
#include "platform/Listbox.h"
#include "platform/testing/MessageDialogSeam.h"

using platform::MessageDialog;
using platform::MessageDialogSeam;

namespace {

// The main window is made inside each test case rather than in SetUp, so its list is built after
// fillTrips has replaced the trips.
class TripListBackspace : public EditorFixture {
protected:
    testsupport::StartedApp app;
    std::shared_ptr<MainWindow> w;
    int32_t car = 0;

    void SetUp() override {
        EditorFixture::SetUp();
        car = addVehicle("Car");
    }
    // The car's trips become First, Second and Third, on three days.
    void fillTrips() {
        // Clears whatever the previous case left, so each case starts from exactly three trips on
        // 2024-02-10, 11 and 12.
        for (const auto& t : doc->trips(car)) doc->DeleteTripWithID(t->id);
        const char* labels[] = {"First", "Second", "Third"};
        for (int i = 0; i < 3; ++i) {
            testsupport::AddTrip(*doc, {.vehicle = car,
                                        .date = platform::Date(2024, 2, 10 + i),
                                        .label = labels[i],
                                        .start = 100,
                                        .end = 150});
        }
    }
    // The window is released before the base fixture tears down.
    void TearDown() override {
        w.reset();
        EditorFixture::TearDown();
    }
    // Column 1 of each row holds the label that fillTrips gave.
    std::vector<std::string> listed() const {
        std::vector<std::string> rows;
        for (int i = 0; i < w->TripList->ListCount(); ++i) rows.push_back(w->TripList->Cell(i, 1));
        return rows;
    }
};

}  // namespace

// `selected` of -1 clears the selection, and `asked` is how many dialogs the case expects. The
// answer is queued only when a dialog is expected.
TEST_F(TripListBackspace, DeletesTheSelectedRowAfterAskingFirstRowIncluded) {
    struct Case {
        const char* name;
        int selected;  // -1: nothing selected
        MessageDialog::Answer answer;
        size_t asked;
        std::vector<std::string> left;
    };
    const Case cases[] = {
        {"first row, Delete", 0, MessageDialog::Answer::Action, 1, {"Second", "Third"}},
        {"first row, Cancel", 0, MessageDialog::Answer::Cancel, 1, {"First", "Second", "Third"}},
        {"last row, Delete", 2, MessageDialog::Answer::Action, 1, {"First", "Second"}},
        {"nothing selected", -1, MessageDialog::Answer::Action, 0, {"First", "Second", "Third"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fillTrips();
        w = platform::Window::make<MainWindow>();
        w->setup(doc);
        ASSERT_EQ(listed(), (std::vector<std::string>{"First", "Second", "Third"}));
        // Clears the dialogs of earlier cases, so ShownDialogs counts this case's only.
        MessageDialogSeam::Reset();
        w->TripList->SetFocus();
        w->TripList->ListIndex(c.selected);
        if (c.asked) MessageDialogSeam::SetNextAnswer(c.answer);
        // Backspace is sent as key code 0x08 to the list, which has the focus.
        platform::TestInput::Key(*w->TripList, std::string(1, '\x08'));
        EXPECT_EQ(MessageDialogSeam::ShownDialogs().size(), c.asked);
        EXPECT_EQ(listed(), c.left);
        // The document must lose the trip as well, not only the list.
        EXPECT_EQ(doc->trips(car).size(), c.left.size());
        // Each case closes and drops its window, so the next case builds a fresh one.
        w->Close();
        w.reset();
    }
}
