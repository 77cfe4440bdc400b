#include "korvel/views/KV2View.h"

#include "korvel/views/KV2Surface.h"

std::shared_ptr<KV2Surface> KV2View::parent(bool enclosing) const {
    if (!enclosing) return mSurface;
    if (!mSurface) return nullptr;
    return mSurface->parentSurface();
}
