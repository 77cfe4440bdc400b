#pragma once
// A Korvel message: a category text, a four-character selector, a result,
// a parameter dictionary and a reply. One message object is shared by the
// sender and every receiver, so each receiver sees what earlier ones did.
#include <cstdint>
#include <memory>
#include <string>

#include "korvel/core/KV2MessageResult.h"
#include "platform/Dictionary.h"
#include "platform/Object.h"
#include "platform/Variant.h"

class KV2Message : public platform::Object {
public:
    // params starts as a new empty dictionary.
    KV2Message();

    std::string category;
    int32_t selector = 0;
    Korvel2Engine::KV2MessageResult result = Korvel2Engine::Unhandled;
    std::shared_ptr<platform::Dictionary> params;
    platform::Variant reply;

    // One diagnostic line: category: 'cccc'=selector (key:value, ... )
    // The selector's characters are written high byte first on every
    // machine. A key or value without a text form (an object) appears as
    // "__Unknown". A nil params raises NilObjectException.
    virtual std::string description() const;
};
