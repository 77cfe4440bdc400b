#include "platform/URL.h"

#include <QDesktopServices>
#include <QString>
#include <QUrl>

#include "platform/QtRuntime.h"
#include "platform/TestSeams.h"

namespace platform {

namespace {
std::vector<std::string>& shown() {
    static std::vector<std::string> urls;
    return urls;
}
const bool gRegistered = (TestSeams::RegisterReset([] { shown().clear(); }), true);
}  // namespace

void ShowURL(const std::string& url) {
    if (TestSeams::TestMode()) {
        shown().push_back(url);
        return;
    }
    EnsureQtApplication();
    QDesktopServices::openUrl(QUrl(QString::fromStdString(url)));
}

const std::vector<std::string>& ShownURLs() { return shown(); }
void ClearShownURLs() { shown().clear(); }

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
