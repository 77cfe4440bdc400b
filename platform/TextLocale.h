#pragma once
// Private to platform/: the locale in which the user reads and writes dates
// and numbers. It is the system's unless a hook names another
// (platform/SystemHooks.h). Dates (platform/Date.cpp) and numbers
// (platform/Text.cpp, platform/TextField.cpp) are read and written in it.
#include <QLocale>

namespace platform {

QLocale UserLocale();

// The value (0 to 9) of a digit that numbers are read with: one of the
// ASCII digits, which every locale reads, or one of the user's locale's own
// ten digits (Arabic-Indic in Egypt, Devanagari in Marathi, Chakma beyond
// the first plane); -1 for any other character. The one definition of a
// digit for the numbers the user types: ParseNumber reads a digit by it,
// and a text field's mask lets in a digit by it, so a digit the field takes
// is always read as its value, and one it refuses would not be read.
int NumberDigitValue(char32_t c);
// The same in `locale`, for a reading that has taken the user's locale once
// for all its characters.
int NumberDigitValue(char32_t c, const QLocale& locale);

}  // namespace platform
