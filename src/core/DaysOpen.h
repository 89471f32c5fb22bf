#pragma once
// Calendar dates and the number of days a package has been open.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace kibu {

// A local date and time of day, as a wall clock shows it.
struct LocalMoment {
    int Year = 1;
    int Month = 1;
    int Day = 1;
    std::int32_t MillisecondOfDay = 0; // 0 .. 86'399'999
};

// Reads the local clock; passed in so that tests can choose any moment.
using LocalClock = std::function<LocalMoment()>;

// The system's local time, to the millisecond.
LocalMoment SystemLocalNow();

inline constexpr std::int32_t MaxDaysOpen = 999;
inline constexpr std::string_view TodayDateText = "0000.00.00";

// Day number on the proleptic Gregorian calendar; throws ConvertError
// "Invalid argument to date encode" for a date that does not exist in years 1 to 9999.
std::int64_t EncodeDate(std::int32_t Year, std::int32_t Month, std::int32_t Day);

// "2026-12-16" for a day number from EncodeDate, the form --at reads; years past 9999 get more digits.
std::string DateText(std::int64_t DayNumber);

// The day number of the opening date in OpenDateText, read as ComputeDaysOpen
// reads it ("0000.00.00" is the clock's date, one reading), with the same ConvertError.
std::int64_t OpeningDayNumber(std::string_view OpenDateText, const LocalClock& Now);

// Days between the opening date in OpenDateText ("YYYY.MM.DD", taken at 00:00
// local time; "0000.00.00" is today) and the clock's current moment, as an
// absolute difference truncated toward zero and limited to MaxDaysOpen.
// The pieces are converted day, month, year in that order with StrToInt, so
// the first bad one in that order is named in the ConvertError.
std::int32_t ComputeDaysOpen(std::string_view OpenDateText, const LocalClock& Now);

} // namespace kibu
