/*
 * Looks up values in a platform::Dictionary and copies one shallowly. FindValue accepts a nil
 * dictionary and falls back to the default; Copy refuses nil by raising NilObjectException.
 */
#include "korvel/core/Korvel2Extends.h"

#include "platform/Exceptions.h"

namespace Korvel2Extends {

platform::Variant FindValue(const std::shared_ptr<platform::Dictionary>& dictionary,
                            const platform::Variant& key, const platform::Variant& defaultValue) {
    if (!dictionary) return defaultValue;
    return dictionary->Lookup(key, defaultValue);
}

std::shared_ptr<platform::Dictionary> Copy(const std::shared_ptr<platform::Dictionary>& dictionary) {
    if (!dictionary) throw platform::NilObjectException();
    return std::make_shared<platform::Dictionary>(*dictionary);
}

}  // namespace Korvel2Extends
