#pragma once
// The framework's date: a local date and time of day in whole seconds.
// Fields set out of range normalise (day 0 is the last day of the previous
// month, month 13 is January of the next year, second 60 the next minute).
// Dates are wall-clock local time; TotalSeconds counts whole seconds from
// 1904-01-01 00:00 on that clock, so it orders dates and grows with time.
// "Now" comes from the system clock unless a hook answers it
// (platform/SystemHooks.h).
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

class Date {
public:
    // The current date and time.
    Date();
    Date(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);
    Date(const Date&) = default;
    Date& operator=(const Date&) = default;

    static Date Now() { return Date(); }
    static std::shared_ptr<Date> NewNow() { return std::make_shared<Date>(); }

    int Year() const { return mYear; }
    int Month() const { return mMonth; }
    int Day() const { return mDay; }
    int Hour() const { return mHour; }
    int Minute() const { return mMinute; }
    int Second() const { return mSecond; }
    void SetYear(int year);
    void SetMonth(int month);
    void SetDay(int day);
    void SetHour(int hour);
    void SetMinute(int minute);
    void SetSecond(int second);
    // Sets every field at once and normalises the result.
    void Set(int year, int month, int day, int hour = 0, int minute = 0, int second = 0);

    // Sunday = 1 ... Saturday = 7.
    int DayOfWeek() const;
    // January 1 = 1.
    int DayOfYear() const;

    int64_t TotalSeconds() const;
    void SetTotalSeconds(int64_t seconds);

    // The locale's short date form with a four-digit year ("12/14/2026").
    std::string ShortDate() const;
    // The locale's long date form ("Monday, December 14, 2026").
    std::string LongDate() const;
    // The locale's short time form ("3:05 PM").
    std::string ShortTime() const;
    // "YYYY-MM-DD" and "YYYY-MM-DD HH:MM:SS".
    std::string SQLDate() const;
    std::string SQLDateTime() const;

    bool operator==(const Date& other) const { return TotalSeconds() == other.TotalSeconds(); }
    bool operator<(const Date& other) const { return TotalSeconds() < other.TotalSeconds(); }

private:
    void normalise(int64_t year, int64_t month, int64_t day, int64_t hour, int64_t minute, int64_t second);

    int mYear = 1904, mMonth = 1, mDay = 1, mHour = 0, mMinute = 0, mSecond = 0;
};

// Parses the user's short date form (the locale's, with a four-digit year),
// blanks around it allowed. On success sets `result` to that day at 00:00:00
// and returns true; otherwise leaves `result` alone and returns false.
bool ParseDate(const std::string& text, Date& result);

// Whether the character is written between the fields of the user's short
// date form: "-" in Swedish (2026-01-05) and Dutch (05-01-2026), "." in
// German (05.01.2026), not "-" in American English (1/5/2026). A key that
// types such a character is writing a date.
bool ShortDateUsesCharacter(const std::string& character);

// Reads a stored date: "YYYY-MM-DD HH:MM:SS" or "YYYY-MM-DD" exactly. Gives
// false for anything else. Fast: no locale, no allocation.
bool ParseSQLDateTime(std::string_view text, Date& result);

}  // namespace platform
