/*
 * Builds messages with an empty params dictionary and renders one as text: its category, its
 * selector as four characters and as a number, and its params.
 */
#include "korvel/core/KV2Message.h"

#include "korvel/core/KV2FourCC.h"
#include "platform/Exceptions.h"
#include "platform/Text.h"

KV2Message::KV2Message() : params(std::make_shared<platform::Dictionary>()) {}

namespace {

std::string textOf(const platform::Variant& value) {
    try {
        return value.StringValue();
    } catch (const platform::TypeMismatchException&) {
        // A key or value that has no string form shows as "__Unknown" instead of throwing.
        return "__Unknown";
    }
}

}  // namespace

std::string KV2Message::description() const {
    if (!params) throw platform::NilObjectException();
    std::string entries;
    bool first = true;
    for (const auto& [key, value] : *params) {
        if (!first) entries += ", ";
        first = false;
        entries += textOf(key) + ":" + textOf(value);
    }
    // Example: category "kv2view" with selector eanb gives "kv2view: 'eanb'=" followed by the
    // number and then the params in parentheses.
    return category + ": '" + KV2CodeText(selector) + "'=" + platform::Format(selector, "#") + " (" +
           entries + " )";
}
