#pragma once
// Private to platform/: a menu item's shortcut notation in Qt's terms.
#include <QKeySequence>

#include <string>

namespace platform {

// "Cmd+Shift+Z" -> Ctrl+Shift+Z; "Option" is Alt. Empty: no shortcut.
QKeySequence ParseMenuShortcut(const std::string& text);

}  // namespace platform
