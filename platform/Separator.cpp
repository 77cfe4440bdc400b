/*
 * Draws the separator as a sunken QFrame line that takes no focus, and switches it between
 * horizontal and vertical shape on each resize of its widget.
 */
#include "platform/Separator.h"

#include <QEvent>
#include <QFrame>

namespace platform {

namespace {
QFrame* frame(const Control* control) { return static_cast<QFrame*>(control->Widget()); }
}  // namespace

Separator::Separator() : Control(new QFrame) {
    frame(this)->setFrameShape(QFrame::HLine);
    frame(this)->setFrameShadow(QFrame::Sunken);
    frame(this)->setFocusPolicy(Qt::NoFocus);
}

Separator::~Separator() = default;

// A square control stays horizontal: 20 by 20 gives HLine.
bool Separator::IsVertical() const { return Height() > Width(); }

bool Separator::WidgetEvent(QObject* watched, QEvent* event) {
    if (watched == Widget() && event->type() == QEvent::Resize) {
        frame(this)->setFrameShape(IsVertical() ? QFrame::VLine : QFrame::HLine);
    }
    return false;
}

}  // namespace platform
