/*
 * Builds a property request message, sends it to the object (or over the responder chain when the
 * object is nil) and reads the outcome from that same message after the send returns. Both
 * functions depend on receivers writing result and reply into the message they were given.
 */
#include "korvel/core/KorvelStandardProperties.h"

#include "korvel/core/KV2FourCC.h"
#include "korvel/core/KV2Message.h"
#include "korvel/core/Korvel2Engine.h"
#include "korvel/core/Korvel2Extends.h"

namespace KorvelStandardProperties {

platform::Variant KV2ObjectGetProperty(const std::shared_ptr<KV2Object>& object, const platform::Variant& key,
                                       const platform::Variant& defaultValue) {
    auto message = std::make_shared<KV2Message>();
    message->category = KV2Codes::kCategoryProperty;
    message->selector = KV2Codes::getp;
    // The requested key travels as a params key with a nil value.
    message->params->Value(key, platform::Variant());
    Korvel2Engine::KV2SendMessage(nullptr, object, message);
    // Anything but Handled, including ReturnedToSender or NoNextObject, gives the caller's
    // default.
    if (message->result != Korvel2Engine::Handled) return defaultValue;
    // A Dictionary reply is treated as a table of properties and searched by key, so a table
    // without the key also yields the default.
    if (auto table = message->reply.ObjectValue<platform::Dictionary>()) {
        return Korvel2Extends::FindValue(table, key, defaultValue);
    }
    return message->reply;
}

bool KV2ObjectHasProperty(const std::shared_ptr<KV2Object>& object, const std::vector<platform::Variant>& keys) {
    auto message = std::make_shared<KV2Message>();
    message->category = KV2Codes::kCategoryProperty;
    message->selector = KV2Codes::hasp;
    for (const auto& key : keys) message->params->Value(key, platform::Variant());
    Korvel2Engine::KV2SendMessage(nullptr, object, message);
    // Any reply that is not a Boolean, such as a number, counts as false even when the request was
    // handled.
    return message->result == Korvel2Engine::Handled &&
           message->reply.type() == platform::Variant::Type::Boolean && message->reply.BooleanValue();
}

}  // namespace KorvelStandardProperties
