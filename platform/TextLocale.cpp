#include "platform/TextLocale.h"

#include <QList>
#include <QString>

#include "platform/SystemHooks.h"

namespace platform {

QLocale UserLocale() {
    if (const auto& hook = SystemHooks::Installed().locale) {
        if (const QLocale* chosen = hook()) return *chosen;
    }
    return QLocale();
}

int NumberDigitValue(char32_t c) { return NumberDigitValue(c, UserLocale()); }

int NumberDigitValue(char32_t c, const QLocale& locale) {
    if (c >= U'0' && c <= U'9') return int(c - U'0');
    // Every script writes its ten decimal digits as one run of code points,
    // zero first (and Qt reads a locale's digits so).
    const QList<uint> zeroDigit = locale.zeroDigit().toUcs4();
    const char32_t zero = zeroDigit.isEmpty() ? U'0' : char32_t(zeroDigit.front());
    return c >= zero && c - zero <= 9 ? int(c - zero) : -1;
}

}  // namespace platform
