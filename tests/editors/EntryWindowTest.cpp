#include <gtest/gtest.h>

#include <functional>

#include "editors/EntryWindow.h"
#include "editors/TripFormRules.h"
#include "EditorFixture.h"

using platform::ModalSeam;

namespace {

class EntrySheet : public EditorFixture {
protected:
    // Runs DoEditTrip with a script that works the sheet's real controls.
    bool edit(const std::shared_ptr<TRVTrip>& trip, std::function<void(EntryWindow&)> script) {
        auto sheet = platform::Window::make<EntryWindow>();
        ModalSeam::Push([script](platform::Window& w) {
            platform::Application::DoEvents();  // let the sheet become the active window
            script(static_cast<EntryWindow&>(w));
        });
        return sheet->DoEditTrip(trip, doc, parent.get());
    }

    // Accepting is refused with this alert, and the sheet stays open.
    static void expectRefused(EntryWindow& w, const std::string& alert) {
        w.DefaultBtn->Push();
        EXPECT_FALSE(w.IsClosed());
        ASSERT_FALSE(platform::MsgBoxSeam::Texts().empty());
        EXPECT_EQ(platform::MsgBoxSeam::Texts().back(), alert);
    }

    std::shared_ptr<TRVTrip> storedTrip() {
        auto trip = std::make_shared<TRVTrip>();
        trip->dateOfTrip = std::make_shared<platform::Date>(2024, 1, 15);
        trip->fromLocation = "Home";
        trip->toLocation = "Office";
        trip->label = "Commute";
        trip->memo = "rain";
        trip->purpose = "Work";
        trip->odometerStart = 12380;
        trip->odometerEnd = 12500;
        trip->vehicle_id = 1;
        doc->UpdateTrip(trip);
        return trip;
    }
};

TEST_F(EntrySheet, LayoutLabelsAndTabOrder) {
    auto w = platform::Window::make<EntryWindow>();
    EXPECT_EQ(w->Title(), "Edit Entry");
    EXPECT_EQ(w->Width(), 550);
    EXPECT_EQ(w->Height(), 392);
    const char* captions[] = {"Date:", "Label:", "Memo:", "Mileage Starting:", "Ending:", "Total:"};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(w->FormStaticAt(i)->Text(), captions[i]);
    EXPECT_EQ(w->FormStaticAt(2)->Top(), 287);
    EXPECT_EQ(w->DefaultBtn->Caption(), "Add Trip");
    EXPECT_EQ(w->EditStarting->Mask(), "9999999999");
    EXPECT_TRUE(w->EditEnding->Mask().empty());

    ModalSeam::Push([](platform::Window& sheet) {
        auto& e = static_cast<EntryWindow&>(sheet);
        const std::shared_ptr<platform::Control> order[] = {e.EditDate,    e.EditPurposeField, e.EditLabel,
                                                            e.EditStarting, e.EditEnding,      e.EditTotal,
                                                            e.EditFromField, e.EditToField,    e.EditMemo};
        e.EditDate->SetFocus();
        for (size_t i = 1; i < std::size(order); ++i) {
            platform::TestInput::Key(sheet, "\t");
            EXPECT_TRUE(order[i]->HasFocus()) << order[i]->Name();
        }
        e.CancelBtn->Push();
    });
    EXPECT_FALSE(w->DoEditTrip(std::make_shared<TRVTrip>(), doc, parent.get()));
}

TEST_F(EntrySheet, NewTripOpensWithTodaySelectedAndAcceptsTheForm) {
    auto trip = std::make_shared<TRVTrip>();
    const bool accepted = edit(trip, [](EntryWindow& w) {
        EXPECT_EQ(w.EditDate->Text(), "3/1/2024");
        EXPECT_EQ(w.EditDate->SelText(), "3/1/2024");
        EXPECT_EQ(w.EditStarting->Text(), "");
        EXPECT_EQ(w.FromAddressField->Text(), "");
        EXPECT_EQ(w.DefaultBtn->Caption(), "Add Trip");
        w.EditLabel->Text(" Errand ");
        w.EditMemo->Text("memo");
        w.EditPurposeField->Text("Personal");
        w.EditFromField->Text("Home");
        w.EditToField->Text("Shop");
        w.EditEnding->Text("12500");
        w.EditTotal->Text("120");
        w.DefaultBtn->Push();  // completes the start reading first
    });
    ASSERT_TRUE(accepted);
    EXPECT_EQ(trip->dateOfTrip->SQLDate(), "2024-03-01");
    EXPECT_EQ(trip->odometerStart, 12380);
    EXPECT_EQ(trip->odometerEnd, 12500);
    EXPECT_EQ(trip->label, " Errand ");  // stored as typed
    EXPECT_EQ(trip->memo, "memo");
    EXPECT_EQ(trip->purpose, "Personal");
    EXPECT_EQ(trip->fromLocation, "Home");
    EXPECT_EQ(trip->toLocation, "Shop");
    EXPECT_EQ(trip->id, -1);  // the sheet stores nothing
    EXPECT_TRUE(doc->labels().empty());
}

TEST_F(EntrySheet, StoredTripOpensWithItsValuesAndAddresses) {
    saveLocation("Home", "1 Elm St", "Boston", "MA", "02134");
    auto trip = storedTrip();
    trip->odometerEnd = 12000;  // a negative distance shows as computed
    edit(trip, [](EntryWindow& w) {
        EXPECT_EQ(w.EditDate->Text(), "1/15/2024");
        EXPECT_EQ(w.EditStarting->Text(), "12380");
        EXPECT_EQ(w.EditEnding->Text(), "12000");
        EXPECT_EQ(w.EditTotal->Text(), "-380");
        EXPECT_EQ(w.EditLabel->Text(), "Commute");
        EXPECT_EQ(w.EditPurposeField->Text(), "Work");
        EXPECT_EQ(w.FromAddressField->Text(), "1 Elm St, Boston, MA 02134");
        EXPECT_EQ(w.ToAddressField->Text(), "");  // no saved location "Office"
        EXPECT_EQ(w.DefaultBtn->Caption(), "Update");
        // The completion lists come from the document, places in both fields.
        EXPECT_EQ(w.EditLabel->ListCount(), 1);
        EXPECT_EQ(w.EditFromField->ListCount(), w.EditToField->ListCount());
        EXPECT_EQ(w.EditFromField->List(0), "Home");
        w.CancelBtn->Push();
    });

    // A trip whose date is missing opens with an empty date field.
    trip->dateOfTrip = nullptr;
    edit(trip, [](EntryWindow& w) {
        EXPECT_EQ(w.EditDate->Text(), "");
        w.CancelBtn->Push();
    });
}

TEST_F(EntrySheet, DateKeysStepTheFieldAndAreNotTyped) {
    edit(std::make_shared<TRVTrip>(), [](EntryWindow& w) {
        struct Step { const char* before; const char* key; const char* after; int beeps; };
        const Step steps[] = {
            {"", "+", "3/1/2024", 0},           {"", "-", "2/29/2024", 0},
            {"1/31/2024", "+", "2/1/2024", 0},  {"1/1/2024", "-", "12/31/2023", 0},
            {"12/31/2024", "=", "1/1/2025", 0}, {"soon", "+", "soon", 1},
        };
        for (const auto& s : steps) {
            w.EditDate->Text(s.before);
            const int beeps = platform::BeepCount();
            key(*w.EditDate, s.key);
            EXPECT_EQ(w.EditDate->Text(), s.after) << s.before << " " << s.key;
            EXPECT_EQ(platform::BeepCount() - beeps, s.beeps);
            if (s.beeps == 0) {
                EXPECT_EQ(w.EditDate->SelText(), s.after);
            }
        }
        // Other keys are typed as usual.
        w.EditDate->Text("");
        type(*w.EditDate, "3/2");
        EXPECT_EQ(w.EditDate->Text(), "3/2");
        w.CancelBtn->Push();
    });
}

TEST_F(EntrySheet, LeavingAReadingFieldCompletesTheOthers) {
    edit(std::make_shared<TRVTrip>(), [](EntryWindow& w) {
        type(*w.EditEnding, "12500");
        type(*w.EditTotal, "120");
        w.EditMemo->SetFocus();
        EXPECT_EQ(w.EditStarting->Text(), "12380");

        // A field left empty triggers nothing.
        w.EditStarting->Text("");
        w.EditTotal->Text("");
        w.EditStarting->SetFocus();
        w.EditMemo->SetFocus();
        EXPECT_EQ(w.EditStarting->Text(), "");

        type(*w.EditStarting, "100");
        w.EditEnding->Text("");
        type(*w.EditEnding, "90");
        w.EditMemo->SetFocus();
        EXPECT_EQ(w.EditTotal->Text(), "-10");
        w.CancelBtn->Push();
    });
}

TEST_F(EntrySheet, InvalidInputKeepsTheSheetOpenAndTheTripUntouched) {
    auto trip = storedTrip();
    const bool accepted = edit(trip, [](EntryWindow& w) {
        w.EditDate->Text("2/30/2024");
        w.EditLabel->Text("changed");
        w.DefaultBtn->Push();
        ASSERT_FALSE(w.IsClosed());
        EXPECT_EQ(platform::MsgBoxSeam::Texts().back(), "Invalid date format.\nTry 3/1/2024");

        // A reading that does not fit 32 bits is refused, not wrapped.
        w.EditDate->Text("3/2/2024");
        w.EditStarting->Text("9999999999");
        w.DefaultBtn->Push();
        ASSERT_FALSE(w.IsClosed());
        EXPECT_EQ(platform::MsgBoxSeam::Texts().size(), 2u);

        // A reading that is not a number is refused by name, not stored as
        // its leading digits.
        w.EditStarting->Text("12380");
        w.EditEnding->Text("12,5OO");
        expectRefused(w, "Ending is not a number.");

        // Escape cancels.
        platform::TestInput::Key(w, std::string(1, '\x1B'));
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(trip->label, "Commute");
    EXPECT_EQ(trip->odometerStart, 12380);
    EXPECT_EQ(trip->odometerEnd, 12500);
    EXPECT_EQ(trip->dateOfTrip->SQLDate(), "2024-01-15");
}

TEST_F(EntrySheet, DecimalEndingShowsTheDistanceThatIsStored) {
    auto trip = std::make_shared<TRVTrip>();
    const bool accepted = edit(trip, [](EntryWindow& w) {
        type(*w.EditStarting, "12380");
        type(*w.EditEnding, "12500.7");
        w.EditMemo->SetFocus();
        EXPECT_EQ(w.EditTotal->Text(), "120");
        w.DefaultBtn->Push();
    });
    ASSERT_TRUE(accepted);
    EXPECT_EQ(trip->odometerStart, 12380);
    EXPECT_EQ(trip->odometerEnd, 12500);
    EXPECT_EQ(trip->totalTarvo(), 120);
}

// A German user: a one-digit day and month, a grouped reading, and text
// that is no number refused by name with nothing stored.
TEST_F(EntrySheet, ReadingsAndDatesAsTheLocaleWritesThem) {
    platform::Date::SetLocaleName("de_DE");
    auto trip = storedTrip();
    const bool accepted = edit(trip, [](EntryWindow& w) {
        EXPECT_EQ(w.EditDate->Text(), "15.01.2024");
        w.EditDate->Text("1.3.24");
        expectRefused(w, "Invalid date format.\nTry 01.03.2024");

        w.EditDate->Text("1.3.2024");
        w.EditLabel->Text("changed");
        w.EditStarting->Text("12300");
        w.EditEnding->Text("12km");
        expectRefused(w, "Ending is not a number.");

        w.EditEnding->Text(" 12.345 ");
        w.EditTotal->Text("viel");
        expectRefused(w, "Total is not a number.");
        EXPECT_EQ(platform::MsgBoxSeam::Texts().size(), 3u);

        w.EditTotal->Text("");
        w.EditEnding->SetFocus();
        w.EditMemo->SetFocus();
        EXPECT_EQ(w.EditTotal->Text(), "45");
        w.DefaultBtn->Push();
    });
    ASSERT_TRUE(accepted);
    EXPECT_EQ(trip->label, "changed");
    EXPECT_EQ(trip->dateOfTrip->SQLDate(), "2024-03-01");
    EXPECT_EQ(trip->odometerStart, 12300);
    EXPECT_EQ(trip->odometerEnd, 12345);
}

TEST_F(EntrySheet, ReturnAcceptsAndEmptyReadingsStoreZero) {
    auto trip = storedTrip();
    const bool accepted = edit(trip, [](EntryWindow& w) {
        w.EditStarting->Text("");
        w.EditEnding->Text("");
        w.EditTotal->Text("");
        w.EditMemo->SetFocus();
        platform::TestInput::Key(*w.EditMemo, "\r");
    });
    ASSERT_TRUE(accepted);
    EXPECT_EQ(trip->odometerStart, 0);
    EXPECT_EQ(trip->odometerEnd, 0);
}

TEST_F(EntrySheet, MapTripOpensOneEncodedRouteOrBeeps) {
    saveLocation("Home", "1 A & B St", "Boston", "MA", "02134");
    saveLocation("Lake", "#5 C+D", "Zürich", "", "");
    edit(std::make_shared<TRVTrip>(), [](EntryWindow& w) {
        w.EditFromField->Text("Home");
        w.EditToField->Text("Nowhere");
        w.PushButton1->Push();
        EXPECT_EQ(platform::BeepCount(), 1);
        EXPECT_TRUE(platform::ShownURLs().empty());

        w.EditToField->Text("Lake");
        EXPECT_EQ(w.ToAddressField->Text(), "#5 C+D, Zürich");
        w.PushButton1->Push();
        ASSERT_EQ(platform::ShownURLs().size(), 1u);
        EXPECT_EQ(platform::ShownURLs()[0],
                  std::string(TripFormRules::MapServiceURL) +
                      "/maps?saddr=1%20A%20%26%20B%20St%2C%20Boston%2C%20MA%2002134&daddr=%235%20C%2BD%2C%20Z%C3%BCrich");
        EXPECT_FALSE(w.IsClosed());
        w.CancelBtn->Push();
    });
}

}  // namespace
