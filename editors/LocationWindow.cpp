/*
 * Runs the location manager window: a list of location names on the left and an address panel on
 * the right. setup fills the list from the document. A click on a row, handled entirely by
 * LocationList_MouseDown, selects it, enables the panel and loads that location through
 * ShowInformation. Any edit in a field enables Apply and Revert. Apply stores the fields under the
 * selected row's name, and Revert reloads them from the document. The selected row, read through
 * ListIndex, decides which location each button acts on.
 */
#include "editors/LocationWindow.h"

#include "docstore/TRVLocation.h"
#include "docstore/TarvoDocument.h"
#include "editors/EditorControls.h"
#include "editors/TripFormRules.h"
#include "platform/URL.h"

LocationWindow::~LocationWindow() = default;

void LocationWindow::Layout() {
    Title("Location Manager");
    Frame(8);
    Resizable(true);
    // The minimum and maximum widths are both 600, so only the height can be changed.
    MinSize(600, 300);
    MaxSize(600, 32000);  // only the height changes
    Size(600, 368);
    CloseButton(true);
    MinimizeButton(true);
    MaximizeButton(false);
    Visible(false);  // the caller shows it
}

// The menu handler is added after the controls it works alongside.
void LocationWindow::CreateControls() {
    CreateControls0();
    AddMenuHandlers(*this);
}

void LocationWindow::CreateControls0() {
    using namespace EditorControls;
    using platform::TextField;
    const int right = platform::StaticText::AlignRight;

    InfoPanel = Place<platform::GroupBox>(*this, "InfoPanel", 225, 14, 355, 266);
    StaticText1 = Label(*this, "StaticText1", 232, 24, 105, "Street Address:", right);
    StaticText2 = Label(*this, "StaticText2", 232, 56, 105, "Apt, Suite, etc.:", right);
    StaticText3 = Label(*this, "StaticText3", 232, 88, 105, "City:", right);
    StaticText4 = Label(*this, "StaticText4", 232, 120, 105, "State:", right);
    StaticText5 = Label(*this, "StaticText5", 232, 152, 105, "Postal Code:", right);
    EditAddrField = Place<TextField>(*this, "EditAddrField", 349, 23, 222, 22);
    EditAddr2Field = Place<TextField>(*this, "EditAddr2Field", 349, 55, 222, 22);
    EditCityField = Place<TextField>(*this, "EditCityField", 349, 87, 222, 22);
    EditStateField = Place<TextField>(*this, "EditStateField", 349, 119, 222, 22);
    EditZipField = Place<TextField>(*this, "EditZipField", 349, 151, 222, 22);
    ApplyBtn = Button(*this, "ApplyBtn", 478, 185, 93, "Apply");
    // Apply and Revert start disabled; only a field edit enables them, through UpdateButtons.
    ApplyBtn->Enabled(false);
    RevertBtn = Button(*this, "RevertBtn", 381, 185, 85, "Revert");
    RevertBtn->Enabled(false);

    // The panel and what it holds keep their distance to the top and right.
    const std::shared_ptr<platform::Control> inPanel[] = {
        StaticText1,    StaticText2,   StaticText3,    StaticText4,  StaticText5, EditAddrField,
        EditAddr2Field, EditCityField, EditStateField, EditZipField, ApplyBtn,    RevertBtn};
    InfoPanel->LockLeft(false);
    InfoPanel->LockRight(true);
    for (const auto& control : inPanel) {
        control->LockLeft(false);
        control->LockRight(true);
        InfoPanel->Append(control);
    }
    // The panel stays disabled until a row is selected, so no edit can be made without a location
    // to apply it to.
    InfoPanel->Enabled(false);

    // The list is locked to the bottom edge, so it grows with the window's height.
    LocationList = Place<platform::Listbox>(*this, "LocationList", 20, 14, 193, 302);
    LocationList->ColumnCount(1);
    LocationList->HasHeading(false);
    LocationList->SelectionType(0);
    LocationList->DefaultRowHeight(20);
    LocationList->GridLines(false);
    LocationList->LockBottom(true);

    // Close is locked to the bottom right and Map to the bottom, so both stay under the list as
    // the window grows.
    CloseBtn = Button(*this, "CloseBtn", 491, 328, 80, "Close");
    CloseBtn->LockLeft(false);
    CloseBtn->LockTop(false);
    CloseBtn->LockRight(true);
    CloseBtn->LockBottom(true);
    MapBtn = Button(*this, "MapBtn", 156, 328, 57, "Map");
    MapBtn->LockTop(false);
    MapBtn->LockBottom(true);

    EditAddrField->TextChange = [this] { EditAddrField_TextChange(); };
    EditAddr2Field->TextChange = [this] { EditAddr2Field_TextChange(); };
    EditCityField->TextChange = [this] { EditCityField_TextChange(); };
    EditStateField->TextChange = [this] { EditStateField_TextChange(); };
    EditZipField->TextChange = [this] { EditZipField_TextChange(); };
    ApplyBtn->Action = [this] { ApplyBtn_Action(); };
    RevertBtn->Action = [this] { RevertBtn_Action(); };
    LocationList->MouseDown = [this](int x, int y) { return LocationList_MouseDown(x, y); };
    CloseBtn->Action = [this] { CloseBtn_Action(); };
    MapBtn->Action = [this] { MapBtn_Action(); };
}

void LocationWindow::AddMenuHandlers(platform::Window& window) {
    window.AddMenuHandler("FileClose", [this] { return FileClose_Action(); });
}

// With no document the list stays empty and every lookup later returns nothing. Names are added to
// whatever rows the list already holds.
void LocationWindow::setup(const std::shared_ptr<TarvoDocument>& document) {
    mDocument = document;
    if (!mDocument) return;
    for (const auto& name : mDocument->locations()) LocationList->AddRow(name);
}

// A null location clears all five fields.
void LocationWindow::ShowInformation(const std::shared_ptr<TRVLocation>& location) {
    EditAddr2Field->Text(location ? location->street2 : std::string());
    EditAddrField->Text(location ? location->street : std::string());
    EditCityField->Text(location ? location->city : std::string());
    EditStateField->Text(location ? location->state : std::string());
    EditZipField->Text(location ? location->zip : std::string());
    // After the fields: their change events have enabled both buttons.
    ApplyBtn->Enabled(false);
    RevertBtn->Enabled(false);
}

void LocationWindow::UpdateButtons() {
    ApplyBtn->Enabled(true);
    RevertBtn->Enabled(true);
}

void LocationWindow::EditAddrField_TextChange() { UpdateButtons(); }
void LocationWindow::EditAddr2Field_TextChange() { UpdateButtons(); }
void LocationWindow::EditCityField_TextChange() { UpdateButtons(); }
void LocationWindow::EditStateField_TextChange() { UpdateButtons(); }
void LocationWindow::EditZipField_TextChange() { UpdateButtons(); }

// A click on the row already selected only takes focus. A click outside any row (-1) clears the
// fields, the selection and the panel. Example: with row 2 selected, a click below the last row
// clears all three. Any other row is selected and its location loaded. Setting ListIndex before
// the lookup lets selectedName and the buttons see the new row.
bool LocationWindow::LocationList_MouseDown(int x, int y) {
    const int row = LocationList->RowFromXY(x, y);
    if (row != LocationList->ListIndex()) {
        if (row == -1) {
            ShowInformation(nullptr);
            LocationList->ListIndex(-1);
            InfoPanel->Enabled(false);
        } else {
            LocationList->ListIndex(row);
            InfoPanel->Enabled(true);
            ShowInformation(mDocument ? mDocument->FindLocationWithName(LocationList->Cell(row, 0)) : nullptr);
        }
    }
    LocationList->SetFocus();
    return true;  // the handler alone sets the selection
}

// Gives the first cell of the selected row, or an empty string when nothing is selected.
std::string LocationWindow::selectedName() const {
    const int row = LocationList->ListIndex();
    return row < 0 ? std::string() : LocationList->Cell(row, 0);
}

void LocationWindow::ApplyBtn_Action() {
    // Apply acts on the selected row only (the panel is disabled without one).
    if (LocationList->ListIndex() < 0 || !mDocument) return;
    // Looks the location up by the name in the list, not by any edited field, so Apply never
    // renames a location.
    auto location = mDocument->FindLocationWithName(selectedName());
    // A place whose saved location could not be looked up is not given a
    // second one: the save fails as a failed store does, keeping the edits.
    if (!location && mDocument->LastReadFailed()) mDocument->RaiseLastReadFailure("location");
    // When the selected name has no saved location and the lookup did not fail, a new location is
    // built under that name.
    if (!location) location = std::make_shared<TRVLocation>();
    location->city = EditCityField->Text();
    location->name = selectedName();
    location->state = EditStateField->Text();
    location->street = EditAddrField->Text();
    location->street2 = EditAddr2Field->Text();
    location->zip = EditZipField->Text();
    // A failed store raises: the edits and both buttons stay as they are.
    mDocument->UpdateLocation(location);
    ApplyBtn->Enabled(false);
    RevertBtn->Enabled(false);
    ClearFocus();
}

// Reloads the saved location, which discards unapplied edits, or clears the fields when nothing is
// selected.
void LocationWindow::RevertBtn_Action() {
    const bool selected = LocationList->ListIndex() >= 0 && mDocument;
    ShowInformation(selected ? mDocument->FindLocationWithName(selectedName()) : nullptr);
    ApplyBtn->Enabled(false);
    RevertBtn->Enabled(false);
    ClearFocus();
}

// Maps the current field texts, unapplied edits included; the second street line is not passed to
// the address.
void LocationWindow::MapBtn_Action() {
    const std::string address = TripFormRules::ManagerAddressText(EditAddrField->Text(), EditCityField->Text(),
                                                                  EditStateField->Text(), EditZipField->Text());
    platform::ShowURL(TripFormRules::AddressMapURL(address));
}

void LocationWindow::CloseBtn_Action() { Close(); }

// The FileClose menu command closes this window just as the Close button does.
bool LocationWindow::FileClose_Action() {
    Close();
    return true;
}
