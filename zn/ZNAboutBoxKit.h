#pragma once
// The about-box kit: keeps at most one about window open.
#include <memory>
#include <string>

#include "platform/Picture.h"

class AboutWindow;

namespace ZNAboutBoxKit {

// The one about window while it is open, else nil.
extern std::shared_ptr<AboutWindow> ZNAboutBoxWindow;

// Brings the open about window to the front, or builds, sets up and shows a
// new one. A nil picture leaves the icon area empty.
void ZNAboutShowStandardAbout(const std::shared_ptr<platform::Picture>& picture,
                              const std::string& name, const std::string& copyright);

// Called by the about window as it closes: the next request builds anew.
void ZNAboutWindowDidClose();

}  // namespace ZNAboutBoxKit
