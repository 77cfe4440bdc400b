#pragma once
// The requesting side of Korvel's property protocol: reading a property of
// any KV2Object, and asking whether it has properties, by message
// (category "kv2o_property", selectors 'getp' and 'hasp'). A nil object
// makes the request a broadcast over the responder chain.
#include <memory>
#include <vector>

#include "platform/Variant.h"

class KV2Object;

namespace KorvelStandardProperties {

// The handled reply (looked up by key when it is a Dictionary, else as it
// came, nil included); the default when nobody handled the request.
platform::Variant KV2ObjectGetProperty(const std::shared_ptr<KV2Object>& object, const platform::Variant& key,
                                       const platform::Variant& defaultValue);
// True only for a handled request whose reply is the Boolean true.
bool KV2ObjectHasProperty(const std::shared_ptr<KV2Object>& object, const std::vector<platform::Variant>& keys);

}  // namespace KorvelStandardProperties
