/*
 * Splits a picture stored as an image above its mask into one picture whose pixels are the top
 * half and whose mask is the bottom half, at the source's scale.
 */
#include "zn/ZNGraphics.h"

#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Text.h"

namespace ZNGraphics {

std::shared_ptr<platform::Picture> PictureAndMask(const std::shared_ptr<platform::Picture>& source) {
    if (!source) throw platform::NilObjectException();
    const int w = source->Width();
    const int half = platform::ToInt32(source->Height() / 2.0);
    // A double-size source gives a double-size result, so nothing is lost.
    auto result = platform::Picture::NewPicture(w, half, 32, source->Scale());
    if (!result) throw platform::NilObjectException();
    auto g = result->Graphics();
    if (!g) throw platform::NilObjectException();
    g->DrawPicture(source, 0, 0, w, half, 0, 0, w, half);
    auto mask = result->Mask(true);
    if (!mask || !mask->Graphics()) throw platform::NilObjectException();
    // Source rows from half onward land at mask row 0; for a height of 65, half is 32 and row 64
    // is skipped.
    mask->Graphics()->DrawPicture(source, 0, 0, w, half, 0, half, w, half);
    return result;
}

}  // namespace ZNGraphics
