// Date and time values: parsing, formatting, arithmetic and the DATETIME quirks.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "tsql/value.h"

namespace tsql {

// A point in time as days since 1900-01-01 (negative before) and 100 ns ticks within the day.
struct DateTimeValue {
    static constexpr std::int64_t kTicksPerSecond = 10'000'000;
    static constexpr std::int64_t kTicksPerDay = 86'400 * kTicksPerSecond;

    std::int64_t days = 0;
    std::int64_t ticks = 0;  // 0 .. kTicksPerDay-1

    bool operator==(const DateTimeValue&) const = default;
    auto operator<=>(const DateTimeValue&) const = default;
};

struct CivilDate {
    int year = 1900;
    int month = 1;
    int day = 1;
};

std::int64_t daysFromCivil(int year, int month, int day);  // days since 1900-01-01
CivilDate civilFromDays(std::int64_t days);
bool isValidDate(int year, int month, int day);

// Builds a value from parts; nothing when a part is out of range.
std::optional<DateTimeValue> dateTimeFromParts(int year, int month, int day, int hour = 0, int minute = 0,
                                               int second = 0, std::int64_t ticksInSecond = 0);

// The order of day, month and year in a date literal (SET DATEFORMAT). The session running a
// batch sets it for its thread; the default is mdy (us_english).
enum class DateOrder { mdy, dmy, ymd, ydm, myd, dym };
std::optional<DateOrder> dateOrderFromName(std::string_view name);
void setCurrentDateOrder(DateOrder order);
DateOrder currentDateOrder();

// Parses a literal as SQL Server accepts it for date/time types: '20211231', '2021-12-31',
// '2021-12-31 08:00', '2021-12-31T08:00:00.123', '31.12.2021', '12/31/2021', 'Dec 31 2021 8:00AM',
// '08:00:00', ... Surrounding blanks are allowed. Nothing when the text is no date/time.
std::optional<DateTimeValue> parseDateTime(std::string_view text);

// parseDateTime for a conversion to `target`, rounded to that type and range checked. Throws
// SqlError 241 "Conversion failed when converting date and/or time from character string.",
// 242 for a DATETIME/SMALLDATETIME out of its range or a well-formed date that does not exist
// ('2021-13-01', '2021-02-29').
DateTimeValue parseDateTimeFor(std::string_view text, TypeId target);

// Rounding to what a type keeps: DATETIME to 1/300 s (.000/.003/.007), SMALLDATETIME to the
// minute, DATETIME2/TIME to `digits` fraction digits, DATE to the day.
DateTimeValue roundForType(DateTimeValue v, TypeId type, int digits = 7);

// Ticks of a number of DATETIME's 1/300 s units, on the whole milliseconds DATETIME shows (2 units
// = .007 s), so that the shown value, DATEPART and DATEDIFF in milliseconds agree.
std::int64_t ticksOfDateTimeUnits(std::int64_t units);

// Whether the value lies in the range of the type (DATETIME from 1753-01-01, SMALLDATETIME
// 1900-01-01 .. 2079-06-06, DATE/DATETIME2 0001-01-01 .. 9999-12-31).
bool inRangeFor(const DateTimeValue& v, TypeId type);

// The storage form of a type (see value.h): DATETIME "2021-12-31 08:00:00.000", DATE
// "2021-12-31", DATETIME2 7 fraction digits, TIME "08:00:00.0000000".
std::string formatStorage(const DateTimeValue& v, TypeId type);

// Reads a storage form back (also accepts any literal parseDateTime accepts). Throws
// std::invalid_argument when the text is no date/time.
DateTimeValue fromStorage(std::string_view text);

// The date/time of a Value of a date/time type (text storage) or nothing for NULL.
std::optional<DateTimeValue> dateTimeOf(const Value& v);

// A Value of a date/time type from a point in time (rounded for the type).
Value makeDateTimeValue(DateTimeValue v, TypeInfo type);

// CONVERT(varchar, v, style) for a date/time value of `type`: styles 0/100, 1/101, 2/102, 3/103,
// 4/104, 5/105, 6/106, 7/107, 8/108, 9/109, 10/110, 11/111, 12/112, 13/113, 14/114, 20/120,
// 21/121, 23, 126, 127. Throws SqlError 281 for another style.
std::string formatStyle(const DateTimeValue& v, TypeId type, int style, int digits = 7);

// Parses text with an explicit CONVERT style (103: dd/mm/yyyy, 104: dd.mm.yyyy, 101: mm/dd/yyyy,
// 112: yyyymmdd, ...); styles without a fixed order fall back to parseDateTime.
std::optional<DateTimeValue> parseDateTimeStyle(std::string_view text, int style);

// DATETIME <-> FLOAT: days since 1900-01-01 with the time as a fraction of a day.
double toFloatDays(const DateTimeValue& v);
DateTimeValue fromFloatDays(double days);
// DATETIME -> INT rounds to the nearest day (noon and later count as the next day).
std::int64_t toIntDays(const DateTimeValue& v);

// A wall-clock time point (the session clock already gives local time) as a value.
DateTimeValue fromClock(std::chrono::system_clock::time_point t);

enum class DatePart {
    Year,
    Quarter,
    Month,
    DayOfYear,
    Day,
    Week,
    Weekday,
    Hour,
    Minute,
    Second,
    Millisecond,
    Microsecond,
    Nanosecond,
    IsoWeek,
    TzOffset,
};

// year/yy/yyyy, quarter/qq/q, month/mm/m, dayofyear/dy/y, day/dd/d, week/wk/ww, weekday/dw/w,
// hour/hh, minute/mi/n, second/ss/s, millisecond/ms, microsecond/mcs, nanosecond/ns,
// iso_week/isowk/isoww, tzoffset/tz (case-insensitive). Nothing for an unknown name.
std::optional<DatePart> datePartFromName(std::string_view name);
// Throws SqlError 155 "'x' is not a recognized datepart option." for an unknown name.
DatePart datePartOrThrow(std::string_view name, std::string_view function);

// DATEADD: months and years keep the day clamped to the month's end. Throws SqlError 517
// "Adding a value to a 'datetime' column caused an overflow." when leaving the type's range.
DateTimeValue dateAdd(DatePart part, std::int64_t number, const DateTimeValue& v, TypeId type);

// DATEDIFF: the number of `part` boundaries crossed from a to b (week boundaries are Sundays).
// Throws SqlError 535 when the result does not fit an int.
std::int64_t dateDiff(DatePart part, const DateTimeValue& a, const DateTimeValue& b);

// DATEPART with SET DATEFIRST 7 (Sunday = 1) as for us_english.
std::int64_t datePart(DatePart part, const DateTimeValue& v);

// DATENAME in English ("December", "Friday"), digits for the numeric parts.
std::string dateName(DatePart part, const DateTimeValue& v);

// ---- DATETIMEOFFSET ------------------------------------------------------------------------------

// A local date and time with its offset from UTC: local = UTC + offset.
struct DateTimeOffsetValue {
    static constexpr int kMaxOffsetMinutes = 14 * 60;

    DateTimeValue local;
    int offsetMinutes = 0;  // -840 .. +840

    DateTimeValue utc() const;
    static DateTimeOffsetValue fromUtc(const DateTimeValue& utc, int offsetMinutes);
};

// "+01:00", "-05:30", "+00:00".
std::string offsetText(int minutes);

// A time zone offset as SWITCHOFFSET and TODATETIMEOFFSET take it: "[+|-]hh:mm" (blanks around
// allowed). Nothing when the text is malformed or beyond -14:00 .. +14:00.
std::optional<int> parseOffsetText(std::string_view text);

// A literal with a trailing offset ("2021-12-31 08:00 +01:00", "...T08:00:00-05:00", "...Z") cut
// into its date/time text and the offset; no offset: the text as it is.
struct OffsetSplit {
    std::string_view dateTime;
    std::optional<int> offsetMinutes;
    bool malformedOffset = false;  // an offset was written but is not valid (e.g. "+15:00")
};
OffsetSplit splitOffset(std::string_view text);

// Whether both the local time and the UTC instant lie in 0001-01-01 .. 9999-12-31.
bool inOffsetRange(const DateTimeOffsetValue& v);

// A literal converted to DATETIMEOFFSET(digits) (style > 0: read with that CONVERT style). An
// offset is optional (+00:00); a date with an offset but no time is refused as SQL Server does.
// Throws SqlError 241 for a text that is no date/time or a local time or UTC instant out of range.
DateTimeOffsetValue parseDateTimeOffsetFor(std::string_view text, int digits, int style = -1);

// The storage form (see value.h): the UTC instant, 7 fraction digits, then the offset,
// "2021-12-31 07:00:00.0000000 +01:00" for 08:00 at +01:00, so that text order is instant order.
std::string formatOffsetStorage(const DateTimeOffsetValue& v);
// Reads the storage form; nothing for another text.
std::optional<DateTimeOffsetValue> offsetFromStorage(std::string_view text);

// The local time and offset of a DATETIMEOFFSET value; another date/time value with offset +00:00;
// nothing for NULL.
std::optional<DateTimeOffsetValue> dateTimeOffsetOf(const Value& v);

// A DATETIMEOFFSET Value rounded to the type's fraction digits (the caller checks the range).
Value makeDateTimeOffsetValue(DateTimeOffsetValue v, TypeInfo type);

// The time zones AT TIME ZONE and sys.time_zone_info know, by their Windows names: UTC and the
// zones of the European Union's summer time (one hour more from 01:00 UTC on the last Sunday of
// March to 01:00 UTC on the last Sunday of October, the rule applied to every year).
struct TimeZoneRule {
    std::string_view name;
    int standardMinutes;
    bool europeanSummer;
};
std::span<const TimeZoneRule> timeZones();
const TimeZoneRule* findTimeZone(std::string_view name);  // case-insensitive; nullptr when unknown
bool isSummerTime(const TimeZoneRule& z, const DateTimeValue& utc);
int timeZoneOffsetAt(const TimeZoneRule& z, const DateTimeValue& utc);  // minutes
// A local time of the zone with its offset: a time in the hour the clock skips moves ahead to
// summer time, a time in the hour it repeats keeps summer time (as SQL Server does).
DateTimeOffsetValue localInTimeZone(const DateTimeValue& local, const TimeZoneRule& z);

// CONVERT(varchar, v, style) of a DATETIMEOFFSET: the style of the local time, the offset after
// the styles that show a time of day with the date (0, 9, 13, 20, 21, 25, 100, 109, 113, 120, 121),
// "+01:00" glued on for 126, the UTC instant with "Z" for 127.
std::string formatOffsetStyle(const DateTimeOffsetValue& v, int style, int digits);

}  // namespace tsql
