/*
 * Implements the theme's cached part lookup and the defaults of its events. getPartInfo keeps one
 * dictionary per part inside mCacheObjectTable, keyed by selector. It checks that cache first,
 * then asks the ProvidePartInfo event, then the built-in "text" answers, and stores whatever
 * answer it finds. DrawPart passes straight to the PerformDrawPart event. FlushCache and
 * Constructor both replace the table with an empty one, so later lookups ask the events again.
 */
#include "korvel/views/KV2Theme.h"

#include "korvel/core/KV2FourCC.h"
#include "platform/Exceptions.h"

using platform::Dictionary;
using platform::Variant;

KV2Theme::KV2Theme() : mCacheObjectTable(std::make_shared<Dictionary>()) {}

bool KV2Theme::DrawPart_OLD(const std::string&, const std::shared_ptr<KV2Graphics>&, const KV2ThemeParams&) {
    return false;
}

bool KV2Theme::getPartInfo_OLD(const std::string&, const KV2ThemeParams&, Variant&) {
    return false;
}

// A negative index, or one at or past the size, answers an empty Variant instead of raising. For
// params of size 2, both index 2 and index -1 give nil.
Variant KV2Theme::getParam(const KV2ThemeParams& params, int32_t index) const {
    if (!params) throw platform::NilObjectException();
    if (index < 0 || static_cast<std::size_t>(index) >= params->size()) return Variant();
    return (*params)[static_cast<std::size_t>(index)];
}

void KV2Theme::FlushCache() {
    mCacheObjectTable = std::make_shared<Dictionary>();
}

void KV2Theme::Constructor() {
    mCacheObjectTable = std::make_shared<Dictionary>();
}

namespace {

// Only part "text" with one of these four selectors answers. The value is written only when true
// is returned, so a miss leaves the caller's Variant as it was.
bool builtInTextInfo(const std::string& part, int32_t selector, Variant& value) {
    if (part != "text") return false;
    if (selector == KV2Codes::rgfn) value = "System";
    else if (selector == KV2Codes::rgfz) value = 0;
    else if (selector == KV2Codes::smfn) value = "SmallSystem";
    else if (selector == KV2Codes::smfz) value = 0;
    else return false;
    return true;
}

}  // namespace

bool KV2Theme::getPartInfo(const std::string& part, int32_t selector, Variant& value) {
    // Lookup with an empty default gives a nil dictionary for a part that was never cached, which
    // is why partCache is tested for nil before HasKey.
    auto partCache = mCacheObjectTable->Lookup(part, Variant()).ObjectValue<Dictionary>();
    if (partCache && partCache->HasKey(selector)) {
        value = partCache->Value(selector);
        return true;
    }
    Variant answer;
    bool found = Event_ProvidePartInfo(part, selector, answer);
    if (!found) found = builtInTextInfo(part, selector, answer);
    if (!found) return false;
    // The part's dictionary is made on its first answer. Misses are never cached, so a part or
    // selector with no answer asks both sources again on every call.
    if (!partCache) {
        partCache = std::make_shared<Dictionary>();
        mCacheObjectTable->Value(part, partCache);
    }
    partCache->Value(selector, answer);
    value = answer;
    return true;
}

bool KV2Theme::DrawPart(const std::shared_ptr<KV2Graphics>& graphics, const std::string& part,
                        int32_t selector, const KV2ThemeParams& params) {
    return Event_PerformDrawPart(graphics, part, selector, params);
}

bool KV2Theme::Event_PerformDrawPart(const std::shared_ptr<KV2Graphics>&, const std::string&, int32_t,
                                     const KV2ThemeParams&) {
    return false;
}

bool KV2Theme::Event_ProvidePartInfo(const std::string&, int32_t, Variant&) {
    return false;
}
