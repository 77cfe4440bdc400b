#pragma once
// The new location sheet: a name (the label) and a five-line postal
// address. Save refuses a name that a saved location already has, else
// stores a new location through the document and closes the sheet.
#include <memory>

#include "platform/PushButton.h"
#include "platform/StaticText.h"
#include "platform/TextField.h"
#include "platform/Window.h"

class TarvoDocument;

class LocationEditorWindow : public platform::Window {
public:
    LocationEditorWindow() = default;
    ~LocationEditorWindow() override;

    // Shows the sheet within `parent` until it closes. True when a new
    // location was stored, false when the user cancelled.
    virtual bool DoCreateLocation(const std::shared_ptr<TarvoDocument>& document, platform::Window* parent);

    virtual void RevertBtn_Action();  // Cancel
    virtual void ApplyBtn_Action();   // Save

    std::shared_ptr<platform::TextField> EditLabel, EditAddrField, EditAddr2Field, EditCityField, EditStateField,
        EditZipField;
    std::shared_ptr<platform::PushButton> RevertBtn, ApplyBtn;
    std::shared_ptr<platform::StaticText> StaticText1, StaticText2, StaticText3, StaticText4, StaticText5,
        StaticText6;

protected:
    void Layout() override;
    void CreateControls() override;
    virtual void CreateControls0();

private:
    std::shared_ptr<TarvoDocument> mDocumentRef;
    bool mResult = false;
};
