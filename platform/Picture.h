#pragma once
// An image in memory with an optional mask (same size; 0 black = shown,
// 255 white = hidden) and its own drawing context.
//
// A picture may be double-size for dense screens (Scale() 2): it measures
// and draws like its single-size self (Width(), Height() and coordinates are
// in picture pixels) but holds two pixels each way for every picture pixel,
// so it stays sharp where the screen has them. Per-pixel access (RGBSurface)
// reads and writes those stored pixels: Width() * Scale() by
// Height() * Scale(). Its mask has the same scale.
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
    // Scale 2 makes a double-size picture.
    static std::shared_ptr<Picture> NewPicture(int width, int height, int depth, int scale = 1);
    // Reads an image file (PNG); nullptr when it is missing or unreadable.
    static std::shared_ptr<Picture> Open(const std::string& path);
    // Reads an image file for showing on screen: where a screen is dense
    // (more than one device pixel per pixel) and the double-size file beside
    // it ("name@2x.png" for "name.png") reads, with even width and height,
    // that one as a double-size picture; otherwise the file itself.
    static std::shared_ptr<Picture> OpenForScreen(const std::string& path);

    int Width() const;
    int Height() const;
    int Depth() const;
    // Stored pixels per picture pixel, each way: 1, or 2 for double size.
    int Scale() const;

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
