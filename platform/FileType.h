#pragma once
// A document type the application declares to the desktop: its display
// name, file name extensions and the classic four-character type and
// creator codes. Registration with the desktop is done by the installed
// application's desktop entry, not at run time.
#include <string>

namespace platform {

class FileType {
public:
    std::string Name;
    std::string Extensions;  // ".tarvo"; several separated by ";"
    std::string MacType;
    std::string MacCreator;
};

}  // namespace platform
