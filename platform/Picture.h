#pragma once
// An image in memory with an optional mask (same size; 0 black = shown,
// 255 white = hidden) and its own drawing context.
#include <cstdint>
#include <memory>
#include <string>

namespace platform {

class Graphics;
class RGBSurface;

class Picture : public std::enable_shared_from_this<Picture> {
public:
    struct Impl;
    explicit Picture(std::unique_ptr<Impl> impl);
    ~Picture();
    Picture(const Picture&) = delete;
    Picture& operator=(const Picture&) = delete;

    // A new white picture; nullptr when the size or depth cannot be made.
    // Depth 32 pictures are RGB; the mask is separate.
    static std::shared_ptr<Picture> NewPicture(int width, int height, int depth);
    // Reads an image file (PNG); nullptr when it is missing or unreadable.
    static std::shared_ptr<Picture> Open(const std::string& path);

    int Width() const;
    int Height() const;
    int Depth() const;

    // The drawing context; the same object on every call.
    std::shared_ptr<platform::Graphics> Graphics();
    // The mask, created (all black: fully shown) on request.
    std::shared_ptr<Picture> Mask(bool create = true);
    bool HasMask() const;
    // Per-pixel access; the same object on every call.
    std::shared_ptr<platform::RGBSurface> RGBSurface();

    // 1: pure white pixels are not drawn (when the picture has no mask).
    int Transparent() const;
    void Transparent(int value);

    // Writes the picture (with its mask as alpha) as PNG.
    bool SavePNG(const std::string& path);

    Impl& impl() { return *mImpl; }

private:
    std::unique_ptr<Impl> mImpl;
};

}  // namespace platform
