#include "platform/Text.h"

#include <QLocale>
#include <QString>

#include "platform/TextLocale.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string_view>

namespace platform {

namespace {

QString q(const std::string& text) { return QString::fromUtf8(text.data(), qsizetype(text.size())); }
std::string s(const QString& text) { return text.toStdString(); }

bool isUtf8Lead(unsigned char c) { return (c & 0xC0) != 0x80; }

bool isAscii(std::string_view text) {
    unsigned char any = 0;
    for (const char c : text) any |= static_cast<unsigned char>(c);
    return any < 0x80;
}

char lowerAscii(char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; }

std::string lowerAscii(std::string_view text) {
    std::string lower(text);
    for (char& c : lower) c = lowerAscii(c);
    return lower;
}

// The byte position of `lowerFind` (ASCII, in lower case, not empty) in the
// ASCII text `source` from `from` on, ignoring letter case; npos when none.
// Within ASCII, ignoring case as Qt does (case folding) is comparing lower
// cases.
size_t findAsciiIgnoringCase(std::string_view source, std::string_view lowerFind, size_t from) {
    const size_t n = lowerFind.size();
    if (source.size() < n) return std::string_view::npos;
    const char first = lowerFind[0];
    const char firstUpper = first >= 'a' && first <= 'z' ? char(first - 'a' + 'A') : first;
    for (size_t at = from; at + n <= source.size(); ++at) {
        const char c = source[at];
        if (c != first && c != firstUpper) continue;
        size_t i = 1;
        while (i < n && lowerAscii(source[at + i]) == lowerFind[i]) ++i;
        if (i == n) return at;
    }
    return std::string_view::npos;
}

// Byte offset of the character with 0-based index `index` (or size() when
// the text is shorter).
size_t byteOffsetOfChar(const std::string& text, int64_t index) {
    if (index <= 0) return 0;
    int64_t seen = -1;
    for (size_t i = 0; i < text.size(); ++i) {
        if (isUtf8Lead(static_cast<unsigned char>(text[i]))) {
            ++seen;
            if (seen == index) return i;
        }
    }
    return text.size();
}

// Character count of the UTF-16 prefix of length `units`.
int codePointsInUtf16Prefix(const QString& text, qsizetype units) {
    int count = 0;
    for (qsizetype i = 0; i < units && i < text.size(); ++i) {
        if (!text.at(i).isLowSurrogate()) ++count;
    }
    return count;
}

// UTF-16 index of the character with 0-based code point index `index`.
qsizetype utf16IndexOfCodePoint(const QString& text, int index) {
    int seen = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text.at(i).isLowSurrogate()) continue;
        if (seen == index) return i;
        ++seen;
    }
    return text.size();
}

std::string groupThousands(const std::string& digits) {
    std::string out;
    const size_t n = digits.size();
    for (size_t i = 0; i < n; ++i) {
        out += digits[i];
        const size_t left = n - i - 1;
        if (left > 0 && left % 3 == 0) out += ',';
    }
    return out;
}

// Formats a non-negative value with one pattern section.
std::string formatSection(double value, const std::string& section, bool minus) {
    const size_t first = section.find_first_of("#0.,");
    if (first == std::string::npos) return (minus ? "-" : "") + section;
    const size_t lastPlace = section.find_last_of("#0");
    size_t last = lastPlace == std::string::npos ? section.find_last_of("#0.,") : lastPlace;
    if (last < first) last = first;
    const std::string prefix = section.substr(0, first);
    const std::string middle = section.substr(first, last - first + 1);
    const std::string suffix = section.substr(last + 1);

    const size_t point = middle.find('.');
    const std::string intPart = middle.substr(0, point);
    const std::string fracPart = point == std::string::npos ? std::string() : middle.substr(point + 1);
    int minInt = 0, minFrac = 0, maxFrac = 0;
    bool grouping = false;
    for (char c : intPart) {
        if (c == '0') ++minInt;
        if (c == ',') grouping = true;
    }
    for (char c : fracPart) {
        if (c == '0') { ++minFrac; ++maxFrac; }
        if (c == '#') ++maxFrac;
    }

    // Round half away from zero at the pattern's last place, then write the
    // whole number of hundredths (etc.) and put the point back in.
    const double scaled = std::round(value * std::pow(10.0, maxFrac));
    char buffer[400];
    std::snprintf(buffer, sizeof buffer, "%.0f", scaled);
    std::string digits(buffer);
    if (digits.size() <= size_t(maxFrac)) digits.insert(0, size_t(maxFrac) + 1 - digits.size(), '0');
    std::string intDigits = digits.substr(0, digits.size() - size_t(maxFrac));
    std::string fracDigits = digits.substr(digits.size() - size_t(maxFrac));
    while (fracDigits.size() > size_t(minFrac) && fracDigits.back() == '0') fracDigits.pop_back();
    while (intDigits.size() > 1 && intDigits.front() == '0') intDigits.erase(0, 1);
    if (intDigits.size() < size_t(minInt)) intDigits.insert(0, size_t(minInt) - intDigits.size(), '0');
    if (grouping) intDigits = groupThousands(intDigits);

    const bool allZero = scaled == 0.0;
    std::string out = prefix;
    if (minus && !allZero) out += '-';
    out += intDigits;
    if (!fracDigits.empty()) out += "." + fracDigits;
    out += suffix;
    return out;
}

}  // namespace

// ---- numbers --------------------------------------------------------------

std::string Format(double value, const std::string& pattern) {
    // A negative zero (-0 - 0, a reading of "-0") is zero: no "-" sign.
    if (value == 0.0) value = 0.0;
    // "#" with a whole number (every count, reading and id the program
    // writes) is its plain decimal form: what formatSection gives, without
    // taking the pattern apart.
    if (pattern.size() == 1 && pattern[0] == '#' && std::fabs(value) < 9e15 && value == std::trunc(value)) {
        char buffer[24];
        const auto written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<int64_t>(value));
        return std::string(buffer, written.ptr);
    }
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    std::vector<std::string> sections;
    size_t from = 0;
    for (;;) {
        const size_t at = pattern.find(';', from);
        sections.push_back(pattern.substr(from, at == std::string::npos ? std::string::npos : at - from));
        if (at == std::string::npos) break;
        from = at + 1;
    }
    if (value == 0.0 && sections.size() >= 3) return formatSection(0.0, sections[2], false);
    if (value < 0.0) {
        if (sections.size() >= 2) return formatSection(-value, sections[1], false);
        return formatSection(-value, sections[0], true);
    }
    return formatSection(value, sections[0], false);
}

namespace {

// A number from_chars found beyond a double's range (digits, a point, an
// exponent): infinity when it is too large, zero when too small. The power
// of ten of its first significant digit, the exponent added, tells which;
// the exponent's sign alone does not ("0.000...1" has none).
double beyondRange(std::string_view number) {
    const size_t e = std::min(number.find_first_of("eE"), number.size());
    const std::string_view mantissa = number.substr(0, e);
    const size_t point = std::min(mantissa.find('.'), mantissa.size());
    const size_t first = mantissa.find_first_of("123456789");  // there is one: zero is in range
    long long power = first < point ? static_cast<long long>(point - first) - 1
                                    : -static_cast<long long>(first - point);
    if (e < number.size()) {
        const char* from = number.data() + e + 1;
        if (*from == '+') ++from;
        long long exponent = 0;
        // An exponent too long to read outweighs any number of digits.
        if (std::from_chars(from, number.data() + number.size(), exponent).ec != std::errc())
            exponent = *from == '-' ? LLONG_MIN : LLONG_MAX;
        // An exponent near the limits of its type outweighs any number of
        // digits too: the sum saturates in the exponent's direction rather
        // than overflowing.
        if (__builtin_add_overflow(power, exponent, &power)) power = exponent < 0 ? LLONG_MIN : LLONG_MAX;
    }
    return power >= 0 ? std::numeric_limits<double>::infinity() : 0.0;
}

}  // namespace

double Val(const std::string& text) {
    const char* p = text.data();
    const char* const end = p + text.size();
    while (p < end && (*p == ' ' || *p == '\t')) ++p;
    const bool negative = p < end && *p == '-';
    if (p < end && (*p == '+' || *p == '-')) ++p;
    // A number begins with a digit or a point: from_chars also reads
    // "inf", "nan" and a second minus sign.
    if (p == end || !((*p >= '0' && *p <= '9') || *p == '.')) return 0.0;
    double result = 0.0;
    const auto [last, error] = std::from_chars(p, end, result);
    if (error == std::errc::result_out_of_range) {
        result = beyondRange(std::string_view(p, size_t(last - p)));
    } else if (error != std::errc()) {
        return 0.0;
    }
    return negative ? -result : result;
}

bool ParseNumber(const std::string& text, double& value) {
    const QLocale locale = UserLocale();
    // The digits are read by NumberDigitValue, whatever the locale makes of
    // them, so that a reading field takes exactly the digits read here: each
    // becomes its ASCII digit, which the locale's reading takes as well as
    // its own, and the plain form below takes alone.
    QString cleaned;
    for (const uint c : q(text).toUcs4()) {
        if (QChar::category(c) == QChar::Other_Format) continue;  // direction marks
        const int digit = NumberDigitValue(c, locale);
        if (digit >= 0) {
            cleaned.append(QChar(u'0' + digit));
        } else {
            const char32_t other = c;
            cleaned.append(QString::fromUcs4(&other, 1));
        }
    }
    cleaned = cleaned.trimmed();
    if (cleaned.isEmpty()) return false;
    // Where the locale groups digits with a kind of blank (a no-break or a
    // narrow no-break space), any blank typed between the digits is taken
    // for it: no keyboard shows the difference.
    const QString group = locale.groupSeparator();
    if (group.size() == 1 && group[0].isSpace())
        for (QChar& c : cleaned)
            if (c.isSpace()) c = group[0];
    bool ok = false;
    double read = locale.toDouble(cleaned, &ok);
    // The plain form ("12500.7", "-10", Latin digits without grouping),
    // where a "." in it can only be a decimal point: not where the locale
    // groups thousands with "." (German 12.345) nor where its decimal mark
    // is "," (French 12,5), since people there write "." between thousands
    // (12.845 is twelve thousand). Read as a decimal point, such a "."
    // would cut the reading to its first digits.
    const bool pointMayGroup = locale.groupSeparator() == QLatin1String(".") ||
                               locale.decimalPoint() == QLatin1String(",");
    if (!ok && !(pointMayGroup && cleaned.contains(u'.'))) {
        QLocale plain = QLocale::c();
        plain.setNumberOptions(QLocale::RejectGroupSeparator);
        read = plain.toDouble(cleaned, &ok);
    }
    if (!ok || !std::isfinite(read)) return false;
    value = read;
    return true;
}

std::string Str(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value < 0 ? "-INF" : "INF";
    char buffer[64];
    if (value == std::trunc(value) && std::fabs(value) < 1e15) {
        std::snprintf(buffer, sizeof buffer, "%.0f", value);
        if (std::string(buffer) == "-0") return "0";
    } else {
        std::snprintf(buffer, sizeof buffer, "%.7g", value);
        // snprintf follows the C locale's decimal point; Qt may have set it
        // from the environment, so make it a point again.
        for (char* c = buffer; *c; ++c)
            if (*c == ',') *c = '.';
    }
    return buffer;
}

int32_t ToInt32(double value) {
    if (std::isnan(value)) return 0;
    const double truncated = std::trunc(value);
    if (truncated >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (truncated <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(truncated);
}

int32_t WrapNarrow32(int64_t value) {
    // Conversion of an out-of-range value to a signed type is modular since
    // C++20, so this keeps the low 32 bits.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<uint64_t>(value)));
}

int32_t WrapAdd32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b));
}

int32_t WrapSub32(int32_t a, int32_t b) {
    return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b));
}

// ---- text -----------------------------------------------------------------

std::string EndOfLine() { return "\n"; }

std::string Trim(const std::string& text) { return s(q(text).trimmed()); }

std::string LTrim(const std::string& text) {
    const QString t = q(text);
    qsizetype i = 0;
    while (i < t.size() && t.at(i).isSpace()) ++i;
    return s(t.mid(i));
}

std::string RTrim(const std::string& text) {
    const QString t = q(text);
    qsizetype n = t.size();
    while (n > 0 && t.at(n - 1).isSpace()) --n;
    return s(t.left(n));
}

std::vector<std::string> Split(const std::string& text, const std::string& delimiter) {
    std::vector<std::string> parts;
    if (text.empty()) return parts;
    if (delimiter.empty()) {
        for (size_t i = 0; i < text.size();) {
            size_t j = i + 1;
            while (j < text.size() && !isUtf8Lead(static_cast<unsigned char>(text[j]))) ++j;
            parts.push_back(text.substr(i, j - i));
            i = j;
        }
        return parts;
    }
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(delimiter, from);
        if (at == std::string::npos) {
            parts.push_back(text.substr(from));
            return parts;
        }
        parts.push_back(text.substr(from, at - from));
        from = at + delimiter.size();
    }
}

std::string Join(const std::vector<std::string>& items, const std::string& delimiter) {
    std::string out;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i) out += delimiter;
        out += items[i];
    }
    return out;
}

int StrComp(const std::string& a, const std::string& b, CompareMode mode) {
    int result;
    if (mode == CompareMode::Binary) {
        // UTF-8 byte order is code point order.
        result = a.compare(b);
    } else {
        result = QString::compare(q(a), q(b), Qt::CaseInsensitive);
    }
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

bool EqualsIgnoringCase(const std::string& a, const std::string& b) {
    if (a == b) return true;
    return QString::compare(q(a), q(b), Qt::CaseInsensitive) == 0;
}

std::string FoldCase(const std::string& text) { return s(q(text).toCaseFolded()); }

int InStr(const std::string& source, const std::string& find) { return InStr(1, source, find); }

int InStr(int start, const std::string& source, const std::string& find) {
    if (find.empty()) return 0;
    if (start < 1) start = 1;
    if (isAscii(source) && isAscii(find)) {
        // Every character is one byte, and folds to its lower case.
        if (size_t(start) > source.size()) return 0;
        const size_t at = findAsciiIgnoringCase(source, lowerAscii(find), size_t(start) - 1);
        return at == std::string_view::npos ? 0 : int(at) + 1;
    }
    const QString src = q(source);
    const qsizetype from = utf16IndexOfCodePoint(src, start - 1);
    if (from >= src.size()) return 0;
    const qsizetype at = src.indexOf(q(find), from, Qt::CaseInsensitive);
    if (at < 0) return 0;
    return codePointsInUtf16Prefix(src, at) + 1;
}

TextFinder::TextFinder(const std::string& find)
    : mFind(find), mAscii(isAscii(find)), mFind16(q(find).toStdU16String()) {
    if (mAscii) mAsciiLower = lowerAscii(find);
}

int TextFinder::InStr(std::string_view source) const {
    if (mFind.empty()) return 0;
    if (mAscii && isAscii(source)) {
        const size_t at = findAsciiIgnoringCase(source, mAsciiLower, 0);
        return at == std::string_view::npos ? 0 : int(at) + 1;
    }
    const QString src = QString::fromUtf8(source.data(), qsizetype(source.size()));
    if (src.isEmpty()) return 0;
    const qsizetype at = QStringView(src).indexOf(QStringView(mFind16), 0, Qt::CaseInsensitive);
    if (at < 0) return 0;
    return codePointsInUtf16Prefix(src, at) + 1;
}

int Len(const std::string& text) {
    int count = 0;
    for (unsigned char c : text)
        if (isUtf8Lead(c)) ++count;
    return count;
}

std::string Left(const std::string& text, int count) {
    if (count <= 0) return std::string();
    return text.substr(0, byteOffsetOfChar(text, count));
}

std::string Right(const std::string& text, int count) {
    if (count <= 0) return std::string();
    const int length = Len(text);
    if (count >= length) return text;
    return text.substr(byteOffsetOfChar(text, length - count));
}

std::string Mid(const std::string& text, int start) {
    if (start < 1) start = 1;
    return text.substr(byteOffsetOfChar(text, start - 1));
}

std::string Mid(const std::string& text, int start, int count) {
    if (start < 1) start = 1;
    if (count <= 0) return std::string();
    const size_t from = byteOffsetOfChar(text, start - 1);
    const size_t to = byteOffsetOfChar(text, int64_t(start) - 1 + count);
    return text.substr(from, to - from);
}

std::string Uppercase(const std::string& text) { return s(q(text).toUpper()); }
std::string Lowercase(const std::string& text) { return s(q(text).toLower()); }

std::string ReplaceAll(const std::string& text, const std::string& find, const std::string& replacement) {
    if (find.empty()) return text;
    std::string out;
    size_t from = 0;
    for (;;) {
        const size_t at = text.find(find, from);
        if (at == std::string::npos) break;
        out.append(text, from, at - from);
        out += replacement;
        from = at + find.size();
    }
    out.append(text, from, std::string::npos);
    return out;
}

}  // namespace platform
