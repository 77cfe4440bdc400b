#pragma once
// Points where something other than the system answers what the framework
// asks of it: the time, the user's locale, the application's folder, the
// browser and the speaker. The test build installs hooks here
// (platform/testing/, linked into the tests only) to pin them and to see
// what the program asked for. The shipped program installs none, and then
// the system answers.
//
// A hook answering true has answered through its parameter (or taken care of
// the request), and the system is not asked. Install is not called from
// inside a hook.
#include <functional>
#include <string>

class QLocale;

namespace platform {

class Date;

namespace SystemHooks {

struct Hooks {
    // Date's current date and time.
    std::function<bool(Date& now)> now;
    // Microseconds().
    std::function<bool(double& value)> microseconds;
    // The locale dates and numbers are read and written in; nil: the
    // system's. The locale lives as long as the hook's owner.
    std::function<const QLocale*()> locale;
    // SpecialFolder::ApplicationFolder's path; empty: the executable's
    // folder.
    std::function<std::string()> applicationFolder;
    // ShowURL: the address was taken care of and no browser is opened.
    std::function<bool(const std::string& url)> showURL;
    // Beep: the beep was taken care of and no sound is made.
    std::function<bool()> beep;
};

void Install(Hooks hooks);
const Hooks& Installed();

}  // namespace SystemHooks

}  // namespace platform
