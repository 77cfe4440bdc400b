#pragma once
// The font and size of toolbar labels.
#include <cstdint>
#include <string>

namespace ZNToolbarKit {

// "SmallSystem" at size 0 on systems whose version query reports 10.0 or
// later, otherwise "Helvetica" at 11. This platform has no such query, so
// it counts as failed: "Helvetica" at 11.
std::string ZNToolbarLabelTextFont();
int32_t ZNToolbarLabelTextSize();

}  // namespace ZNToolbarKit
