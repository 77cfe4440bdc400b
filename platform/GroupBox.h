#pragma once
// A group box: a framed area with an optional caption that holds other
// controls of its window. The controls stay the window's (placed and named
// there, in window coordinates); joining the box means that its enabled
// state reaches them: while the box is disabled none of them takes input,
// and enabling it again gives each back the enabled state it has of its
// own, including changes made to it meanwhile.
#include <memory>
#include <string>
#include <vector>

#include "platform/Control.h"

namespace platform {

class GroupBox : public Control {
public:
    GroupBox();
    ~GroupBox() override;

    std::string Caption() const;
    void Caption(const std::string& text);

    // Puts a control inside the box.
    void Append(const std::shared_ptr<Control>& control);
    int MemberCount() const;

    // A member's own enabled state, whatever the box's. (Enabled() of a
    // member reports false while the box is disabled.)
    bool MemberWantsEnabled(const Control& member) const;

protected:
    bool WidgetEvent(QObject* watched, QEvent* event) override;

private:
    struct Impl;
    std::unique_ptr<Impl> mImpl;
};

}  // namespace platform
