#pragma once
// One entry of a view's event-handler table: whom to address (a target code
// and name, resolved relative to the view), which message to send, and
// which extra parameters to add.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "korvel/core/KV2EventData.h"
#include "platform/Object.h"

class KV2EventHandler : public platform::Object {
public:
    int32_t targetCode = 0;
    std::string messageCategory;
    int32_t messageSelector = 0;
    std::string targetName;
    std::vector<std::shared_ptr<KV2EventData>> messageData;  // never holds nil

    // Empties the handler (its data items Released from last to first).
    virtual void Release();
};
