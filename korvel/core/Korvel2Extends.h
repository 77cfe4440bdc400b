#pragma once
// Two operations on platform::Dictionary that Korvel uses everywhere.
#include <memory>

#include "platform/Dictionary.h"
#include "platform/Variant.h"

namespace Korvel2Extends {

// The value stored for key (a stored nil is returned as nil), or the
// default when the dictionary is nil or lacks the key.
platform::Variant FindValue(const std::shared_ptr<platform::Dictionary>& dictionary,
                            const platform::Variant& key, const platform::Variant& defaultValue);
// A new dictionary with the same keys and values in the same order; the
// values are shared, not copied. Nil raises NilObjectException.
std::shared_ptr<platform::Dictionary> Copy(const std::shared_ptr<platform::Dictionary>& dictionary);

}  // namespace Korvel2Extends
