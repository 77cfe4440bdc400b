#pragma once
// A separator line: a horizontal rule across a wide control, a vertical one
// across a tall one.
#include "platform/Control.h"

namespace platform {

class Separator : public Control {
public:
    Separator();
    ~Separator() override;

    bool IsVertical() const;

protected:
    bool WidgetEvent(QObject* watched, QEvent* event) override;
};

}  // namespace platform
