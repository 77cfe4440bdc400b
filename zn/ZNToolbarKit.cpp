#include "zn/ZNToolbarKit.h"

namespace ZNToolbarKit {

namespace {

// The system version query ("sysv"): there is no counterpart on Linux, so
// the query always fails.
bool systemVersion(int32_t& version) {
    version = 0;
    return false;
}

bool useSmallSystemFont() {
    int32_t version = 0;
    return systemVersion(version) && version >= 0x0A00;
}

}  // namespace

std::string ZNToolbarLabelTextFont() { return useSmallSystemFont() ? "SmallSystem" : "Helvetica"; }

int32_t ZNToolbarLabelTextSize() { return useSmallSystemFont() ? 0 : 11; }

}  // namespace ZNToolbarKit
