/*
 * Checks four editor sheets against one table of cases. Each case builds a fresh window and fills
 * a list that pairs its edit fields with the exact caption text each should carry. The first test
 * checks each window's title, frame, close box, resizing and hidden state. It then finds each
 * caption among the window's static texts and checks where it sits against its field. The second
 * test pushes a ModalSeam callback that types into a field and presses the close box. It then
 * checks that the Do… call returns false and that the record and the fixture's document stay
 * unchanged.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include "docstore/TRVVehicle.h"
#include "editors/EntryWindow.h"
#include "editors/LocationEditorWindow.h"
#include "editors/LocationWindow.h"
#include "editors/VehicleWindow.h"
#include "platform/StaticText.h"
#include "support/EditorFixture.h"

using platform::ModalSeam;

namespace {

// What the four editor windows have in common as the user meets them: each
// is a sheet on the main window, only the location manager can be resized or
// closed with a close box, none shows itself before its caller asks, and
// every field carries its caption on its own line, to its left.
class SheetWindows : public EditorFixture {};

// Pairs a field with its caption; the caption is found by whole-string equality with a static
// text's Text(), so punctuation such as the trailing colon must match exactly.
struct FieldCaption {
    std::shared_ptr<platform::Control> field;
    const char* caption;
};

// One expected sheet: make both creates the window and overwrites the fields out-parameter, so the
// field list always belongs to the window just returned.
struct SheetCase {
    const char* title;
    std::function<std::shared_ptr<platform::Window>(std::vector<FieldCaption>&)> make;
    bool closeBox;
    bool resizable;
};

// Builds the table anew on each call; the lambdas create windows only when called, so each loop
// pass gets a new, unshown window.
std::vector<SheetCase> Sheets() {
    return {
        {"Edit Entry",
         [](std::vector<FieldCaption>& fields) {
             // The entry sheet has nine captioned fields; the mileage row is read as three
             // captions, "Mileage Starting:", "Ending:" and "Total:", each checked against its own
             // field.
             auto w = platform::Window::make<EntryWindow>();
             fields = {{w->EditDate, "Date:"},          {w->EditPurposeField, "Purpose:"},
                       {w->EditLabel, "Label:"},        {w->EditStarting, "Mileage Starting:"},
                       {w->EditEnding, "Ending:"},      {w->EditTotal, "Total:"},
                       {w->EditFromField, "From:"},     {w->EditToField, "To:"},
                       {w->EditMemo, "Memo:"}};
             return w;
         },
         false, false},
        {"New Location",
         [](std::vector<FieldCaption>& fields) {
             auto w = platform::Window::make<LocationEditorWindow>();
             fields = {{w->EditLabel, "Label:"},
                       {w->EditAddrField, "Street Address:"},
                       {w->EditAddr2Field, "Apt, Suite, etc.:"},
                       {w->EditCityField, "City:"},
                       {w->EditStateField, "State:"},
                       {w->EditZipField, "Postal Code:"}};
             return w;
         },
         false, false},
        {"Location Manager",
         [](std::vector<FieldCaption>& fields) {
             // For the location manager only the five address fields are listed, so no caption is
             // checked for any other control it holds.
             auto w = platform::Window::make<LocationWindow>();
             fields = {{w->EditAddrField, "Street Address:"},
                       {w->EditAddr2Field, "Apt, Suite, etc.:"},
                       {w->EditCityField, "City:"},
                       {w->EditStateField, "State:"},
                       {w->EditZipField, "Postal Code:"}};
             return w;
         },
         true, true},
        {"Vehicle Information",
         [](std::vector<FieldCaption>& fields) {
             auto w = platform::Window::make<VehicleWindow>();
             fields = {{w->EditVehicleName, "Name:"},
                       {w->EditVehicleMake, "Make:"},
                       {w->EditVehicleModel, "Model:"}};
             return w;
         },
         false, false},
    };
}

TEST_F(SheetWindows, EachIsAHiddenSheetWithItsFieldsCaptioned) {
    // The frame value all four sheets must report; one constant, so a sheet with a different frame
    // fails here.
    const int sheetFrame = 8;
    for (const auto& s : Sheets()) {
        // Tags every failure inside this pass with the sheet's title, since the loop runs the same
        // checks for all four windows.
        SCOPED_TRACE(s.title);
        std::vector<FieldCaption> fields;
        auto w = s.make(fields);
        EXPECT_EQ(w->Title(), s.title);
        EXPECT_EQ(w->Frame(), sheetFrame);
        EXPECT_EQ(w->CloseButton(), s.closeBox);
        EXPECT_EQ(w->Resizable(), s.resizable);
        EXPECT_FALSE(w->Visible());  // its caller shows it, within the main window

        for (const auto& f : fields) {
            // Stops the test before a null field pointer would be read through Top() below.
            ASSERT_TRUE(f.field) << f.caption;
            std::shared_ptr<platform::StaticText> label;
            // Scans every control; if two static texts carry the same caption, the one latest in
            // control order is the one checked.
            for (int i = 0; i < w->ControlCount(); ++i) {
                auto text = std::dynamic_pointer_cast<platform::StaticText>(w->ControlAt(i));
                if (text && text->Text() == f.caption) label = text;
            }
            ASSERT_TRUE(label) << "no caption " << f.caption;
            // The caption's vertical middle, using integer division: with Top 20 and Height 17 it
            // is 28, which must lie within the field's rows, inclusive at both ends.
            const int labelMiddle = label->Top() + label->Height() / 2;
            EXPECT_GE(labelMiddle, f.field->Top()) << f.caption;
            EXPECT_LE(labelMiddle, f.field->Top() + f.field->Height()) << f.caption;
            // Only the left edges are compared, strictly; overlap on the right is not checked.
            EXPECT_LT(label->Left(), f.field->Left()) << f.caption;
        }
        // Closes each window before the next case builds its own.
        w->Close();
    }
}

// Closing a sheet through the window system (its close box where it has
// one, or the window manager's close key) is a cancel: the sheet answers
// false and neither the record it was given nor the document changes.
TEST_F(SheetWindows, ClosedByTheWindowSystemIsACancel) {
    // Processes pending events before pressing the close box, then requires the sheet to report
    // itself closed.
    const auto closeIt = [](platform::Window& w) {
        platform::Application::DoEvents();
        platform::TestInput::CloseBox(w);
        EXPECT_TRUE(w.IsClosed());
    };

    auto vehicle = std::make_shared<TRVVehicle>();
    vehicle->name = "Van";
    auto vehicleSheet = platform::Window::make<VehicleWindow>();
    // The pushed callback acts as the user on the shown sheet: it changes the name field and then
    // closes the sheet without confirming.
    ModalSeam::Push([&](platform::Window& w) {
        static_cast<VehicleWindow&>(w).EditVehicleName->Text("Truck");
        closeIt(w);
    });
    // Cancel returns false, and the typed "Truck" is not written back, so the record keeps "Van".
    EXPECT_FALSE(vehicleSheet->DoEditVehicle(vehicle, parent.get()));
    EXPECT_EQ(vehicle->name, "Van");

    auto locationSheet = platform::Window::make<LocationEditorWindow>();
    ModalSeam::Push([&](platform::Window& w) {
        static_cast<LocationEditorWindow&>(w).EditLabel->Text("Lake");
        closeIt(w);
    });
    // Nothing is added to the document on cancel, so no location named "Lake" can be found.
    EXPECT_FALSE(locationSheet->DoCreateLocation(doc, parent.get()));
    EXPECT_FALSE(doc->FindLocationWithName("Lake"));

    auto trip = std::make_shared<TRVTrip>();
    auto entrySheet = platform::Window::make<EntryWindow>();
    ModalSeam::Push([&](platform::Window& w) {
        static_cast<EntryWindow&>(w).EditEnding->Text("12500");
        closeIt(w);
    });
    // The trip keeps its defaults: ending reading 0 and no date, so neither the typed reading nor
    // the date field reaches the record.
    EXPECT_FALSE(entrySheet->DoEditTrip(trip, doc, parent.get()));
    EXPECT_EQ(trip->odometerEnd, 0);
    EXPECT_EQ(trip->dateOfTrip, nullptr);
}

}  // namespace
