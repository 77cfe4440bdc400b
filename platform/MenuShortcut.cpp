/*
 * Converts a menu item's shortcut text into a Qt key sequence.
 */
#include "platform/MenuShortcut.h"

#include <QString>

namespace platform {

QKeySequence ParseMenuShortcut(const std::string& text) {
    if (text.empty()) return {};
    QString portable = QString::fromStdString(text);
    // Matching ignores case, so "cmd+Z" becomes "Ctrl+Z" before Qt parses it.
    portable.replace(QLatin1String("Cmd"), QLatin1String("Ctrl"), Qt::CaseInsensitive);
    portable.replace(QLatin1String("Option"), QLatin1String("Alt"), Qt::CaseInsensitive);
    return QKeySequence::fromString(portable, QKeySequence::PortableText);
}

}  // namespace platform
