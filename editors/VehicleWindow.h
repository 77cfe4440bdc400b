#pragma once
// The vehicle sheet: a vehicle's name, make and model. DoEditVehicle fills
// the fields from the vehicle, shows the sheet within the parent and, on
// OK, writes the three texts into that very vehicle; the caller stores it.
#include <memory>

#include "platform/PushButton.h"
#include "platform/StaticText.h"
#include "platform/TextField.h"
#include "platform/Window.h"

class TRVVehicle;

class VehicleWindow : public platform::Window {
public:
    VehicleWindow() = default;
    ~VehicleWindow() override;

    // True when the user pressed OK (the vehicle holds the typed texts),
    // false on Cancel (the vehicle is untouched). A nil vehicle raises
    // NilObjectException before the sheet is shown.
    virtual bool DoEditVehicle(const std::shared_ptr<TRVVehicle>& vehicle, platform::Window* parent);

    virtual void DefaultBtn_Action();
    virtual void CancelBtn_Action();

    std::shared_ptr<platform::StaticText> StaticText1, StaticText2, StaticText3;
    std::shared_ptr<platform::TextField> EditVehicleName, EditVehicleMake, EditVehicleModel;
    std::shared_ptr<platform::PushButton> DefaultBtn, CancelBtn;

protected:
    void Layout() override;
    void CreateControls() override;
    virtual void CreateControls0();

private:
    bool mResult = false;
    std::shared_ptr<TRVVehicle> mVehicleRef;
};
