#pragma once
// Pictures stored as an image above its mask.
#include <memory>

namespace platform {
class Picture;
}

namespace KV2PictureExtras {

// A picture of the source's top half with the bottom half as its mask
// (black = shown). A nil source raises NilObjectException; a source too
// small to halve gives nil.
std::shared_ptr<platform::Picture> PictureAndMask(const std::shared_ptr<platform::Picture>& source);

}  // namespace KV2PictureExtras
