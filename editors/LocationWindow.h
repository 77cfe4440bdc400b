#pragma once
// The location manager: lists every known place name (saved locations
// first, then places only named in trips) and shows the postal address of
// the selected place for editing. Apply stores the fields under the
// selected row's name (creating a saved location for a place that had
// none), Revert shows the stored address again, Map opens the address in
// the web map service. The selection follows only LocationList_MouseDown,
// through which the list routes clicks and keyboard moves alike, so the
// fields always belong to the selected row.
#include <memory>

#include "platform/GroupBox.h"
#include "platform/Listbox.h"
#include "platform/PushButton.h"
#include "platform/StaticText.h"
#include "platform/TextField.h"
#include "platform/Window.h"

class TarvoDocument;
class TRVLocation;

class LocationWindow : public platform::Window {
public:
    LocationWindow() = default;
    ~LocationWindow() override;

    // Keeps the document and appends one row per place name it lists.
    virtual void setup(const std::shared_ptr<TarvoDocument>& document);
    // Shows the location's address (empty fields for nil) and disables
    // Apply and Revert.
    virtual void ShowInformation(const std::shared_ptr<TRVLocation>& location);
    virtual void UpdateButtons();

    virtual void EditAddrField_TextChange();
    virtual void EditAddr2Field_TextChange();
    virtual void EditCityField_TextChange();
    virtual void EditStateField_TextChange();
    virtual void EditZipField_TextChange();
    virtual void ApplyBtn_Action();
    virtual void RevertBtn_Action();
    virtual bool LocationList_MouseDown(int x, int y);
    virtual void CloseBtn_Action();
    virtual void MapBtn_Action();
    virtual void AddMenuHandlers(platform::Window& window);
    virtual bool FileClose_Action();

    std::shared_ptr<platform::GroupBox> InfoPanel;
    std::shared_ptr<platform::StaticText> StaticText1, StaticText2, StaticText3, StaticText4, StaticText5;
    std::shared_ptr<platform::TextField> EditAddrField, EditAddr2Field, EditCityField, EditStateField, EditZipField;
    std::shared_ptr<platform::PushButton> ApplyBtn, RevertBtn;
    std::shared_ptr<platform::Listbox> LocationList;
    std::shared_ptr<platform::PushButton> CloseBtn, MapBtn;

protected:
    void Layout() override;
    void CreateControls() override;
    virtual void CreateControls0();

private:
    std::string selectedName() const;

    std::shared_ptr<TarvoDocument> mDocument;
};
