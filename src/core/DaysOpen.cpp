#include "DaysOpen.h"

#include "Errors.h"
#include "IntConv.h"
#include "StringTable.h"

#include <chrono>
#include <cstdio>
#include <ctime>

#ifdef _WIN32
#include <windows.h>
#endif

namespace kibu {

namespace {

constexpr std::int64_t MillisecondsPerDay = 86'400'000;

// Characters First..First+Length-1 (counted from 1), as far as Text reaches.
std::string_view Piece(std::string_view Text, std::size_t First, std::size_t Length)
{
    return First - 1 < Text.size() ? Text.substr(First - 1, Length) : std::string_view();
}

std::int64_t DayNumber(const LocalMoment& Moment)
{
    return EncodeDate(Moment.Year, Moment.Month, Moment.Day);
}

} // namespace

#ifdef _WIN32

LocalMoment SystemLocalNow()
{
    // The system's own time zone. The C runtime's localtime reads TZ itself,
    // and takes a name it does not know, such as an IANA one, for UTC.
    SYSTEMTIME Local{};
    GetLocalTime(&Local);
    return {Local.wYear, Local.wMonth, Local.wDay,
            ((Local.wHour * 60 + Local.wMinute) * 60 + Local.wSecond) * 1000 + Local.wMilliseconds};
}

#else

LocalMoment SystemLocalNow()
{
    using namespace std::chrono;
    const auto Now = system_clock::now();
    const std::time_t Seconds = system_clock::to_time_t(Now);
    const auto Millis = duration_cast<milliseconds>(Now.time_since_epoch()).count() % 1000;
    std::tm Local{};
    localtime_r(&Seconds, &Local);
    LocalMoment Moment;
    Moment.Year = Local.tm_year + 1900;
    Moment.Month = Local.tm_mon + 1;
    Moment.Day = Local.tm_mday;
    // A leap second (tm_sec 60) is folded into the last millisecond of the day.
    const std::int64_t Ms = ((Local.tm_hour * 60 + Local.tm_min) * 60LL + Local.tm_sec) * 1000 + (Millis < 0 ? 0 : Millis);
    Moment.MillisecondOfDay = static_cast<std::int32_t>(Ms < MillisecondsPerDay ? Ms : MillisecondsPerDay - 1);
    return Moment;
}

#endif

std::int64_t EncodeDate(std::int32_t Year, std::int32_t Month, std::int32_t Day)
{
    using namespace std::chrono;
    if (Year >= 1 && Year <= 9999 && Month >= 1 && Month <= 12 && Day >= 1 && Day <= 31) {
        const year_month_day Date{year{Year}, month{static_cast<unsigned>(Month)}, day{static_cast<unsigned>(Day)}};
        if (Date.ok())
            return sys_days{Date}.time_since_epoch().count();
    }
    throw ConvertError(std::string(strings::InvalidDateError));
}

std::string DateText(std::int64_t DayNumber)
{
    using namespace std::chrono;
    const year_month_day Date{sys_days{days{DayNumber}}};
    char Text[32];
    std::snprintf(Text, sizeof Text, "%04d-%02u-%02u", static_cast<int>(Date.year()),
                  static_cast<unsigned>(Date.month()), static_cast<unsigned>(Date.day()));
    return Text;
}

std::int64_t OpeningDayNumber(std::string_view OpenDateText, const LocalClock& Now)
{
    if (OpenDateText == TodayDateText)
        return DayNumber(Now());
    const std::int32_t Day = StrToInt(Piece(OpenDateText, 9, 2));
    const std::int32_t Month = StrToInt(Piece(OpenDateText, 6, 2));
    const std::int32_t Year = StrToInt(Piece(OpenDateText, 1, 4));
    return EncodeDate(Year, Month, Day);
}

std::int32_t ComputeDaysOpen(std::string_view OpenDateText, const LocalClock& Now)
{
    const std::int64_t OpeningDay = OpeningDayNumber(OpenDateText, Now);
    // A second reading, after the first: midnight may pass in between.
    const LocalMoment Current = Now();
    std::int64_t Difference = (DayNumber(Current) - OpeningDay) * MillisecondsPerDay + Current.MillisecondOfDay;
    if (Difference < 0)
        Difference = -Difference;
    const std::int64_t Days = Difference / MillisecondsPerDay;
    return static_cast<std::int32_t>(Days < MaxDaysOpen ? Days : MaxDaysOpen);
}

} // namespace kibu
