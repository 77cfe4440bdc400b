#include "platform/Date.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QString>
#include <QTime>

#include "platform/SystemHooks.h"
#include "platform/TextLocale.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <utility>

namespace platform {

namespace {

int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
    return q;
}

// Days from 1970-01-01 in the proleptic Gregorian calendar (H. Hinnant).
int64_t daysFromCivil(int64_t y, int64_t m, int64_t d) {
    y -= m <= 2;
    const int64_t era = floorDiv(y, 400);
    const int64_t yoe = y - era * 400;
    const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

void civilFromDays(int64_t z, int64_t& y, int64_t& m, int64_t& d) {
    z += 719468;
    const int64_t era = floorDiv(z, 146097);
    const int64_t doe = z - era * 146097;
    const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    y = yoe + era * 400;
    const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const int64_t mp = (5 * doy + 2) / 153;
    d = doy - (153 * mp + 2) / 5 + 1;
    m = mp < 10 ? mp + 3 : mp - 9;
    y += m <= 2;
}

const int64_t kEpoch1904 = daysFromCivil(1904, 1, 1);

// The locale's short date format with the year widened to four digits.
QString shortFormat() {
    QString format = UserLocale().dateFormat(QLocale::ShortFormat);
    if (!format.contains(QLatin1String("yyyy"))) format.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return format;
}

QDate toQDate(const Date& date) { return QDate(date.Year(), date.Month(), date.Day()); }

}  // namespace

Date::Date() {
    if (const auto& hook = SystemHooks::Installed().now) {
        if (hook(*this)) return;
    }
    // The C library's local time: it reads the time zone once, where Qt's
    // current local time checks the zone's file on every call (a refill
    // of a long list reads the clock often).
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) {
        const QDateTime qnow = QDateTime::currentDateTime();
        Set(qnow.date().year(), qnow.date().month(), qnow.date().day(), qnow.time().hour(),
            qnow.time().minute(), qnow.time().second());
        return;
    }
    // A leap second (60) counts as the last second of its minute.
    Set(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min,
        std::min(local.tm_sec, 59));
}

Date::Date(int year, int month, int day, int hour, int minute, int second) {
    Set(year, month, day, hour, minute, second);
}

void Date::normalise(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second) {
    const int64_t months = year * 12 + (month - 1);
    const int64_t y = floorDiv(months, 12);
    const int64_t m = months - y * 12 + 1;
    const int64_t days = daysFromCivil(y, m, 1) + (day - 1);
    const int64_t total = days * 86400 + hour * 3600 + minute * 60 + second;
    SetTotalSeconds(total - kEpoch1904 * 86400);
}

void Date::Set(int year, int month, int day, int hour, int minute, int second) {
    normalise(year, month, day, hour, minute, second);
}

void Date::SetYear(int year) { normalise(year, mMonth, mDay, mHour, mMinute, mSecond); }
void Date::SetMonth(int month) { normalise(mYear, month, mDay, mHour, mMinute, mSecond); }
void Date::SetDay(int day) { normalise(mYear, mMonth, day, mHour, mMinute, mSecond); }
void Date::SetHour(int hour) { normalise(mYear, mMonth, mDay, hour, mMinute, mSecond); }
void Date::SetMinute(int minute) { normalise(mYear, mMonth, mDay, mHour, minute, mSecond); }
void Date::SetSecond(int second) { normalise(mYear, mMonth, mDay, mHour, mMinute, second); }

int Date::DayOfWeek() const {
    // 1970-01-01 was a Thursday (5 with Sunday = 1).
    const int64_t days = daysFromCivil(mYear, mMonth, mDay);
    return int(((days % 7) + 7 + 4) % 7) + 1;
}

int Date::DayOfYear() const { return int(daysFromCivil(mYear, mMonth, mDay) - daysFromCivil(mYear, 1, 1)) + 1; }

int64_t Date::TotalSeconds() const {
    return (daysFromCivil(mYear, mMonth, mDay) - kEpoch1904) * 86400 + mHour * 3600 + mMinute * 60 + mSecond;
}

void Date::SetTotalSeconds(int64_t seconds) {
    const int64_t days = floorDiv(seconds, 86400);
    const int64_t rest = seconds - days * 86400;
    int64_t y, m, d;
    civilFromDays(days + kEpoch1904, y, m, d);
    mYear = int(y);
    mMonth = int(m);
    mDay = int(d);
    mHour = int(rest / 3600);
    mMinute = int(rest / 60 % 60);
    mSecond = int(rest % 60);
}

std::string Date::ShortDate() const { return UserLocale().toString(toQDate(*this), shortFormat()).toStdString(); }

std::string Date::LongDate() const { return UserLocale().toString(toQDate(*this), QLocale::LongFormat).toStdString(); }

std::string Date::ShortTime() const {
    return UserLocale().toString(QTime(mHour, mMinute, mSecond), QLocale::ShortFormat).toStdString();
}

std::string Date::SQLDate() const {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", mYear, mMonth, mDay);
    return buffer;
}

std::string Date::SQLDateTime() const {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02d:%02d:%02d", mYear, mMonth, mDay, mHour, mMinute,
                  mSecond);
    return buffer;
}

namespace {

// Invisible formatting characters (direction marks, isolates, joiners) that a
// locale's short form may hold and that no one types.
QString withoutFormatMarks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text)
        if (c.category() != QChar::Other_Format) out.append(c);
    return out;
}

// The character at UTF-16 position `i` and the number of units it takes
// (two for a surrogate pair): the digits of some scripts (Chakma, Adlam)
// lie beyond the Basic Multilingual Plane.
char32_t codePointAt(const QString& text, qsizetype i, qsizetype& units) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        units = 2;
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    }
    units = 1;
    return text[i].unicode();
}

// A separator as compared: no format marks, no blanks, no letter case.
QString separatorKey(const QString& text) {
    QString out;
    for (QChar c : withoutFormatMarks(text))
        if (!c.isSpace()) out.append(c);
    return out.toCaseFolded();
}

// The locale's short form seen as three numeric fields and the literal text
// around them: literals[0] field literals[1] field literals[2] field
// literals[3]. False for a form this reading does not cover (month names,
// fields written back to back).
struct NumericForm {
    char fields[3];
    QString literals[4];
};

// Appends the text quoted from the quote at `open` on to `literal` and
// answers the position after its closing quote: '' is a quote, inside
// quotes or alone.
qsizetype appendQuoted(const QString& format, qsizetype open, QString& literal) {
    qsizetype j = open + 1;
    for (; j < format.size(); ++j) {
        if (format[j] != u'\'') {
            literal.append(format[j]);
        } else if (j + 1 < format.size() && format[j + 1] == u'\'') {
            literal.append(u'\'');
            ++j;
        } else {
            break;
        }
    }
    if (j == open + 1) literal.append(u'\'');
    return j + 1;
}

// A run of `length` letters `c` that writes a field as a number: d, dd, M,
// MM, y to yyyy.
bool isNumericField(QChar c, qsizetype length) {
    if (c == u'd' || c == u'M') return length <= 2;
    return c == u'y' && length <= 4;
}

bool numericForm(const QString& format, NumericForm& form) {
    int count = 0;
    QString literal;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format[i];
        if (c == u'\'') {
            i = appendQuoted(format, i, literal);
        } else if (!c.isLetter()) {
            literal.append(c);
            ++i;
        } else {
            const qsizetype start = i;
            while (i < format.size() && format[i] == c) ++i;
            // A name, a fourth field, or a field right after the one before.
            if (!isNumericField(c, i - start) || count == 3 || (count > 0 && literal.isEmpty())) return false;
            form.literals[count] = std::exchange(literal, QString());
            form.fields[count++] = char(c.unicode());
        }
    }
    form.literals[3] = literal;
    const auto once = [&](char f) { return std::count(form.fields, form.fields + count, f) == 1; };
    return count == 3 && once('d') && once('M') && once('y');
}

// Typed text cut at its runs of digits: the text before, between and after
// three runs, and each run's value and number of digits.
struct TypedFields {
    QString separators[4];
    int values[3] = {0, 0, 0};
    int lengths[3] = {0, 0, 0};
};

// False for other than three runs of digits, or a run of more than four.
bool cutAtDigits(const QString& text, TypedFields& typed) {
    int field = 0;
    qsizetype units = 1;
    for (qsizetype i = 0; i < text.size();) {
        if (!QChar::isDigit(codePointAt(text, i, units))) {
            typed.separators[field].append(text.mid(i, units));
            i += units;
            continue;
        }
        if (field == 3) return false;
        int& value = typed.values[field];
        int& length = typed.lengths[field++];
        for (char32_t c; i < text.size() && QChar::isDigit(c = codePointAt(text, i, units)); i += units, ++length) {
            if (length == 4) return false;
            value = value * 10 + QChar::digitValue(c);
        }
    }
    return field == 3;
}

// Whether the separators typed are the form's literals, blanks, format marks
// and letter case aside; the text before the first field and after the last
// may be left out.
bool separatorsMatch(const TypedFields& typed, const NumericForm& form) {
    for (int k = 0; k < 4; ++k) {
        const QString key = separatorKey(typed.separators[k]);
        const bool optional = k == 0 || k == 3;
        if (key != separatorKey(form.literals[k]) && !(optional && key.isEmpty())) return false;
    }
    return true;
}

// Reads the short form leniently: one or two digits for the day and the
// month, exactly four for the year, the locale's separators with or without
// blanks around them, any script's decimal digits, and format marks
// ignored. The literal text before the first and after the last field may
// be left out.
bool parseNumericForm(const QString& text, const NumericForm& form, QDate& date) {
    TypedFields typed;
    if (!cutAtDigits(text, typed) || !separatorsMatch(typed, form)) return false;
    int year = 0, month = 0, day = 0;
    for (int k = 0; k < 3; ++k) {
        const char field = form.fields[k];
        const bool fits = field == 'y' ? typed.lengths[k] == 4 : typed.lengths[k] <= 2;
        if (!fits) return false;
        (field == 'y' ? year : field == 'M' ? month : day) = typed.values[k];
    }
    if (year < 1) return false;
    date = QDate(year, month, day);
    return date.isValid();
}

}  // namespace

bool ParseDate(const std::string& text, Date& result) {
    const QString trimmed = withoutFormatMarks(QString::fromUtf8(text.data(), qsizetype(text.size()))).trimmed();
    if (trimmed.isEmpty()) return false;
    QDate date;
    NumericForm form;
    if (numericForm(shortFormat(), form)) {
        if (!parseNumericForm(trimmed, form, date)) return false;
    } else {
        // A short form with names in it: the locale's own strict reading.
        // The year must be written in full: a two-digit year would put the
        // date a century early, and the year is the one run of four digits.
        int longestRun = 0, run = 0;
        for (qsizetype i = 0, units = 1; i < trimmed.size(); i += units) {
            run = QChar::isDigit(codePointAt(trimmed, i, units)) ? run + 1 : 0;
            longestRun = std::max(longestRun, run);
        }
        if (longestRun < 4) return false;
        date = UserLocale().toDate(trimmed, shortFormat());
        if (!date.isValid()) return false;
    }
    result.Set(date.year(), date.month(), date.day());
    return true;
}

bool ShortDateUsesCharacter(const std::string& character) {
    const QString wanted = QString::fromUtf8(character.data(), qsizetype(character.size()));
    if (wanted.size() != 1 || wanted[0].isLetterOrNumber() || wanted[0] == u'\'') return false;
    // Letters are fields (or quoted words), the quote marks quoting; every
    // other character of the form is written as it stands.
    return shortFormat().contains(wanted[0]);
}

namespace {
bool digits(const char* p, int count, int& value) {
    value = 0;
    for (int i = 0; i < count; ++i) {
        if (p[i] < '0' || p[i] > '9') return false;
        value = value * 10 + (p[i] - '0');
    }
    return true;
}
}  // namespace

bool ParseSQLDateTime(std::string_view text, Date& result) {
    const size_t n = text.size();
    if (n != 10 && n != 19) return false;
    const char* p = text.data();
    int y, mo, d, h = 0, mi = 0, s = 0;
    if (!digits(p, 4, y) || p[4] != '-' || !digits(p + 5, 2, mo) || p[7] != '-' || !digits(p + 8, 2, d))
        return false;
    if (n == 19) {
        if (p[10] != ' ' || !digits(p + 11, 2, h) || p[13] != ':' || !digits(p + 14, 2, mi) || p[16] != ':' ||
            !digits(p + 17, 2, s))
            return false;
    }
    if (mo < 1 || mo > 12 || d < 1 || h > 23 || mi > 59 || s > 59) return false;
    const Date parsed(y, mo, d, h, mi, s);
    if (parsed.Day() != d) return false;  // no February 30
    result = parsed;
    return true;
}

}  // namespace platform
