#pragma once
// A vector shape drawn with Graphics::DrawObject. The shape's position is its
// centre: DrawObject(shape, x, y) puts the centre at (x + X, y + Y).
#include <cstdint>

namespace platform {

class Object2D {
public:
    virtual ~Object2D() = default;

    double X = 0;
    double Y = 0;
    // Opacity of the interior and of the outline, in percent (0 = none).
    double Fill = 100;
    uint32_t FillColor = 0x000000;
    double Border = 0;
    uint32_t BorderColor = 0x000000;
    double BorderWidth = 1;
    // Radians, clockwise on screen, about the centre.
    double Rotation = 0;
    double Scale = 1;
};

}  // namespace platform
