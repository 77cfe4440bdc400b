#pragma once
// Per-pixel access to a picture.
#include <array>
#include <cstdint>
#include <memory>

namespace platform {

class Picture;

class RGBSurface {
public:
    explicit RGBSurface(Picture& owner);
    uint32_t Pixel(int x, int y) const;   // 0xRRGGBB
    void Pixel(int x, int y, uint32_t rgb);
    // Every red, green and blue level v becomes map[v].
    void Transform(const std::array<uint8_t, 256>& map);

private:
    // The picture's pixel store, kept alive with the surface.
    std::shared_ptr<void> mImage;
};

}  // namespace platform
