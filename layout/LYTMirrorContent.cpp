/*
 * Forwards a mirror's sizing, drawing and style lookups to the shared box it references, while the
 * mirror keeps its own position and flow flag copied at creation. Setting a size on a mirror
 * resizes the shared box, and with it every other mirror of that box.
 */
#include "layout/LYTMirrorContent.h"

#include "platform/Exceptions.h"

std::shared_ptr<LYTMirrorContent> LYTMirrorContent::initWithContent(
    const std::shared_ptr<LYTContent>& content) {
    auto mirror = LYTObject::make<LYTMirrorContent>();
    mirror->reference = content;
    // Copies the box's style and sizes into the mirror as well, though the forwarded getters read
    // the box itself.
    mirror->inheritDefaults(content);
    mirror->Inline = content->Inline;
    mirror->position_x = content->position_x;
    mirror->position_y = content->position_y;
    return mirror;
}

LYTContent& LYTMirrorContent::ref() {
    // Every forwarded call throws when reference is nil.
    if (!reference) throw platform::NilObjectException();
    return *reference;
}

void LYTMirrorContent::SetWidth(double value) { ref().SetWidth(value); }

void LYTMirrorContent::SetHeight(double value) { ref().SetHeight(value); }

bool LYTMirrorContent::Render(const std::shared_ptr<platform::Graphics>& g, int32_t x, int32_t y,
                              const std::shared_ptr<LYTRuler>& ruler) {
    return ref().Render(g, x, y, ruler);
}

platform::Variant LYTMirrorContent::FindAttribute(const std::string& key,
                                                  const platform::Variant& defaultValue) {
    return ref().FindAttribute(key, defaultValue);
}

double LYTMirrorContent::getWidth() { return ref().getWidth(); }

double LYTMirrorContent::getHeight() { return ref().getHeight(); }

// Does nothing, so autosizing a mirror never resizes the shared box.
void LYTMirrorContent::AutoSize(double, double, const std::shared_ptr<LYTRuler>&) {}
