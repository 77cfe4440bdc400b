#pragma once
// Eight pin flags of a view's frame. Only the two centre pins are read by
// Korvel itself (KV2Rect::expand); the others are stored for hosts.
#include <memory>

#include "platform/Object.h"

class KV2Pinning : public platform::Object {
public:
    bool Top = false;
    bool Left = false;
    bool Width = false;
    bool Right = false;
    bool Bottom = false;
    bool Height = false;
    bool Center_Horizontal = false;
    bool Center_Vertical = false;

    // Pins the four sides; the size and centre pins keep their values.
    virtual void LockAllSides();
    // True when any of the eight pins is set.
    virtual bool isLocked() const;
    virtual std::shared_ptr<KV2Pinning> copy() const;
    // A nil pinning raises NilObjectException before any pin changes.
    virtual void setPinningWithPinning(const std::shared_ptr<KV2Pinning>& other);
};
