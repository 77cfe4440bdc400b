/*
 * Runs the trip entry sheet. CreateControls0 builds every control and attaches the handlers last.
 * DoEditTrip stores the trip and document, fills the form from them and blocks in ShowModalWithin
 * until the sheet closes. Odometer fields complete one another through GuessMilage when they lose
 * focus, and the place combos keep the address labels beneath them current from the document's
 * locations. The accept button checks the date and readings, copies the form into the trip, lets
 * StoreAccepted store it, and only then sets mResult and closes. DoEditTrip must run first,
 * because it sets the trip and document the handlers read.
 */
#include "editors/EntryWindow.h"

#include <utility>
#include <vector>

#include "docstore/TRVLocation.h"
#include "docstore/TRVTrip.h"
#include "docstore/TarvoDocument.h"
#include "editors/EditorControls.h"
#include "editors/TripFormRules.h"
#include "platform/Beep.h"
#include "platform/Date.h"
#include "platform/Exceptions.h"
#include "platform/MsgBox.h"
#include "platform/Text.h"
#include "platform/URL.h"

using platform::StaticText;

using EditorControls::Label;
using EditorControls::Place;

EntryWindow::~EntryWindow() = default;

void EntryWindow::Layout() {
    Title("Edit Entry");
    Frame(8);  // a sheet on its parent
    Resizable(false);
    Size(550, 392);
    CloseButton(false);
    MaximizeButton(false);
    MinimizeButton(true);
    Visible(false);  // shown by DoEditTrip
}

void EntryWindow::CreateControls() { CreateControls0(); }

// Builds a label the way EditorControls::Label does, but as a FormStatic that carries its index,
// and records it in mFormStatic so that FormStaticAt can return it. The index must lie in 0..5,
// since mFormStatic has six slots.
std::shared_ptr<EntryWindow::FormStatic> EntryWindow::addFormStatic(int index, int left, int top, int width,
                                                                    const std::string& caption, int align) {
    auto text = std::make_shared<FormStatic>(index);
    AddControl(text, "FormStatic");
    text->SetBounds(left, top, width, 20);
    text->Text(caption);
    text->TextAlign(align);
    mFormStatic[index] = text;
    return text;
}

// The label indices follow the group order given in the header, not the order of creation: Memo
// (index 2) is added after the mileage labels (indices 3 to 5).
void EntryWindow::CreateControls0() {
    addFormStatic(0, 20, 14, 60, "Date:", StaticText::AlignDefault);
    addFormStatic(1, 273, 46, 60, "Label:", StaticText::AlignDefault);
    addFormStatic(3, 20, 94, 118, "Mileage Starting:", StaticText::AlignDefault);
    addFormStatic(4, 226, 94, 60, "Ending:", StaticText::AlignCenter);
    addFormStatic(5, 380, 94, 51, "Total:", StaticText::AlignCenter);
    addFormStatic(2, 20, 287, 60, "Memo:", StaticText::AlignDefault);
    StaticText1 = Label(*this, "StaticText1", 20, 208, 60, "To:");
    StaticText2 = Label(*this, "StaticText2", 20, 144, 60, "From:");
    StaticText3 = Label(*this, "StaticText3", 20, 47, 60, "Purpose:");
    // The two address labels start empty and are filled only by UpdateToLocation and
    // UpdateFromLocation.
    ToAddressField = Label(*this, "ToAddressField", 92, 239, 438, "");
    ToAddressField->TextSize(StaticText::SmallSystemSize());
    FromAddressField = Label(*this, "FromAddressField", 92, 175, 438, "");
    FromAddressField->TextSize(StaticText::SmallSystemSize());
    Separator1 = Place<platform::Separator>(*this, "Separator1", 0, 78, 550, 4);
    Separator2 = Place<platform::Separator>(*this, "Separator2", 0, 127, 550, 4);
    Separator3 = Place<platform::Separator>(*this, "Separator3", 0, 271, 550, 4);

    EditDate = Place<platform::TextField>(*this, "EditDate", 92, 13, 102, 22);
    EditPurposeField = Place<platform::ComboBox>(*this, "EditPurposeField", 92, 46, 169, 20);
    EditPurposeField->AutoComplete(true);
    EditLabel = Place<platform::ComboBox>(*this, "EditLabel", 328, 45, 202, 20);
    EditLabel->AutoComplete(true);
    EditStarting = Place<platform::TextField>(*this, "EditStarting", 150, 93, 70, 22);
    // Only the starting field carries an input mask. The ending and total fields are checked when
    // the form is accepted, through TripFormRules::ReadingValue.
    EditStarting->Mask("9999999999");
    EditEnding = Place<platform::TextField>(*this, "EditEnding", 298, 93, 70, 22);
    EditTotal = Place<platform::TextField>(*this, "EditTotal", 443, 93, 70, 22);
    EditFromField = Place<platform::ComboBox>(*this, "EditFromField", 92, 143, 150, 20);
    EditFromField->AutoComplete(true);
    EditToField = Place<platform::ComboBox>(*this, "EditToField", 92, 207, 150, 20);
    EditToField->AutoComplete(true);
    EditMemo = Place<platform::TextField>(*this, "EditMemo", 92, 286, 438, 22);

    // "Add Trip" stays the caption for a new trip; DoEditTrip renames it "Update" for a stored
    // one.
    DefaultBtn = EditorControls::Button(*this, "DefaultBtn", 430, 352, 100, "Add Trip");
    DefaultBtn->Default(true);
    CancelBtn = EditorControls::Button(*this, "CancelBtn", 343, 352, 75, "Cancel");
    CancelBtn->Cancel(true);
    PushButton1 = EditorControls::Button(*this, "PushButton1", 20, 352, 102, "Map Trip");

    // Handlers last, so that setting up the form runs none of them.
    EditDate->KeyDown = [this](const std::string& key) { return EditDate_KeyDown(key); };
    EditStarting->LostFocus = [this] { EditStarting_LostFocus(); };
    EditEnding->LostFocus = [this] { EditEnding_LostFocus(); };
    EditTotal->LostFocus = [this] { EditTotal_LostFocus(); };
    EditFromField->Change = [this] { EditFromField_Change(); };
    EditFromField->TextChanged = [this] { EditFromField_TextChanged(); };
    EditFromField->LostFocus = [this] { EditFromField_LostFocus(); };
    EditToField->Change = [this] { EditToField_Change(); };
    EditToField->TextChanged = [this] { EditToField_TextChanged(); };
    EditToField->LostFocus = [this] { EditToField_LostFocus(); };
    DefaultBtn->Action = [this] { DefaultBtn_Action(); };
    CancelBtn->Action = [this] { CancelBtn_Action(); };
    PushButton1->Action = [this] { PushButton1_Action(); };
}

// Any index outside 0..5 throws; for example, FormStaticAt(6) raises OutOfBoundsException rather
// than reading past the array.
std::shared_ptr<StaticText> EntryWindow::FormStaticAt(int index) const {
    if (index < 0 || index >= 6) throw platform::OutOfBoundsException();
    return mFormStatic[index];
}

bool EntryWindow::DoEditTrip(const std::shared_ptr<TRVTrip>& trip, const std::shared_ptr<TarvoDocument>& document,
                             platform::Window* parent) {
    // Both are checked before any member is set, so a refused call leaves the sheet's state
    // unchanged.
    if (!trip || !document) throw platform::NilObjectException("The trip sheet needs a trip and a document.");
    mTripObject = trip;
    mDocument = document;

    // A list that cannot be read (another program holds the document) is
    // told, and the sheet opens all the same with the lists that were read:
    // the trip can be typed. Once one read meets the lock, the next ones
    // would each wait out the same lock again before the sheet shows: they
    // are not tried.
    bool unread = false, busy = false;
    // Wraps one list read. After a failed read it notes that a list is missing and asks whether
    // the document is busy. Example: the labels read fails while the document is busy, so purposes
    // and locations are skipped and come back empty. Had it failed without the document being
    // busy, the next lists would still be tried.
    const auto read = [&](const std::function<std::vector<std::string>()>& list) {
        if (busy) return std::vector<std::string>();
        auto rows = list();
        if (mDocument->LastReadFailed()) {
            unread = true;
            busy = mDocument->IsBusy();
        }
        return rows;
    };
    for (const auto& text : read([this] { return mDocument->labels(); })) EditLabel->AddRow(text);
    for (const auto& text : read([this] { return mDocument->purposes(); })) EditPurposeField->AddRow(text);
    // A single read of the locations fills both place combos.
    for (const auto& name : read([this] { return mDocument->locations(); })) {
        EditToField->AddRow(name);
        EditFromField->AddRow(name);
    }
    // Called at most once, however many lists failed, and before the sheet appears.
    if (unread && ListsUnread) ListsUnread();

    // A new trip gets only today's date; every other field stays blank, and the button keeps its
    // "Add Trip" caption.
    if (trip->isNew()) {
        EditDate->Text(platform::Date().ShortDate());
    } else {
        // A trip that holds no date (a damaged row) opens with an empty
        // date field rather than failing.
        EditDate->Text(trip->dateOfTrip ? trip->dateOfTrip->ShortDate() : std::string());
        // Readings and the total are shown as whole numbers through the "#" format.
        EditEnding->Text(platform::Format(trip->odometerEnd, "#"));
        EditStarting->Text(platform::Format(trip->odometerStart, "#"));
        EditLabel->Text(trip->label);
        EditMemo->Text(trip->memo);
        EditTotal->Text(platform::Format(trip->totalTarvo(), "#"));
        EditToField->Text(trip->toLocation);
        // Called directly after setting the text, so the address label matches the stored place
        // whether or not setting the text raises the field's events.
        UpdateToLocation();
        EditFromField->Text(trip->fromLocation);
        UpdateFromLocation();
        EditPurposeField->Text(trip->purpose);
        DefaultBtn->Caption("Update");
    }
    // With the date selected, the first key typed replaces it.
    EditDate->SelectAll();

    // Blocks until Close. mResult is still false unless DefaultBtn_Action reached its end.
    ShowModalWithin(parent);
    return mResult;
}

// Hands the key and the current date text to TripFormRules::DateKey. Returning true swallows the
// key: on Changed the stepped date replaces the text and is selected, and on Beep the key only
// beeps. NotHandled returns false, so the field handles the key itself.
bool EntryWindow::EditDate_KeyDown(const std::string& key) {
    std::string stepped;
    switch (TripFormRules::DateKey(key, EditDate->Text(), stepped)) {
        case TripFormRules::DateKeyOutcome::Changed:
            EditDate->Text(stepped);
            EditDate->SelectAll();
            return true;
        case TripFormRules::DateKeyOutcome::Beep:
            platform::Beep();
            return true;
        case TripFormRules::DateKeyOutcome::NotHandled:
            break;
    }
    return false;
}

// Works on copies of the three texts. When the rules find nothing to complete it stops early;
// otherwise it writes back only the fields whose text changed, so untouched fields are not set
// again.
void EntryWindow::GuessMilage() {
    std::string starting = EditStarting->Text(), ending = EditEnding->Text(), total = EditTotal->Text();
    if (!TripFormRules::GuessMilage(starting, ending, total)) return;
    if (starting != EditStarting->Text()) EditStarting->Text(starting);
    if (ending != EditEnding->Text()) EditEnding->Text(ending);
    if (total != EditTotal->Text()) EditTotal->Text(total);
}

// Each odometer field triggers a guess only when it loses focus holding text, so tabbing through
// an empty field changes nothing.
void EntryWindow::EditStarting_LostFocus() {
    if (!EditStarting->Text().empty()) GuessMilage();
}
void EntryWindow::EditEnding_LostFocus() {
    if (!EditEnding->Text().empty()) GuessMilage();
}
void EntryWindow::EditTotal_LostFocus() {
    if (!EditTotal->Text().empty()) GuessMilage();
}

// Looks up the typed name exactly as it stands. No match, or no document yet, clears the address
// label.
void EntryWindow::UpdateFromLocation() {
    auto location = mDocument ? mDocument->FindLocationWithName(EditFromField->Text()) : nullptr;
    FromAddressField->Text(location ? location->formattedAddress(0) : std::string());
}

void EntryWindow::UpdateToLocation() {
    auto location = mDocument ? mDocument->FindLocationWithName(EditToField->Text()) : nullptr;
    ToAddressField->Text(location ? location->formattedAddress(0) : std::string());
}

// List picks, typing and leaving the field all run the same refresh, so the label follows the text
// however it changed.
void EntryWindow::EditFromField_Change() { UpdateFromLocation(); }
void EntryWindow::EditFromField_TextChanged() { UpdateFromLocation(); }
void EntryWindow::EditFromField_LostFocus() { UpdateFromLocation(); }
void EntryWindow::EditToField_Change() { UpdateToLocation(); }
void EntryWindow::EditToField_TextChanged() { UpdateToLocation(); }
void EntryWindow::EditToField_LostFocus() { UpdateToLocation(); }

// The steps run in order: date, reading syntax, completion, range, copy into the trip, store,
// close. Any refusal returns before the trip is touched, except a refusal by StoreAccepted.
void EntryWindow::DefaultBtn_Action() {
    platform::Date date;
    if (!platform::ParseDate(EditDate->Text(), date)) {
        // Today's date, shown in the same short form, serves as an example of the expected format.
        platform::MsgBox("Invalid date format." + platform::EndOfLine() + "Try " + platform::Date().ShortDate());
        return;
    }
    // Every reading the trip takes is checked before anything reaches it: a
    // reading that is not a number, or lies beyond 32 bits, is refused
    // rather than stored as its leading digits, wrapped or clamped. The
    // total only completes a missing reading: with both readings typed it
    // is not used, so whatever it holds does not stop the save.
    const bool totalUsed = EditStarting->Text().empty() != EditEnding->Text().empty();
    // Example: starting "100" with ending empty makes totalUsed true, so a total of "abc" is
    // refused. With starting "100" and ending "150", the total is given as nullptr and skipped.
    const std::pair<const char*, platform::TextField*> readings[] = {
        {"Mileage Starting", EditStarting.get()},
        {"Ending", EditEnding.get()},
        {"Total", totalUsed ? EditTotal.get() : nullptr}};
    // Only the first field that fails, in the order starting, ending, total, is reported.
    for (const auto& [name, field] : readings) {
        if (field && !TripFormRules::ReadingValue(field->Text())) {
            platform::MsgBox(std::string(name) + " is not a number.");
            // The refused text is selected in the field, ready to be typed over.
            field->SetFocus();
            field->SelectAll();
            return;
        }
    }
    // Runs before the conversion, so a reading left empty is filled from the other reading and the
    // total before StoredReading sees it.
    GuessMilage();
    const auto starting = TripFormRules::StoredReading(EditStarting->Text());
    const auto ending = TripFormRules::StoredReading(EditEnding->Text());
    if (!starting || !ending) {
        platform::MsgBox("Odometer readings must lie between -2147483648 and 2147483647.");
        return;
    }

    // Reached only after every check has passed, so a refused form leaves the trip as it was.
    mTripObject->label = EditLabel->Text();
    mTripObject->memo = EditMemo->Text();
    mTripObject->dateOfTrip = std::make_shared<platform::Date>(date);
    mTripObject->odometerStart = *starting;
    mTripObject->odometerEnd = *ending;
    mTripObject->toLocation = EditToField->Text();
    mTripObject->fromLocation = EditFromField->Text();
    mTripObject->purpose = EditPurposeField->Text();
    // When the store refuses, the trip already holds the form's values, but mResult stays false
    // and the sheet stays open.
    if (StoreAccepted && !StoreAccepted(mTripObject)) return;
    mResult = true;
    Close();
}

// mResult is never set on this path, so DoEditTrip returns false.
void EntryWindow::CancelBtn_Action() { Close(); }

// Maps the addresses shown in the labels, not the texts typed in the place combos. Both places
// must resolve to a location whose formatted address is not blank; otherwise it only beeps.
void EntryWindow::PushButton1_Action() {
    const std::string from = FromAddressField->Text();
    const std::string to = ToAddressField->Text();
    if (platform::Trim(from).empty() || platform::Trim(to).empty()) {
        platform::Beep();
        return;
    }
    platform::ShowURL(TripFormRules::RouteMapURL(from, to));
}
