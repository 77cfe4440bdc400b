#pragma once
// Pictures stored as an image above its mask, split into a picture that
// carries the lower half as its mask.
#include <memory>

#include "platform/Picture.h"

namespace ZNGraphics {

// A new picture of half the source's height (the height halved and
// truncated; an odd last row belongs to neither half) whose pixels are the
// top half and whose mask is the bottom half. Raises NilObjectException for a
// nil source or when no picture of that size can be made.
std::shared_ptr<platform::Picture> PictureAndMask(const std::shared_ptr<platform::Picture>& source);

}  // namespace ZNGraphics
