/*
 * Splits a stacked picture: the source's top half is copied into a new 32-bit picture, and the
 * bottom half is drawn into that picture's mask, so both halves share the source's width and the
 * rounded half height.
 */
#include "korvel/views/KV2PictureExtras.h"

#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Picture.h"
#include "platform/Text.h"

namespace KV2PictureExtras {

std::shared_ptr<platform::Picture> PictureAndMask(const std::shared_ptr<platform::Picture>& source) {
    if (!source) throw platform::NilObjectException();
    const int width = source->Width();
    const int half = platform::ToInt32(source->Height() / 2.0);
    auto result = platform::Picture::NewPicture(width, half, 32);
    // A nil from NewPicture, as for a zero half height, is passed on unchanged.
    if (!result) return nullptr;
    result->Graphics()->DrawPicture(source, 0, 0, width, half, 0, 0, width, half);
    auto mask = result->Mask(true);
    mask->Graphics()->DrawPicture(source, 0, 0, width, half, 0, half, width, half);
    return result;
}

}  // namespace KV2PictureExtras
