#pragma once
// The trip entry sheet: adds a new trip or edits a stored one. The caller
// makes a fresh sheet per edit and calls DoEditTrip, which fills the form,
// shows it as a sheet on the parent and returns whether the user accepted;
// an accepted form has been copied into the trip. The sheet never stores
// the trip itself.
#include <functional>
#include <memory>
#include <string>

#include "platform/ComboBox.h"
#include "platform/PushButton.h"
#include "platform/Separator.h"
#include "platform/StaticText.h"
#include "platform/TextField.h"
#include "platform/Window.h"

class TRVTrip;
class TarvoDocument;

class EntryWindow : public platform::Window {
public:
    EntryWindow() = default;
    ~EntryWindow() override;

    // Fills the form from the trip (today's date for a new one), shows the
    // sheet within `parent` and blocks until it closes. True when the user
    // accepted; the trip is then updated, and untouched otherwise.
    virtual bool DoEditTrip(const std::shared_ptr<TRVTrip>& trip, const std::shared_ptr<TarvoDocument>& document,
                            platform::Window* parent);
    // When set, an accepted form (already copied into the trip) is handed to
    // it before the sheet closes; it stores the trip and answers whether it
    // did. When it did not, the sheet stays open with every field as typed,
    // so that the user can accept again once the cause is gone, or cancel.
    std::function<bool(const std::shared_ptr<TRVTrip>& trip)> StoreAccepted;
    // When set, called before the sheet shows when a list it offers (labels,
    // purposes, places) could not be read from the document, to tell the
    // user; the sheet then opens with the lists that were read.
    std::function<void()> ListsUnread;

    // Control event handlers.
    virtual bool EditDate_KeyDown(const std::string& key);
    virtual void EditStarting_LostFocus();
    virtual void EditEnding_LostFocus();
    virtual void EditTotal_LostFocus();
    virtual void EditFromField_Change();
    virtual void EditFromField_TextChanged();
    virtual void EditFromField_LostFocus();
    virtual void EditToField_Change();
    virtual void EditToField_TextChanged();
    virtual void EditToField_LostFocus();
    virtual void DefaultBtn_Action();
    virtual void CancelBtn_Action();
    virtual void PushButton1_Action();

    virtual void UpdateToLocation();
    virtual void UpdateFromLocation();

    // The six field labels form one group addressed by index: 0 "Date:",
    // 1 "Label:", 2 "Memo:", 3 "Mileage Starting:", 4 "Ending:", 5 "Total:".
    std::shared_ptr<platform::StaticText> FormStaticAt(int index) const;

    // Controls, in creation (and tab) order.
    std::shared_ptr<platform::StaticText> StaticText1, StaticText2, StaticText3;
    std::shared_ptr<platform::StaticText> ToAddressField, FromAddressField;
    std::shared_ptr<platform::Separator> Separator1, Separator2, Separator3;
    std::shared_ptr<platform::TextField> EditDate;
    std::shared_ptr<platform::ComboBox> EditPurposeField, EditLabel;
    std::shared_ptr<platform::TextField> EditStarting, EditEnding, EditTotal;
    std::shared_ptr<platform::ComboBox> EditFromField, EditToField;
    std::shared_ptr<platform::TextField> EditMemo;
    std::shared_ptr<platform::PushButton> DefaultBtn, CancelBtn, PushButton1;

protected:
    void Layout() override;
    void CreateControls() override;
    virtual void CreateControls0();

    // Completes the one empty odometer field from the other two.
    virtual void GuessMilage();

private:
    // A member of the indexed label group.
    class FormStatic : public platform::StaticText {
    public:
        explicit FormStatic(int index) : mIndex(index) {}
        int Index() const { return mIndex; }

    private:
        int mIndex;
    };

    std::shared_ptr<FormStatic> addFormStatic(int index, int left, int top, int width, const std::string& caption,
                                              int align);

    std::shared_ptr<TRVTrip> mTripObject;
    std::shared_ptr<TarvoDocument> mDocument;
    bool mResult = false;
    std::shared_ptr<FormStatic> mFormStatic[6];
};
