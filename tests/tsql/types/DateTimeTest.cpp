#include <gtest/gtest.h>

#include "TestSupport.h"
#include "types/DateTime.h"

namespace tsql {
namespace {

using test::errorNumber;

std::string asDateTime(std::string_view literal) {
    return formatStorage(parseDateTimeFor(literal, TypeId::DateTime), TypeId::DateTime);
}

TEST(DateTimeParse, AcceptsTheLiteralsSqlServerAccepts) {
    struct Case {
        const char* literal;
        const char* expected;
    };
    const Case cases[] = {
        {"20211231", "2021-12-31 00:00:00.000"},
        {"2021-12-31", "2021-12-31 00:00:00.000"},
        {" 2021-12-31 08:00 ", "2021-12-31 08:00:00.000"},
        {"2021-12-31T08:00:00.123", "2021-12-31 08:00:00.123"},
        {"2021-12-31 08:00:00:123", "2021-12-31 08:00:00.123"},
        {"20211231 14:30:15", "2021-12-31 14:30:15.000"},
        {"31.12.2021", "2021-12-31 00:00:00.000"},
        {"31.12.2021 8:05", "2021-12-31 08:05:00.000"},
        {"12/31/2021", "2021-12-31 00:00:00.000"},
        {"Dec 31 2021  8:00PM", "2021-12-31 20:00:00.000"},
        {"31 December 2021", "2021-12-31 00:00:00.000"},
        {"12:00AM", "1900-01-01 00:00:00.000"},
        {"08:15:30", "1900-01-01 08:15:30.000"},
        {"", "1900-01-01 00:00:00.000"},
        {"2020-02-29", "2020-02-29 00:00:00.000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(asDateTime(c.literal), c.expected) << c.literal;
    }
}

TEST(DateTimeParse, RejectsWhatIsNoDate) {
    for (const char* bad :
         {"abc", "2021-12-31 25:00", "12a", "2021-12-31 08:00:00.1234", "1.1", "2021-12-31 08:"}) {
        EXPECT_EQ(errorNumber([&] { parseDateTimeFor(bad, TypeId::DateTime); }), 241) << bad;
    }
    // a well-formed date that does not exist is out of range for DATETIME, unreadable for DATE
    std::string text;
    for (const char* missing : {"2021-02-29", "2021-13-01", "32.12.2021"}) {
        EXPECT_EQ(errorNumber([&] { parseDateTimeFor(missing, TypeId::DateTime); }, &text), 242) << missing;
        EXPECT_EQ(errorNumber([&] { parseDateTimeFor(missing, TypeId::Date); }), 241) << missing;
    }
    EXPECT_EQ(
        text,
        "The conversion of a varchar data type to a datetime data type resulted in an out-of-range value.");
    EXPECT_EQ(errorNumber([] { parseDateTimeFor("1752-12-31", TypeId::DateTime); }), 242);
    EXPECT_EQ(formatStorage(parseDateTimeFor("1752-12-31", TypeId::Date), TypeId::Date), "1752-12-31");
    EXPECT_EQ(
        formatStorage(parseDateTimeFor("2021-12-31 08:00:00.1234567", TypeId::DateTime2), TypeId::DateTime2),
        "2021-12-31 08:00:00.1234567");
    EXPECT_EQ(
        formatStorage(parseDateTimeFor("2021-12-31 08:00:00.001", TypeId::DateTime2), TypeId::DateTime2),
        "2021-12-31 08:00:00.0010000");
    EXPECT_EQ(errorNumber([] { parseDateTimeFor("08:00:00.0000000", TypeId::DateTime); }), 241);
}

TEST(DateTimeRounding, DatetimeKeepsThreeHundredthsOfASecond) {
    struct Case {
        const char* literal;
        const char* expected;
    };
    const Case cases[] = {
        {"2021-12-31 08:00:00.001", "2021-12-31 08:00:00.000"},
        {"2021-12-31 08:00:00.002", "2021-12-31 08:00:00.003"},
        {"2021-12-31 08:00:00.004", "2021-12-31 08:00:00.003"},
        {"2021-12-31 08:00:00.005", "2021-12-31 08:00:00.007"},
        {"2021-12-31 08:00:00.008", "2021-12-31 08:00:00.007"},
        {"2021-12-31 08:00:00.009", "2021-12-31 08:00:00.010"},
        {"2021-12-31 23:59:59.999", "2022-01-01 00:00:00.000"},
        {"2021-12-31 23:59:59.997", "2021-12-31 23:59:59.997"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(asDateTime(c.literal), c.expected) << c.literal;
    }
    DateTimeValue v = parseDateTimeFor("2021-12-31 08:00:29.999", TypeId::SmallDateTime);
    EXPECT_EQ(formatStorage(v, TypeId::SmallDateTime), "2021-12-31 08:01:00.000");
    v = parseDateTimeFor("2021-12-31 08:00:29.998", TypeId::SmallDateTime);
    EXPECT_EQ(formatStorage(v, TypeId::SmallDateTime), "2021-12-31 08:00:00.000");
}

TEST(DateTimeFormat, ConvertStyles) {
    DateTimeValue v = parseDateTimeFor("2021-12-31 08:05:09.123", TypeId::DateTime);
    struct Case {
        int style;
        const char* expected;
    };
    const Case cases[] = {
        {0, "Dec 31 2021  8:05AM"},
        {100, "Dec 31 2021  8:05AM"},
        {101, "12/31/2021"},
        {1, "12/31/21"},
        {103, "31/12/2021"},
        {104, "31.12.2021"},
        {4, "31.12.21"},
        {105, "31-12-2021"},
        {106, "31 Dec 2021"},
        {108, "08:05:09"},
        {109, "Dec 31 2021  8:05:09:123AM"},
        {110, "12-31-2021"},
        {111, "2021/12/31"},
        {112, "20211231"},
        {113, "31 Dec 2021 08:05:09:123"},
        {114, "08:05:09:123"},
        {120, "2021-12-31 08:05:09"},
        {121, "2021-12-31 08:05:09.123"},
        {23, "2021-12-31"},
        {126, "2021-12-31T08:05:09.123"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(formatStyle(v, TypeId::DateTime, c.style), c.expected) << c.style;
    }
    DateTimeValue whole = parseDateTimeFor("2021-12-31 20:05:09", TypeId::DateTime);
    EXPECT_EQ(formatStyle(whole, TypeId::DateTime, 126), "2021-12-31T20:05:09");
    EXPECT_EQ(formatStyle(whole, TypeId::DateTime, 0), "Dec 31 2021  8:05PM");
    EXPECT_EQ(formatStyle(whole, TypeId::Date, 104), "31.12.2021");
    EXPECT_EQ(formatStyle(whole, TypeId::Date, 121), "2021-12-31");
    EXPECT_EQ(errorNumber([&] { formatStyle(whole, TypeId::DateTime, 99); }), 281);
}

TEST(DateTimeArithmetic, DateDiffCountsBoundaries) {
    DateTimeValue a = parseDateTimeFor("2021-12-31 23:59:59", TypeId::DateTime2);
    DateTimeValue b = parseDateTimeFor("2022-01-01 00:00:01", TypeId::DateTime2);
    struct Case {
        DatePart part;
        std::int64_t expected;
    };
    const Case cases[] = {
        {DatePart::Year, 1},   {DatePart::Quarter, 1},        {DatePart::Month, 1},
        {DatePart::Day, 1},    {DatePart::Hour, 1},           {DatePart::Minute, 1},
        {DatePart::Second, 2}, {DatePart::Millisecond, 2000}, {DatePart::Week, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(dateDiff(c.part, a, b), c.expected) << static_cast<int>(c.part);
        EXPECT_EQ(dateDiff(c.part, b, a), -c.expected) << static_cast<int>(c.part);
    }
    DateTimeValue saturday = parseDateTimeFor("2021-12-25", TypeId::Date);
    DateTimeValue sunday = parseDateTimeFor("2021-12-26", TypeId::Date);
    EXPECT_EQ(dateDiff(DatePart::Week, saturday, sunday), 1);
    EXPECT_EQ(dateDiff(DatePart::Week, sunday, parseDateTimeFor("2022-01-01", TypeId::Date)), 0);
    DateTimeValue far = parseDateTimeFor("2021-01-01", TypeId::Date);
    EXPECT_EQ(errorNumber([&] { dateDiff(DatePart::Millisecond, DateTimeValue{}, far); }), 535);
}

TEST(DateTimeArithmetic, DateAddKeepsTheMonthEnd) {
    auto add = [](DatePart part, std::int64_t n, const char* from) {
        return formatStorage(dateAdd(part, n, parseDateTimeFor(from, TypeId::DateTime), TypeId::DateTime),
                             TypeId::DateTime);
    };
    EXPECT_EQ(add(DatePart::Month, 1, "2021-01-31"), "2021-02-28 00:00:00.000");
    EXPECT_EQ(add(DatePart::Month, 1, "2020-01-31"), "2020-02-29 00:00:00.000");
    EXPECT_EQ(add(DatePart::Year, -1, "2020-02-29"), "2019-02-28 00:00:00.000");
    EXPECT_EQ(add(DatePart::Quarter, 1, "2021-11-30"), "2022-02-28 00:00:00.000");
    EXPECT_EQ(add(DatePart::Day, -1, "2021-03-01"), "2021-02-28 00:00:00.000");
    EXPECT_EQ(add(DatePart::Minute, 90, "2021-12-31 23:00"), "2022-01-01 00:30:00.000");
    EXPECT_EQ(add(DatePart::Millisecond, 2, "2021-12-31 23:00"), "2021-12-31 23:00:00.003");
    EXPECT_EQ(errorNumber([&] { add(DatePart::Year, 9000, "2021-12-31"); }), 517);
    EXPECT_EQ(errorNumber([] { dateAdd(DatePart::Hour, 1, DateTimeValue{}, TypeId::Date); }), 9810);
}

TEST(DateTimeParts, DatePartWithSundayFirst) {
    DateTimeValue v = parseDateTimeFor("2021-12-31 08:05:09.123", TypeId::DateTime);
    EXPECT_EQ(datePart(DatePart::Weekday, v), 6);  // Friday
    EXPECT_EQ(datePart(DatePart::DayOfYear, v), 365);
    EXPECT_EQ(datePart(DatePart::Week, v), 53);
    EXPECT_EQ(datePart(DatePart::IsoWeek, v), 52);
    EXPECT_EQ(datePart(DatePart::IsoWeek, parseDateTimeFor("2021-01-01", TypeId::Date)), 53);
    EXPECT_EQ(datePart(DatePart::Quarter, v), 4);
    EXPECT_EQ(datePart(DatePart::Millisecond, v), 123);
    // DATETIME milliseconds agree between the shown value, DATEPART and DATEDIFF
    DateTimeValue seven = parseDateTimeFor("2021-12-31 08:00:00.007", TypeId::DateTime);
    EXPECT_EQ(datePart(DatePart::Millisecond, seven), 7);
    EXPECT_EQ(dateDiff(DatePart::Millisecond, parseDateTimeFor("2021-12-31 08:00", TypeId::DateTime), seven),
              7);
    EXPECT_EQ(fromStorage(formatStorage(seven, TypeId::DateTime)), seven);
    EXPECT_EQ(dateName(DatePart::Month, v), "December");
    EXPECT_EQ(dateName(DatePart::Weekday, v), "Friday");
    for (const char* name :
         {"yy", "YYYY", "year", "m", "mm", "dd", "d", "dw", "hh", "mi", "n", "ss", "ms", "wk"}) {
        EXPECT_TRUE(datePartFromName(name).has_value()) << name;
    }
    std::string text;
    EXPECT_EQ(errorNumber([] { datePartOrThrow("fortnight", "datepart"); }, &text, 15), 155);
    EXPECT_EQ(text, "'fortnight' is not a recognized datepart option.");
}

TEST(DateTimeNumbers, FloatAndIntDays) {
    DateTimeValue afternoon = parseDateTimeFor("2021-12-31 15:30", TypeId::DateTime);
    EXPECT_NEAR(toFloatDays(afternoon), 44559.645833, 1e-6);
    EXPECT_EQ(toIntDays(afternoon), 44560);  // DATETIME -> INT rounds to the nearest day
    EXPECT_EQ(toIntDays(parseDateTimeFor("2021-12-31 11:59:59", TypeId::DateTime)), 44559);
    EXPECT_EQ(formatStorage(fromFloatDays(1.5), TypeId::DateTime), "1900-01-02 12:00:00.000");
    EXPECT_EQ(formatStorage(fromFloatDays(-1), TypeId::DateTime), "1899-12-31 00:00:00.000");
    EXPECT_EQ(civilFromDays(daysFromCivil(1753, 1, 1)).year, 1753);
    auto t =
        std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 18993 + 8);  // 2022-01-01 08:00
    EXPECT_EQ(formatStorage(fromClock(t), TypeId::DateTime), "2022-01-01 08:00:00.000");
}

}  // namespace
}  // namespace tsql
