#include "platform/URL.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/QtRuntime.h"
#include "platform/SystemHooks.h"

namespace platform {

void ShowURL(const std::string& url) {
    if (const auto& hook = SystemHooks::Installed().showURL) {
        if (hook(url)) return;
    }
    EnsureQtApplication();
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

std::string EncodeURLComponent(const std::string& text) {
    static const char hex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved) {
            out.push_back(static_cast<char>(c));
        } else {
            out.push_back('%');
            out.push_back(hex[c >> 4]);
            out.push_back(hex[c & 0x0F]);
        }
    }
    return out;
}

}  // namespace platform
