#pragma once
// How far a KV2Message got. There is no value 2.
#include <cstdint>

namespace Korvel2Engine {

enum KV2MessageResult : int32_t {
    Unhandled = 0,         // initial value; a broadcast goes on
    Handled = 1,           // stops a broadcast; property replies are read only then
    ReturnedToSender = 3,  // a forward reached the message's own sender
    NoNextObject = 4,      // a forward had nowhere to go
};

}  // namespace Korvel2Engine
