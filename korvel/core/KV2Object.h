#pragma once
// The interface of every object that receives Korvel messages. The
// receiver answers by setting the message's result and reply; only the
// engine's KV2SendMessage and KV2ForwardMessage call KV2Object_Action.
#include <memory>

#include "platform/Object.h"

class KV2Message;

class KV2Object : public virtual platform::Object {
public:
    // sender may be nil (property requests, most notifications).
    virtual void KV2Object_Action(const std::shared_ptr<KV2Object>& sender,
                                  const std::shared_ptr<KV2Message>& message) = 0;
};
