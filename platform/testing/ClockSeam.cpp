/*
 * Keeps the test clock, locale and fixed microseconds in file-level state, and InstallInto hands
 * the three readers below to SystemHooks. Each reader answers false or nullptr while no test value
 * is set. Every setter calls TestSeams::Install before storing its value.
 */
#include "platform/testing/ClockSeam.h"

#include <QLocale>
#include <QString>

#include <atomic>

#include "platform/testing/TestSeams.h"

namespace platform {

namespace {
std::optional<Date> gTestNow;
std::optional<QLocale> gLocale;
std::atomic<bool> gFixed{false};
// SetMicroseconds stores the value before raising gFixed, so a reader that sees the flag on reads
// that value.
std::atomic<double> gFixedValue{0.0};

bool now(Date& date) {
    if (!gTestNow) return false;
    date = *gTestNow;
    return true;
}

const QLocale* locale() { return gLocale ? &*gLocale : nullptr; }

bool microseconds(double& value) {
    if (!gFixed.load()) return false;
    value = gFixedValue.load();
    return true;
}
}  // namespace

void ClockSeam::SetTestNow(std::optional<Date> now) {
    TestSeams::Install();
    gTestNow = now;
}

void ClockSeam::SetLocaleName(const std::string& name) {
    TestSeams::Install();
    if (name.empty())
        gLocale.reset();
    else
        gLocale = QLocale(QString::fromStdString(name));
}

std::vector<std::string> ClockSeam::LocaleNames() {
    std::vector<std::string> names;
    for (const QLocale& each : QLocale::matchingLocales(QLocale::AnyLanguage, QLocale::AnyScript,
                                                        QLocale::AnyTerritory)) {
        // For example "ff_Adlm_GN"; the territory part is left off when it is AnyTerritory.
        QString name = QLocale::languageToCode(each.language()) + u'_' + QLocale::scriptToCode(each.script());
        if (each.territory() != QLocale::AnyTerritory) name += u'_' + QLocale::territoryToCode(each.territory());
        names.push_back(name.toStdString());
    }
    return names;
}

void ClockSeam::Reset() {
    gTestNow.reset();
    gLocale.reset();
    // gFixedValue is kept, but it is no longer read while the flag is off.
    gFixed.store(false);
}

void ClockSeam::InstallInto(SystemHooks::Hooks& hooks) {
    hooks.now = now;
    hooks.locale = locale;
    hooks.microseconds = microseconds;
}

void SetMicroseconds(double value) {
    TestSeams::Install();
    gFixedValue.store(value);
    gFixed.store(true);
}

void ResetMicroseconds() { gFixed.store(false); }

}  // namespace platform
