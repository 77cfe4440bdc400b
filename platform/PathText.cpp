/*
 * Gives a path's bytes as a QString only when they hold no NUL and round-trip through UTF-8
 * unchanged.
 */
#include "platform/PathText.h"

#include <QByteArray>

namespace platform {

std::optional<QString> PathAsText(const std::string& path) {
    const QByteArray bytes(path.data(), qsizetype(path.size()));
    QString text = QString::fromUtf8(bytes);
    if (bytes.contains('\0') || text.toUtf8() != bytes) return std::nullopt;
    return text;
}

}  // namespace platform
