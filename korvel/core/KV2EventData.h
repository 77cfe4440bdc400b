#pragma once
// Extra parameters of an event handler's message: a literal value
// (KV2EventDataValue) or a property read from another object when the
// handler fires (KV2EventDataSpecifier). Each fills the params key
// messageDataKey.
#include <cstdint>
#include <string>

#include "korvel/core/KV2FourCC.h"
#include "platform/Object.h"
#include "platform/Variant.h"

class KV2EventData : public platform::Object {
public:
    platform::Variant messageDataKey;

    virtual int32_t type() const { return 0; }
    virtual void Release() {}
};

class KV2EventDataSpecifier : public KV2EventData {
public:
    int32_t targetCode = 0;       // resolved relative to the firing view
    std::string targetName;       // name or path for the target code
    platform::Variant propertyKey;

    int32_t type() const override { return KV2Codes::specifier; }
    // Clears its own fields; messageDataKey stays.
    void Release() override {
        propertyKey = platform::Variant();
        targetCode = 0;
        targetName.clear();
    }
};

class KV2EventDataValue : public KV2EventData {
public:
    platform::Variant value;

    int32_t type() const override { return KV2Codes::valu; }
};
