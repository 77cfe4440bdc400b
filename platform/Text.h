#pragma once
// The framework's text and number functions, all in one place. Text is
// std::string holding UTF-8; positions and lengths count characters (Unicode
// code points), not bytes. Comparisons made by the program ignore letter case
// with full Unicode case folding; number formatting and Val are locale-free
// (ParseNumber reads numbers as the user's locale writes them).
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// ---- numbers --------------------------------------------------------------

// Writes a number with a pattern of up to three sections separated by ";":
// positive;negative;zero. In a section "#" is an optional digit, "0" a
// required one, "." the decimal point, "," (in the integer part) turns on
// grouping by thousands; any other character is copied as written.
// With one section a negative number gets a leading "-"; with a negative
// section the section is written for the absolute value (its own "-"
// included). Zero is always written with at least one digit: Format(0, "#")
// is "0". Fractions beyond the pattern's places are rounded half away from
// zero; "#" writes no fraction.
std::string Format(double value, const std::string& pattern);

// Reads the leading number of a text: optional blanks, a sign, digits, a
// fraction and an exponent. Gives 0 when the text does not start with a
// number. Locale-free ("." is the decimal point, no grouping).
double Val(const std::string& text);

// Reads a whole text as a number the way the user writes it: the locale's
// digits, decimal separator and digit grouping ("12.345" is 12345 in German,
// "12 345" in French, "12,345" in American English), or else the plain form
// without grouping that Val reads and Format writes ("12500.7", "-10").
// Where "." may group thousands (the locale groups with it, or its decimal
// mark is ","), a "." is never a decimal point: "12.85" in German and
// "12.845" in French are refused, never read as 12.85 or 12.845.
// Blanks around it and invisible direction marks are ignored. False, with
// `value` untouched, for an empty text, anything after the number, or a
// value that is not finite.
bool ParseNumber(const std::string& text, double& value);

// A number as text: whole values (up to 1e15) without a fraction, others
// with up to seven significant digits.
std::string Str(double value);

// The one conversion from a real number to a 32-bit integer used everywhere:
// truncates toward zero, saturates at the 32-bit limits, NaN gives 0.
int32_t ToInt32(double value);

// 32-bit sums and differences that wrap around like the hardware does,
// without undefined behaviour.
int32_t WrapAdd32(int32_t a, int32_t b);
int32_t WrapSub32(int32_t a, int32_t b);
// Narrows a 64-bit value to 32 bits, keeping the low 32 bits.
int32_t WrapNarrow32(int64_t value);

// ---- text -----------------------------------------------------------------

// The platform line ending: "\n".
std::string EndOfLine();

// Remove Unicode white space from both ends / the start / the end.
std::string Trim(const std::string& text);
std::string LTrim(const std::string& text);
std::string RTrim(const std::string& text);

// Splits at every occurrence of the delimiter (compared exactly). An empty
// text gives an empty list; an empty delimiter splits into characters.
std::vector<std::string> Split(const std::string& text, const std::string& delimiter = " ");
// Joins with the delimiter between items.
std::string Join(const std::vector<std::string>& items, const std::string& delimiter = " ");

// Compares two texts: -1, 0 or 1. Mode 0 compares exactly (code point by
// code point); any other mode ignores letter case (the default).
enum class CompareMode { Binary = 0, Text = 1 };
int StrComp(const std::string& a, const std::string& b, CompareMode mode = CompareMode::Text);

// Equality that ignores letter case, with Unicode case folding per
// character ("ÄRGER" equals "ärger").
bool EqualsIgnoringCase(const std::string& a, const std::string& b);

// The text with each character case-folded: two texts are equal ignoring
// case exactly when their folded forms are equal (for hashing).
std::string FoldCase(const std::string& text);

// 1-based character position of the first occurrence of `find` in `source`
// at or after character position `start`, ignoring letter case; 0 when not
// found or when `find` is empty.
int InStr(const std::string& source, const std::string& find);
int InStr(int start, const std::string& source, const std::string& find);

// One text searched for in many, as InStr(source, find) searches: the text
// searched for is made ready once, not again for each text searched.
class TextFinder {
public:
    explicit TextFinder(const std::string& find = std::string());
    // InStr(source, find).
    int InStr(std::string_view source) const;
    const std::string& Find() const { return mFind; }

private:
    std::string mFind;
    bool mAscii = false;
    std::u16string mFind16;    // the text as the general search takes it
    std::string mAsciiLower;   // the text in lower case, when it is ASCII
};

// Character-based pieces of a text (positions are 1-based as in InStr).
int Len(const std::string& text);
std::string Left(const std::string& text, int count);
std::string Right(const std::string& text, int count);
std::string Mid(const std::string& text, int start);
std::string Mid(const std::string& text, int start, int count);

std::string Uppercase(const std::string& text);
std::string Lowercase(const std::string& text);

// Replaces every occurrence of `find` (compared exactly) with `replacement`.
std::string ReplaceAll(const std::string& text, const std::string& find,
                       const std::string& replacement);

}  // namespace platform
