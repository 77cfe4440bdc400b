/*
 * Builds and runs the modal vehicle sheet. Layout fixes the window, and CreateControls0 places the
 * three labelled fields and the OK and Cancel buttons and wires their actions. DoEditVehicle loads
 * a vehicle, shows the sheet and returns the flag that the button handlers set before closing.
 */
#include "editors/VehicleWindow.h"

#include "docstore/TRVVehicle.h"
#include "editors/EditorControls.h"
#include "platform/Exceptions.h"

VehicleWindow::~VehicleWindow() = default;

void VehicleWindow::Layout() {
    Title("Vehicle Information");
    Frame(8);
    Resizable(false);
    Size(308, 175);
    CloseButton(false);
    MinimizeButton(false);
    MaximizeButton(false);
    // The sheet stays hidden until DoEditVehicle shows it modally.
    Visible(false);  // shown by DoEditVehicle
}

void VehicleWindow::CreateControls() { CreateControls0(); }

void VehicleWindow::CreateControls0() {
    using namespace EditorControls;
    StaticText1 = Label(*this, "StaticText1", 20, 14, 56, "Name:", platform::StaticText::AlignRight);
    StaticText2 = Label(*this, "StaticText2", 20, 46, 56, "Make:", platform::StaticText::AlignRight);
    StaticText3 = Label(*this, "StaticText3", 20, 78, 56, "Model:", platform::StaticText::AlignRight);
    EditVehicleName = Place<platform::TextField>(*this, "EditVehicleName", 88, 13, 200, 22);
    EditVehicleMake = Place<platform::TextField>(*this, "EditVehicleMake", 88, 45, 200, 22);
    EditVehicleModel = Place<platform::TextField>(*this, "EditVehicleModel", 88, 77, 200, 22);
    DefaultBtn = Button(*this, "DefaultBtn", 208, 135, 80, "OK");
    DefaultBtn->Default(true);
    CancelBtn = Button(*this, "CancelBtn", 116, 135, 80, "Cancel");
    CancelBtn->Cancel(true);

    // The lambdas capture this, so the buttons call the window's own handlers for as long as the
    // window exists.
    DefaultBtn->Action = [this] { DefaultBtn_Action(); };
    CancelBtn->Action = [this] { CancelBtn_Action(); };
}

bool VehicleWindow::DoEditVehicle(const std::shared_ptr<TRVVehicle>& vehicle, platform::Window* parent) {
    if (!vehicle) throw platform::NilObjectException("The vehicle sheet was given no vehicle.");
    // The vehicle is kept so that DefaultBtn_Action writes into the same object the caller passed.
    mVehicleRef = vehicle;
    EditVehicleName->Text(vehicle->name);
    EditVehicleMake->Text(vehicle->make);
    EditVehicleModel->Text(vehicle->model);
    // The result is read after the modal sheet returns.
    ShowModalWithin(parent);
    return mResult;
}

void VehicleWindow::DefaultBtn_Action() {
    // The flag is set before the fields are copied and the sheet is closed, so DoEditVehicle sees
    // true after an OK.
    mResult = true;
    mVehicleRef->name = EditVehicleName->Text();
    mVehicleRef->make = EditVehicleMake->Text();
    mVehicleRef->model = EditVehicleModel->Text();
    Close();
}

void VehicleWindow::CancelBtn_Action() {
    mResult = false;
    Close();
}
