#pragma once
// A rectangle centred on the shape's position.
#include "platform/Object2D.h"

namespace platform {

class RectShape : public Object2D {
public:
    double Width = 0;
    double Height = 0;
};

}  // namespace platform
