#include "editors/LocationEditorWindow.h"

#include "docstore/TRVLocation.h"
#include "docstore/TarvoDocument.h"
#include "editors/EditorControls.h"
#include "platform/Exceptions.h"
#include "platform/MsgBox.h"

LocationEditorWindow::~LocationEditorWindow() = default;

void LocationEditorWindow::Layout() {
    Title("New Location");
    Frame(8);
    Resizable(false);
    Size(379, 260);
    CloseButton(false);
    MinimizeButton(false);
    MaximizeButton(false);
    Visible(false);  // shown by DoCreateLocation
}

void LocationEditorWindow::CreateControls() { CreateControls0(); }

void LocationEditorWindow::CreateControls0() {
    using namespace EditorControls;
    using platform::TextField;
    const int right = platform::StaticText::AlignRight;
    EditLabel = Place<TextField>(*this, "EditLabel", 137, 14, 222, 22);
    EditAddrField = Place<TextField>(*this, "EditAddrField", 137, 58, 222, 22);
    EditAddr2Field = Place<TextField>(*this, "EditAddr2Field", 137, 90, 222, 22);
    EditCityField = Place<TextField>(*this, "EditCityField", 137, 122, 222, 22);
    EditStateField = Place<TextField>(*this, "EditStateField", 137, 154, 222, 22);
    EditZipField = Place<TextField>(*this, "EditZipField", 137, 186, 222, 22);
    RevertBtn = Button(*this, "RevertBtn", 169, 220, 85, "Cancel");
    RevertBtn->Cancel(true);
    ApplyBtn = Button(*this, "ApplyBtn", 266, 220, 93, "Save");
    ApplyBtn->Default(true);
    StaticText1 = Label(*this, "StaticText1", 20, 59, 105, "Street Address:", right);
    StaticText2 = Label(*this, "StaticText2", 20, 91, 105, "Apt, Suite, etc.:", right);
    StaticText3 = Label(*this, "StaticText3", 20, 123, 105, "City:", right);
    StaticText4 = Label(*this, "StaticText4", 20, 155, 105, "State:", right);
    StaticText5 = Label(*this, "StaticText5", 20, 187, 105, "Postal Code:", right);
    StaticText6 = Label(*this, "StaticText6", 20, 15, 105, "Label:", right);

    RevertBtn->Action = [this] { RevertBtn_Action(); };
    ApplyBtn->Action = [this] { ApplyBtn_Action(); };
}

bool LocationEditorWindow::DoCreateLocation(const std::shared_ptr<TarvoDocument>& document,
                                            platform::Window* parent) {
    if (!document) throw platform::NilObjectException("The location sheet was given no document.");
    mDocumentRef = document;
    ShowModalWithin(parent);
    return mResult;
}

void LocationEditorWindow::ApplyBtn_Action() {
    const std::string name = EditLabel->Text();
    if (mDocumentRef->FindLocationWithName(name)) {
        platform::MsgBox("A location with this name already exists.");
        return;
    }
    // A name that could not be looked up (another program holds the
    // document) is not taken as free: once that program lets go, the store
    // could add a second location of the name. The save fails as a failed
    // store does, and the sheet stays open as typed.
    if (mDocumentRef->LastReadFailed()) mDocumentRef->RaiseLastReadFailure("location");
    auto location = std::make_shared<TRVLocation>();
    location->id = -1;
    location->city = EditCityField->Text();
    location->name = name;
    location->state = EditStateField->Text();
    location->street = EditAddrField->Text();
    location->street2 = EditAddr2Field->Text();
    location->zip = EditZipField->Text();
    // A failed store raises and leaves the sheet open with mResult false.
    mDocumentRef->UpdateLocation(location);
    mResult = true;
    Close();
}

void LocationEditorWindow::RevertBtn_Action() {
    mResult = false;
    Close();
}
