#pragma once
// Korvel's lightweight view: a rectangle inside a host of views
// (KV2Surface) that draws into the host's drawing context. This
// declaration holds what the message engine relies on (the name, the host
// and the enclosing host); the view's geometry, events and message
// answering are completed with the views themselves.
#include <memory>
#include <string>

#include "korvel/core/KV2Object.h"

class KV2Surface;

class KV2View : public KV2Object {
public:
    // The name by which a host finds the view (viewNamed).
    std::string Name;

    // enclosing false: the host the view is attached to; true: the host
    // that encloses that host. Nil while detached.
    virtual std::shared_ptr<KV2Surface> parent(bool enclosing) const;

protected:
    std::shared_ptr<KV2Surface> mSurface;
};
