/*
 * Implements the layout root's sizing, placeholder outline and style lookups. Sizes are bounded on
 * read, with getWidth and getHeight clamping the nominal value between minimum and maximum, while
 * SetWidth and SetHeight pin all three together. Style lives in a dictionary that Constructor
 * creates and that every lookup and copy needs.
 */
#include "layout/LYTObject.h"

#include <algorithm>

#include "layout/LYTRuler.h"
#include "platform/Exceptions.h"
#include "platform/Graphics.h"
#include "platform/Text.h"

void LYTObject::SetWidth(double value) {
    // Setting all three bounds makes the clamped getter return exactly the value given.
    MaxWidth = value;
    MinWidth = value;
    Width = value;
}

void LYTObject::SetHeight(double value) {
    MaxHeight = value;
    MinHeight = value;
    Height = value;
}

bool LYTObject::Render(const std::shared_ptr<platform::Graphics>& g, int32_t x, int32_t y,
                       const std::shared_ptr<LYTRuler>& ruler) {
    // The nominal fields, not the bounded sizes, decide whether there is
    // anything to outline.
    if (Width == 0.0 || Height == 0.0) return true;
    if (!g || !ruler) throw platform::NilObjectException();
    g->ForeColor(0x123456);
    g->DrawRect(x, y, platform::ToInt32(ruler->inchesToPixels(Width, 1)),
                platform::ToInt32(ruler->inchesToPixels(Height, 2)));
    return false;
}

void LYTObject::Constructor() {
    properties = std::make_shared<platform::Dictionary>();
    // This runs after the dictionary exists, so an override may read or fill properties.
    Event_Created();
}

platform::Dictionary& LYTObject::style() {
    if (!properties) throw platform::NilObjectException();
    return *properties;
}

platform::Variant LYTObject::FindAttribute(const std::string& key,
                                           const platform::Variant& defaultValue) {
    platform::Dictionary& dict = style();
    platform::Variant k(key);
    if (dict.HasKey(k)) return dict.Value(k);
    return defaultValue;
}

// Max is applied last, so MinWidth wins when bounds cross: Width 5, MaxWidth 3, MinWidth 4 gives
// 4.
double LYTObject::getWidth() { return std::max(std::min(Width, MaxWidth), MinWidth); }

double LYTObject::getHeight() { return std::max(std::min(Height, MaxHeight), MinHeight); }

void LYTObject::inheritDefaults(const std::shared_ptr<LYTObject>& other) {
    if (!other) throw platform::NilObjectException();
    platform::Dictionary& mine = style();
    platform::Dictionary& theirs = other->style();
    // Keys present in both take the other object's value; keys only the receiver has are kept.
    for (const platform::Variant& key : theirs.Keys()) mine.Value(key, theirs.Value(key));
    // MinWidth and name stay the receiver's own.
    Height = other->Height;
    MaxHeight = other->MaxHeight;
    MaxWidth = other->MaxWidth;
    MinHeight = other->MinHeight;
    Width = other->Width;
    tag = other->tag;
}
