#pragma once
// A view's event handlers by four-character event code. Firing a code
// (triggerHandler) resolves the handler's target relative to the firing
// view, builds the params (the caller's first, then the handler's data
// items for keys still free) and sends the message.
#include <cstdint>
#include <memory>

#include "korvel/core/KV2EventHandler.h"
#include "platform/Dictionary.h"
#include "platform/Object.h"

class KV2Object;

class KV2EventHandlerTable : public platform::Object {
public:
    KV2EventHandlerTable();

    // The handler stored under the code before is Released, unless it is
    // this same handler (which is then kept as it is).
    virtual void addHandler(int32_t code, const std::shared_ptr<KV2EventHandler>& handler);
    virtual void removeAllHandlers();
    // Removes the first code (in key order) that holds this very handler.
    virtual void removeHandler(const std::shared_ptr<KV2EventHandler>& handler);
    virtual void removeHandler(int32_t code);
    virtual std::shared_ptr<KV2EventHandler> findHandler(int32_t code) const;
    // True when a message was sent (not whether anybody handled it).
    virtual bool triggerHandler(int32_t code, const std::shared_ptr<KV2Object>& origin,
                                const std::shared_ptr<platform::Dictionary>& params);
    // Empties the table; it stays usable.
    virtual void Release();

protected:
    std::shared_ptr<platform::Dictionary> mTable;
};
