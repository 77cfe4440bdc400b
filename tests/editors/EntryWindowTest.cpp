#include <gtest/gtest.h>

#include <functional>
#include <utility>

#include "editors/EntryWindow.h"
#include "editors/TripFormRules.h"
#include "platform/Text.h"
#include "platform/testing/MsgBoxSeam.h"
#include "platform/testing/ClockSeam.h"
#include "platform/testing/DesktopSeam.h"
#include "support/EditorFixture.h"

using platform::ModalSeam;

namespace {

class EntrySheet : public EditorFixture {
protected:
    // Runs DoEditTrip with a script that works the sheet's real controls;
    // an accepted trip is handed to store, where given, as the main window
    // stores it.
    bool edit(const std::shared_ptr<TRVTrip>& trip, std::function<void(EntryWindow&)> script,
              std::function<bool(const std::shared_ptr<TRVTrip>&)> store = nullptr) {
        auto sheet = platform::Window::make<EntryWindow>();
        sheet->StoreAccepted = std::move(store);
        ModalSeam::Push([script](platform::Window& w) {
            platform::Application::DoEvents();  // let the sheet become the active window
            script(static_cast<EntryWindow&>(w));
        });
        return sheet->DoEditTrip(trip, doc, parent.get());
    }

    // Accepting is refused with this alert, and the sheet stays open. A
    // refused reading is selected in its field, which has the focus, ready
    // to be typed over.
    static void expectRefused(EntryWindow& w, const std::string& alert, platform::TextField* refused = nullptr) {
        w.DefaultBtn->Push();
        EXPECT_FALSE(w.IsClosed());
        ASSERT_FALSE(platform::MsgBoxSeam::Texts().empty());
        EXPECT_EQ(platform::MsgBoxSeam::Texts().back(), alert);
        if (refused) {
            EXPECT_FALSE(refused->Text().empty());
            EXPECT_EQ(refused->SelText(), refused->Text()) << alert;
            EXPECT_TRUE(refused->HasFocus()) << alert;
        }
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

// The four name fields complete what the user starts typing from the
// document's earlier entries, whatever the letter case typed; a completed
// place shows its saved address at once.
TEST_F(EntrySheet, NameFieldsCompleteFromEarlierEntries) {
    saveLocation("Home", "1 Elm St", "Boston", "MA", "02134");
    saveLocation("Office", "2 Main St", "Cambridge", "MA", "02139");
    storedTrip();
    edit(std::make_shared<TRVTrip>(), [](EntryWindow& w) {
        struct Case { platform::ComboBox* field; const char* typed; const char* want; };
        const Case cases[] = {
            {w.EditLabel.get(), "co", "Commute"},
            {w.EditPurposeField.get(), "W", "Work"},
            {w.EditFromField.get(), "ho", "Home"},
            {w.EditToField.get(), "Of", "Office"},
        };
        for (const auto& c : cases) {
            type(*c.field, c.typed);
            EXPECT_EQ(c.field->Text(), c.want) << c.typed;
        }
        EXPECT_EQ(w.FromAddressField->Text(), "1 Elm St, Boston, MA 02134");
        EXPECT_EQ(w.ToAddressField->Text(), "2 Main St, Cambridge, MA 02139");
        w.CancelBtn->Push();
    });
}

// Typing inside a label or a place, the caret short of the end, offers no
// completion: what the field then holds begins like an earlier entry, yet
// it stays as typed, and the trip stores it so. (chr(28) is the Left key.)
TEST_F(EntrySheet, TypingInsideANameOffersNoCompletion) {
    storedTrip();  // the label "Commute", the places "Home" and "Office"
    auto trip = std::make_shared<TRVTrip>();
    const std::string left = "\x1c";
    const bool accepted = edit(trip, [&left](EntryWindow& w) {
        type(*w.EditLabel, "Cmm" + left + left + "o");
        EXPECT_EQ(w.EditLabel->Text(), "Comm");
        EXPECT_EQ(w.EditLabel->SelLength(), 0);
        type(*w.EditToField, "Ofi" + left + "f");
        EXPECT_EQ(w.EditToField->Text(), "Offi");
        EXPECT_EQ(w.EditToField->SelLength(), 0);
        type(*w.EditStarting, "100");
        type(*w.EditEnding, "250");
        platform::TestInput::Key(w, "\r");
    });
    ASSERT_TRUE(accepted);
    EXPECT_EQ(trip->label, "Comm");
    EXPECT_EQ(trip->toLocation, "Offi");
}

// A label typed past what an earlier label begins like is stored as typed,
// in the case typed; a completion the user takes by leaving the field is
// stored in the earlier label's spelling. The user's own keys throughout:
// Tab from the date, the purpose, Tab, the label, Tab, the readings, Return.
TEST_F(EntrySheet, ALabelTypedPastACompletionIsStoredAsTyped) {
    auto earlier = storedTrip();
    earlier->label = "lab";
    doc->UpdateTrip(earlier);
    const struct {
        const char *typed, *stored;
    } cases[] = {{"LABEL", "LABEL"}, {"LBL", "LBL"}, {"LA", "lab"}};
    for (const auto& c : cases) {
        auto trip = std::make_shared<TRVTrip>();
        const bool accepted = edit(trip, [&c](EntryWindow& w) {
            ASSERT_TRUE(w.EditDate->HasFocus());
            for (const std::string& field : {std::string("\tVisit"), "\t" + std::string(c.typed), std::string("\t100\t250")})
                for (char k : field) platform::TestInput::Key(w, std::string(1, k));
            EXPECT_TRUE(w.EditEnding->HasFocus());
            platform::TestInput::Key(w, "\r");
        });
        ASSERT_TRUE(accepted) << c.typed;
        EXPECT_EQ(trip->label, c.stored) << c.typed;
        EXPECT_EQ(trip->purpose, "Visit") << c.typed;
        EXPECT_EQ(trip->odometerStart, 100) << c.typed;
        EXPECT_EQ(trip->odometerEnd, 250) << c.typed;
    }
}

// The starting reading's mask holds through undo and redo: after undo has
// brought back a completed reading the mask could not type, keys the mask
// refuses are still refused (with a beep), and the reading is stored.
TEST_F(EntrySheet, UndoInTheStartingReadingKeepsItsMask) {
    auto trip = std::make_shared<TRVTrip>();
    const bool accepted = edit(trip, [](EntryWindow& w) {
        type(*w.EditEnding, "5");
        type(*w.EditTotal, "10");
        w.EditStarting->SetFocus();  // the user clicks it
        ASSERT_EQ(w.EditStarting->Text(), "-5");
        key(*w.EditStarting, "\x04");  // End
        key(*w.EditStarting, "\b");
        EXPECT_EQ(w.EditStarting->Text(), "-");
        platform::TestInput::Shortcut(w, "Ctrl+Z");
        EXPECT_EQ(w.EditStarting->Text(), "-5");
        const int beeps = platform::BeepCount();
        type(*w.EditStarting, "abc");
        EXPECT_EQ(w.EditStarting->Text(), "-5");
        EXPECT_EQ(platform::BeepCount() - beeps, 3);
        platform::TestInput::Key(w, "\r");
    });
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(platform::MsgBoxSeam::Texts().empty());
    EXPECT_EQ(trip->odometerStart, -5);
    EXPECT_EQ(trip->odometerEnd, 5);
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

// Leaving each reading field completes the one empty field from the other
// two; a field left empty triggers nothing. Each row: the field the user
// types into (or only visits, when its text is empty) and leaves, the three
// fields before, and after.
TEST_F(EntrySheet, LeavingAReadingFieldCompletesTheOthers) {
    edit(std::make_shared<TRVTrip>(), [](EntryWindow& w) {
        struct Case {
            platform::TextField* left;
            const char *starting, *ending, *total;
            const char *wantStarting, *wantEnding, *wantTotal;
        };
        const Case cases[] = {
            {w.EditTotal.get(), "", "12500", "120", "12380", "12500", "120"},
            {w.EditStarting.get(), "12380", "", "120", "12380", "12500", "120"},
            {w.EditEnding.get(), "100", "90", "", "100", "90", "-10"},
            {w.EditStarting.get(), "", "12500", "120", "", "12500", "120"},  // left empty
            {w.EditEnding.get(), "100", "", "5", "100", "", "5"},            // left empty
            {w.EditTotal.get(), "", "-0", "0", "0", "-0", "0"},              // zero, not "-0"
            {w.EditTotal.get(), "", "1e308", "-1e308", "", "1e308", "-1e308"},  // no infinity
        };
        for (const auto& c : cases) {
            w.EditStarting->Text(c.left == w.EditStarting.get() ? "" : c.starting);
            w.EditEnding->Text(c.left == w.EditEnding.get() ? "" : c.ending);
            w.EditTotal->Text(c.left == w.EditTotal.get() ? "" : c.total);
            const char* typed = c.left == w.EditStarting.get() ? c.starting
                                : c.left == w.EditEnding.get() ? c.ending
                                                                : c.total;
            type(*c.left, typed);
            w.EditMemo->SetFocus();
            const std::string row = std::string(c.starting) + "|" + c.ending + "|" + c.total;
            EXPECT_EQ(w.EditStarting->Text(), c.wantStarting) << row;
            EXPECT_EQ(w.EditEnding->Text(), c.wantEnding) << row;
            EXPECT_EQ(w.EditTotal->Text(), c.wantTotal) << row;
        }
        w.CancelBtn->Push();
    });
}

// Opening a reading field's context menu is not leaving the field: the
// completion waits until the user really moves on.
TEST_F(EntrySheet, AContextMenuIsNotLeavingAReadingField) {
    edit(std::make_shared<TRVTrip>(), [](EntryWindow& w) {
        w.EditEnding->Text("12500");
        type(*w.EditTotal, "120");
        ASSERT_TRUE(platform::TestInput::ContextMenu(*w.EditTotal));
        EXPECT_EQ(w.EditStarting->Text(), "");
        platform::TestInput::CloseMenus();
        EXPECT_TRUE(w.EditTotal->HasFocus());
        EXPECT_EQ(w.EditStarting->Text(), "");
        w.EditMemo->SetFocus();
        EXPECT_EQ(w.EditStarting->Text(), "12380");
        w.CancelBtn->Push();
    });
}

// The total only completes a missing reading: with both readings typed,
// whatever it holds is not used and does not stop the save; where it
// completes one, junk in it is refused. A refused reading is selected.
TEST_F(EntrySheet, TotalIsCheckedOnlyWhereItCompletesAReading) {
    struct Case {
        const char *starting, *ending, *total;
        const char* alert;  // nullptr: accepted
        int32_t wantStart, wantEnd;
    };
    const Case cases[] = {
        {"100", "200", "viel", nullptr, 100, 200},
        {"100", "200", "12.85", nullptr, 100, 200},
        {"100", "200", "5", nullptr, 100, 200},  // disagreeing: the readings stand
        {"", "", "viel", nullptr, 0, 0},         // nothing to complete
        {"", "200", "viel", "Total is not a number.", 0, 0},
        {"100", "", "12km", "Total is not a number.", 0, 0},
        {"100", "12km", "", "Ending is not a number.", 0, 0},
        {"100", "12km", "viel", "Ending is not a number.", 0, 0},
    };
    for (const auto& c : cases) {
        platform::MsgBoxSeam::Reset();
        auto trip = std::make_shared<TRVTrip>();
        const bool accepted = edit(trip, [&c](EntryWindow& w) {
            w.EditStarting->Text(c.starting);
            w.EditEnding->Text(c.ending);
            w.EditTotal->Text(c.total);
            w.EditMemo->SetFocus();
            if (!c.alert) {
                platform::TestInput::Key(*w.EditMemo, "\r");
                return;
            }
            const std::string alert = c.alert;
            expectRefused(w, alert, alert.rfind("Total", 0) == 0 ? w.EditTotal.get() : w.EditEnding.get());
            w.CancelBtn->Push();
        });
        const std::string row = std::string(c.starting) + "|" + c.ending + "|" + c.total;
        EXPECT_EQ(accepted, c.alert == nullptr) << row;
        if (c.alert) {
            EXPECT_EQ(platform::MsgBoxSeam::Texts().size(), 1u) << row;
            EXPECT_TRUE(trip->isNew()) << row;
            EXPECT_EQ(trip->dateOfTrip, nullptr) << row;
            continue;
        }
        EXPECT_TRUE(platform::MsgBoxSeam::Texts().empty()) << row;
        EXPECT_EQ(trip->odometerStart, c.wantStart) << row;
        EXPECT_EQ(trip->odometerEnd, c.wantEnd) << row;
    }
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

        // A completion beyond every number writes nothing into the empty
        // reading, and the reading too large for 32 bits is refused.
        w.EditStarting->Text("");
        w.EditEnding->Text("1e308");
        w.EditTotal->Text("-1e308");
        expectRefused(w, "Odometer readings must lie between -2147483648 and 2147483647.");
        EXPECT_EQ(w.EditStarting->Text(), "");

        // Escape cancels.
        platform::TestInput::Key(w, std::string(1, '\x1B'));
    });
    EXPECT_FALSE(accepted);
    EXPECT_EQ(trip->label, "Commute");
    EXPECT_EQ(trip->odometerStart, 12380);
    EXPECT_EQ(trip->odometerEnd, 12500);
    EXPECT_EQ(trip->dateOfTrip->SQLDate(), "2024-01-15");
}

// A reading that does not fit 32 bits is refused whichever field holds it,
// typed or completed from the total, and nothing reaches the document: the
// other reading being in range does not let it through wrapped or clamped.
TEST_F(EntrySheet, AReadingBeyond32BitsIsRefusedInEitherField) {
    struct Case { const char *starting, *ending, *total; };
    const Case cases[] = {
        {"1", "9999999999", ""},
        {"9999999999", "1", ""},
        {"1", "-9999999999", ""},
        {"2147483648", "2147483647", ""},
        {"0", "2147483648", ""},
        {"", "1", "9999999999"},  // completes the starting reading
        {"1", "", "2147483647"},  // completes the ending reading
    };
    for (const auto& c : cases) {
        platform::MsgBoxSeam::Reset();
        const std::string row = std::string(c.starting) + "|" + c.ending + "|" + c.total;
        auto trip = std::make_shared<TRVTrip>();
        int stores = 0;
        const bool accepted = edit(
            trip,
            [&c](EntryWindow& w) {
                type(*w.EditStarting, c.starting);
                type(*w.EditEnding, c.ending);
                type(*w.EditTotal, c.total);
                expectRefused(w, "Odometer readings must lie between -2147483648 and 2147483647.");
                w.CancelBtn->Push();
            },
            [this, &stores](const std::shared_ptr<TRVTrip>& accepted) {
                ++stores;
                accepted->vehicle_id = 1;  // the document's first vehicle
                doc->UpdateTrip(accepted);
                return true;
            });
        EXPECT_FALSE(accepted) << row;
        EXPECT_EQ(platform::MsgBoxSeam::Texts().size(), 1u) << row;
        EXPECT_EQ(stores, 0) << row;
        EXPECT_TRUE(trip->isNew()) << row;
        EXPECT_EQ(trip->dateOfTrip, nullptr) << row;
        EXPECT_EQ(trip->odometerStart, 0) << row;
        EXPECT_EQ(trip->odometerEnd, 0) << row;
        EXPECT_TRUE(doc->trips(1).empty()) << row;
    }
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
    platform::ClockSeam::SetLocaleName("de_DE");
    auto trip = storedTrip();
    const bool accepted = edit(trip, [](EntryWindow& w) {
        EXPECT_EQ(w.EditDate->Text(), "15.01.2024");
        w.EditDate->Text("1.3.24");
        expectRefused(w, "Invalid date format.\nTry 01.03.2024");

        w.EditDate->Text("1.3.2024");
        w.EditLabel->Text("changed");
        w.EditStarting->Text("12300");
        w.EditEnding->Text("12km");
        expectRefused(w, "Ending is not a number.", w.EditEnding.get());

        // "." groups thousands here: a reading that misplaces it is refused,
        // never cut to 12.
        w.EditEnding->Text("12.85");
        expectRefused(w, "Ending is not a number.", w.EditEnding.get());
        EXPECT_EQ(platform::MsgBoxSeam::Texts().size(), 3u);

        w.EditEnding->Text(" 12.345 ");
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

// Readings typed key by key in the locale's own digits: each of the three
// reading fields takes them all, the completion reads them, and the trip
// stores their values. A key the starting field's mask refuses is told by
// a beep, never dropped silently. Each row: the locale, the digits of 100,
// 250 and 150 as it writes them, and a digit of another script.
TEST_F(EntrySheet, ReadingsTypedInTheLocalesOwnDigitsAreStoredAsTheirValues) {
    const struct {
        const char *locale, *hundred, *end, *distance, *foreign;
    } cases[] = {
        {"ar_EG", "\u0661\u0660\u0660", "\u0662\u0665\u0660", "\u0661\u0665\u0660", "\u06F1"},
        {"fa_IR", "\u06F1\u06F0\u06F0", "\u06F2\u06F5\u06F0", "\u06F1\u06F5\u06F0", "\u0661"},
        {"mr_IN", "\u0967\u0966\u0966", "\u0968\u096B\u0966", "\u0967\u096B\u0966", "\u0661"},
        {"ccp_BD", "\U00011137\U00011136\U00011136", "\U00011138\U0001113B\U00011136",
         "\U00011137\U0001113B\U00011136", "\u0967"},
        {"ar_EG", "1\u0660\u0660", "\u0662\u0665\u0660", "\u0661\u0665\u0660", "x"},  // mixed with ASCII
        {"en_US", "100", "250", "150", "\u0661"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.locale + std::string(" ") + c.hundred);
        platform::ClockSeam::SetLocaleName(c.locale);
        platform::ResetBeepCount();
        auto trip = std::make_shared<TRVTrip>();
        const bool accepted = edit(trip, [&c](EntryWindow& w) {
            // Starting and ending typed: the total is completed.
            type(*w.EditStarting, c.hundred);
            EXPECT_EQ(w.EditStarting->Text(), c.hundred);
            type(*w.EditEnding, c.end);
            EXPECT_EQ(w.EditEnding->Text(), c.end);
            w.EditMemo->SetFocus();
            EXPECT_EQ(w.EditTotal->Text(), "150");
            EXPECT_EQ(platform::BeepCount(), 0);

            // Ending and total typed: the starting reading is completed.
            w.EditStarting->Text("");
            w.EditTotal->Text("");
            type(*w.EditTotal, c.distance);
            EXPECT_EQ(w.EditTotal->Text(), c.distance);
            w.EditMemo->SetFocus();
            EXPECT_EQ(w.EditStarting->Text(), "100");

            // Starting and total typed: the ending reading is completed.
            w.EditStarting->Text("");
            w.EditEnding->Text("");
            type(*w.EditStarting, c.hundred);
            w.EditMemo->SetFocus();
            EXPECT_EQ(w.EditEnding->Text(), "250");

            // Typed as the user left it, the readings are stored.
            w.EditStarting->Text("");
            w.EditEnding->Text("");
            w.EditTotal->Text("");
            type(*w.EditStarting, c.hundred);
            type(*w.EditEnding, c.end);
            EXPECT_EQ(platform::BeepCount(), 0);
            // Another script's digit is refused aloud by the mask.
            type(*w.EditStarting, c.foreign);
            EXPECT_EQ(w.EditStarting->Text(), c.hundred);
            EXPECT_EQ(platform::BeepCount(), 1);
            w.DefaultBtn->Push();
        });
        ASSERT_TRUE(accepted);
        EXPECT_TRUE(platform::MsgBoxSeam::Texts().empty());
        EXPECT_EQ(trip->odometerStart, 100);
        EXPECT_EQ(trip->odometerEnd, 250);
        EXPECT_EQ(trip->totalTarvo(), 150);
    }
}

// In every locale the date the program suggests after "Invalid date
// format." can be typed key by key, "-" included where the short date is
// written with it, and is accepted; on the whole date "-" and "+" still step
// a day.
TEST_F(EntrySheet, TheSuggestedDateCanBeTypedInEachLocale) {
    for (const char* locale : {"de_DE", "fr_FR", "en_GB", "ja_JP", "ar_EG", "en_US", "tr_TR", "ko_KR", "bg_BG",
                               "fa_IR", "hu_HU", "sv_SE", "nl_NL", "en_CA", "fr_CA", "lt_LT"}) {
        platform::ClockSeam::SetLocaleName(locale);
        platform::MsgBoxSeam::Reset();
        const std::string prefix = "Invalid date format.\nTry ";
        auto trip = std::make_shared<TRVTrip>();
        const bool accepted = edit(trip, [&](EntryWindow& w) {
            w.EditDate->Text("soon");
            w.DefaultBtn->Push();
            ASSERT_EQ(platform::MsgBoxSeam::Texts().size(), 1u) << locale;
            const std::string alert = platform::MsgBoxSeam::Texts().back();
            ASSERT_EQ(alert.rfind(prefix, 0), 0u) << locale << " " << alert;
            // What the user types: the suggestion without the invisible
            // direction marks some locales write.
            std::string typed = alert.substr(prefix.size());
            for (const char* mark : {"\u200E", "\u200F", "\u061C"}) typed = platform::ReplaceAll(typed, mark, "");

            w.EditDate->Text("");
            type(*w.EditDate, typed);
            EXPECT_EQ(w.EditDate->Text(), typed) << locale;
            key(*w.EditDate, "-");
            EXPECT_EQ(w.EditDate->Text(), platform::Date(2024, 2, 29).ShortDate()) << locale;
            key(*w.EditDate, "+");
            EXPECT_EQ(w.EditDate->Text(), platform::Date(2024, 3, 1).ShortDate()) << locale;
            w.EditDate->Text("");
            type(*w.EditDate, typed);
            w.DefaultBtn->Push();
        });
        EXPECT_TRUE(accepted) << locale;
        EXPECT_EQ(platform::MsgBoxSeam::Texts().size(), 1u) << locale;
        ASSERT_TRUE(trip->dateOfTrip) << locale;
        EXPECT_EQ(trip->dateOfTrip->SQLDate(), "2024-03-01") << locale;
    }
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
        // A route needs the addresses of both ends: either one missing beeps.
        const std::pair<const char*, const char*> halfKnown[] = {{"Home", "Nowhere"}, {"Nowhere", "Lake"}};
        for (const auto& [from, to] : halfKnown) {
            const int beeps = platform::BeepCount();
            w.EditFromField->Text(from);
            w.EditToField->Text(to);
            w.PushButton1->Push();
            EXPECT_EQ(platform::BeepCount(), beeps + 1) << from << " to " << to;
            EXPECT_TRUE(platform::ShownURLs().empty());
        }
        w.EditFromField->Text("Home");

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
