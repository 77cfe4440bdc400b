#pragma once
// A segment of an ellipse: the interior is the pie wedge from the centre, the
// outline is the curved edge only.
#include "platform/Object2D.h"

namespace platform {

class ArcShape : public Object2D {
public:
    // The full ellipse's size.
    double Width = 0;
    double Height = 0;
    // Radians from three o'clock, clockwise on screen.
    double StartAngle = 0;
    double ArcAngle = 6.283185307179586;
};

}  // namespace platform
