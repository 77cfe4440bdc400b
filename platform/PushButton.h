#pragma once
// A push button with a caption and the Action event.
//
// Roles: the default button is pressed by Return (and the keypad's Enter)
// when no control used the key; the cancel button by Escape. Each window
// has at most one of each that matters: the last one set. Return never
// presses a button merely because it has the focus, and a window without a
// cancel button does nothing on Escape.
#include <functional>
#include <memory>
#include <string>

#include "platform/Control.h"

namespace platform {

class PushButton : public Control {
public:
    PushButton();
    ~PushButton() override;

    std::string Caption() const;
    void Caption(const std::string& text);

    bool Default() const { return mDefault; }
    void Default(bool on);
    bool Cancel() const { return mCancel; }
    void Cancel(bool on);

    // Clicks the button as a user would (raises Action when enabled).
    void Push();

    std::function<void()> Action;
    virtual void Event_Action();

protected:
    bool WidgetEvent(QObject* watched, QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
    void WatchWindow();
    bool mDefault = false;
    bool mCancel = false;
};

}  // namespace platform
