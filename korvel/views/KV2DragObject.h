#pragma once
// What a host hands to a view's drag operations. The view passes it to its
// drag events untouched; Korvel itself never reads or changes it, so its
// operations do nothing.
#include <memory>

#include "platform/Dictionary.h"
#include "platform/Object.h"

class KV2DragObject : public platform::Object {
public:
    KV2DragObject() = default;
    virtual ~KV2DragObject() = default;

    // Nil until the owner sets it.
    std::shared_ptr<platform::Dictionary> UserData;

    // The conversion from a framework drag item: the new object takes
    // nothing from the item (the platform has no drag item class, so the
    // argument is any object).
    static std::shared_ptr<KV2DragObject> Operator_Convert(const std::shared_ptr<platform::Object>&) {
        return std::make_shared<KV2DragObject>();
    }
    virtual void ContinueDragTracking() {}
    virtual void ProcessMouseUp() {}
    virtual void performDrag() {}
};
