#pragma once
// A rectangle with an identifying tag (the button views' hot spots use the
// texts "picture", "label", "track", "decrement", "increment", "thumb").
// Operations that build a new rectangle give a plain KV2Rect without the
// tag; equal() ignores it.
#include "korvel/core/KV2Rect.h"
#include "platform/Variant.h"

class KV2TagRect : public KV2Rect {
public:
    using KV2Rect::KV2Rect;
    platform::Variant Tag;
};
