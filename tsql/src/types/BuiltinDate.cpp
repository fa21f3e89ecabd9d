// Date builtins: GETDATE and friends, DATEADD, DATEDIFF, DATEPART, DATENAME, YEAR, MONTH, DAY,
// DATEFROMPARTS, DATETIMEFROMPARTS, TIMEFROMPARTS, DATETIME2FROMPARTS, SMALLDATETIMEFROMPARTS, EOMONTH,
// ISDATE, SYSDATETIMEOFFSET, SWITCHOFFSET, TODATETIMEOFFSET, AT TIME ZONE.
#include <limits>

#include "types/BuiltinSupport.h"
#include "types/Collation.h"
#include "types/DateTime.h"
#include "types/SqlErrors.h"

namespace tsql::builtin {

namespace {

constexpr TypeInfo kDateTime{TypeId::DateTime};
constexpr TypeInfo kDateTime2{TypeId::DateTime2, 0, 7, 0};
constexpr TypeInfo kDate{TypeId::Date};
constexpr TypeInfo kDateTimeOffset{TypeId::DateTimeOffset, 0, 7, 0};

// A date argument: date/time values as they are, numbers as days since 1900-01-01 (as DATETIME),
// text parsed as a date literal.
DateTimeValue dateArg(const Value& v) {
    TypeInfo t = staticTypeOf(v);
    if (isDateTimeType(t.id)) {
        return *dateTimeOf(v);
    }
    if (isStringType(t.id)) {
        return parseDateTimeFor(v.asText(), TypeId::DateTime2);
    }
    return *dateTimeOf(convertValue(v, kDateTime));
}

// The instant of a date argument, for counting between two of them: a DATETIMEOFFSET (also one
// written as text) at UTC, any other date as it is.
DateTimeValue instantArg(const Value& v) {
    TypeInfo t = staticTypeOf(v);
    if (t.id == TypeId::DateTimeOffset) {
        return dateTimeOffsetOf(v)->utc();
    }
    if (isStringType(t.id)) {
        return parseDateTimeOffsetFor(v.asText(), 7).utc();
    }
    return dateArg(v);
}

// The datepart argument; an unknown name is reported with the function's name ("dateadd option").
DatePart partArg(const Value& v, const char* function) {
    return datePartOrThrow(textArg(v), function);
}

Value clockValue(std::chrono::system_clock::time_point t, TypeInfo type) {
    return makeDateTimeValue(fromClock(t), type);
}

Value getdateEval(Args, const FunctionContext& ctx) {
    return clockValue(ctx.now, kDateTime);
}
Value getutcdateEval(Args, const FunctionContext& ctx) {
    return clockValue(ctx.utcNow, kDateTime);
}
Value sysdatetimeEval(Args, const FunctionContext& ctx) {
    return clockValue(ctx.now, kDateTime2);
}
Value sysutcdatetimeEval(Args, const FunctionContext& ctx) {
    return clockValue(ctx.utcNow, kDateTime2);
}
Value sysdatetimeoffsetEval(Args, const FunctionContext& ctx) {
    auto offset = std::chrono::round<std::chrono::minutes>(ctx.now - ctx.utcNow);
    return makeDateTimeOffsetValue({fromClock(ctx.now), static_cast<int>(offset.count())}, kDateTimeOffset);
}

TypeInfo datetimeType(ArgTypes) {
    return kDateTime;
}
TypeInfo datetime2Type(ArgTypes) {
    return kDateTime2;
}
TypeInfo dateType(ArgTypes) {
    return kDate;
}
TypeInfo datetimeoffsetType(ArgTypes) {
    return kDateTimeOffset;
}
TypeInfo bigintType(ArgTypes) {
    return {TypeId::BigInt};
}
TypeInfo datenameType(ArgTypes) {
    return {TypeId::NVarChar, 30};
}

TypeInfo dateaddType(ArgTypes t) {
    if (isDateTimeType(t[2].id)) {
        return t[2];
    }
    return kDateTime;
}

Value dateaddEval(Args a, const FunctionContext&) {
    DatePart part = partArg(a[0], "dateadd");
    if (a[1].isNull() || a[2].isNull()) {
        return Value::null();
    }
    TypeInfo type = dateaddType(std::vector<TypeInfo>{{}, {}, staticTypeOf(a[2])});
    std::int64_t number = intArg(a[1]);
    if (number > std::numeric_limits<std::int32_t>::max() ||
        number < std::numeric_limits<std::int32_t>::min()) {
        throwOverflowConverting("expression", TypeId::Int);
    }
    if (type.id == TypeId::DateTimeOffset) {
        DateTimeOffsetValue v = *dateTimeOffsetOf(a[2]);
        DateTimeOffsetValue r{dateAdd(part, number, v.local, type.id), v.offsetMinutes};
        if (!inOffsetRange(r)) {  // the local time fits but the instant does not
            throwSqlError(517, "Adding a value to a 'datetimeoffset' column caused an overflow.");
        }
        return makeDateTimeOffsetValue(r, type);
    }
    DateTimeValue r = dateAdd(part, number, dateArg(a[2]), type.id);
    return makeDateTimeValue(r, type);
}

Value datediffEval(Args a, const FunctionContext&) {
    DatePart part = partArg(a[0], "datediff");
    if (a[1].isNull() || a[2].isNull()) {
        return Value::null();
    }
    return Value::integer(dateDiff(part, instantArg(a[1]), instantArg(a[2])));
}

Value datediffBigEval(Args a, const FunctionContext&) {
    DatePart part = partArg(a[0], "datediff_big");
    if (a[1].isNull() || a[2].isNull()) {
        return Value::null();
    }
    try {
        return Value::integer(dateDiff(part, instantArg(a[1]), instantArg(a[2])), TypeId::BigInt);
    } catch (const SqlError& e) {
        if (e.number() != 535) {
            throw;
        }
        // beyond an int: count again without the int limit
        DateTimeValue x = instantArg(a[1]);
        DateTimeValue y = instantArg(a[2]);
        __int128 ticks =
            (static_cast<__int128>(y.days) - x.days) * DateTimeValue::kTicksPerDay + (y.ticks - x.ticks);
        __int128 perUnit = part == DatePart::Nanosecond ? 1 : part == DatePart::Microsecond ? 10 : 10'000;
        __int128 r = part == DatePart::Nanosecond ? ticks * 100 : ticks / perUnit;
        return Value::integer(static_cast<std::int64_t>(r), TypeId::BigInt);
    }
}

// The offset DATEPART and DATENAME report for tzoffset: a DATETIMEOFFSET's own (also one written as
// text), 0 for DATETIME2; the older date types have none (9810).
int offsetPartOf(const Value& v, const char* function) {
    TypeInfo t = staticTypeOf(v);
    if (t.id == TypeId::DateTimeOffset) {
        return dateTimeOffsetOf(v)->offsetMinutes;
    }
    if (isStringType(t.id)) {
        return parseDateTimeOffsetFor(v.asText(), 7).offsetMinutes;
    }
    if (t.id == TypeId::DateTime2) {
        return 0;
    }
    throwSqlError(9810, std::string("The datepart tzoffset is not supported by date function ") + function +
                            " for data type " + typeName(t.id == TypeId::Null ? TypeId::Int : t.id) + ".");
}

Value datepartEval(Args a, const FunctionContext&) {
    DatePart part = partArg(a[0], "datepart");
    if (a[1].isNull()) {
        return Value::null();
    }
    if (part == DatePart::TzOffset) {
        return Value::integer(offsetPartOf(a[1], "datepart"));
    }
    return Value::integer(datePart(part, dateArg(a[1])));
}

Value datenameEval(Args a, const FunctionContext&) {
    DatePart part = partArg(a[0], "datename");
    if (a[1].isNull()) {
        return Value::null();
    }
    if (part == DatePart::TzOffset) {
        return Value::text(offsetText(offsetPartOf(a[1], "datename")));
    }
    return Value::text(dateName(part, dateArg(a[1])));
}

// The offset argument of SWITCHOFFSET and TODATETIMEOFFSET: minutes as an integer or "+hh:mm".
int offsetArg(const Value& v, const char* function) {
    std::optional<int> minutes;
    TypeInfo t = staticTypeOf(v);
    if (isStringType(t.id)) {
        minutes = parseOffsetText(v.asText());
    } else if (isExactNumericType(t.id)) {
        std::int64_t n = intArg(v);
        if (n >= -DateTimeOffsetValue::kMaxOffsetMinutes && n <= DateTimeOffsetValue::kMaxOffsetMinutes) {
            minutes = static_cast<int>(n);
        }
    }
    if (!minutes) {
        throwSqlError(9812, std::string("The timezone provided to builtin function ") + function + " is invalid.");
    }
    return *minutes;
}

// DATETIMEOFFSET with the fraction digits of the argument's type (7 for a type without them).
TypeInfo offsetResultType(ArgTypes t) {
    if (!t.empty() && hasFractionDigits(t[0].id)) {
        return {TypeId::DateTimeOffset, 0, TypeInfo::fractionPrecision(t[0].fractionDigits()), 0};
    }
    return kDateTimeOffset;
}

[[noreturn]] void throwOffsetOverflow() {
    throwSqlError(517, "Adding a value to a 'datetimeoffset' column caused an overflow.");
}

// SWITCHOFFSET: the same instant seen at another offset.
Value switchoffsetEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    TypeInfo type = offsetResultType(std::vector<TypeInfo>{staticTypeOf(a[0])});
    Value v = implicitConvert(a[0], type);
    int offset = offsetArg(a[1], "switchoffset");
    DateTimeOffsetValue r = DateTimeOffsetValue::fromUtc(dateTimeOffsetOf(v)->utc(), offset);
    if (!inOffsetRange(r)) {
        throwOffsetOverflow();
    }
    return makeDateTimeOffsetValue(r, type);
}

// TODATETIMEOFFSET: the same local time, now at the given offset.
Value todatetimeoffsetEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    TypeInfo type = offsetResultType(std::vector<TypeInfo>{staticTypeOf(a[0])});
    Value local = implicitConvert(a[0], {TypeId::DateTime2, 0, type.precision, 0});
    DateTimeOffsetValue r{*dateTimeOf(local), offsetArg(a[1], "todatetimeoffset")};
    if (!inOffsetRange(r)) {
        throwOffsetOverflow();
    }
    return makeDateTimeOffsetValue(r, type);
}

Value partOf(const Value& v, DatePart part) {
    if (v.isNull()) {
        return Value::null();
    }
    return Value::integer(datePart(part, dateArg(v)));
}

Value yearEval(Args a, const FunctionContext&) {
    return partOf(a[0], DatePart::Year);
}
Value monthEval(Args a, const FunctionContext&) {
    return partOf(a[0], DatePart::Month);
}
Value dayEval(Args a, const FunctionContext&) {
    return partOf(a[0], DatePart::Day);
}

[[noreturn]] void throwBadParts(const char* type) {
    throwSqlError(289, std::string("Cannot construct data type ") + type +
                           ", some of the arguments have values which are not valid.");
}

Value datefrompartsEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    std::int64_t y = intArg(a[0]), m = intArg(a[1]), d = intArg(a[2]);
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31 ||
        !isValidDate(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d))) {
        throwBadParts("date");
    }
    return makeDateTimeValue(
        {daysFromCivil(static_cast<int>(y), static_cast<int>(m), static_cast<int>(d)), 0}, kDate);
}

Value datetimefrompartsEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    std::int64_t p[7];
    for (int i = 0; i < 7; ++i) {
        p[i] = intArg(a[static_cast<std::size_t>(i)]);
    }
    bool small = p[0] < 1753 || p[0] > 9999 || p[6] < 0 || p[6] > 999;
    std::optional<DateTimeValue> v;
    if (!small) {
        v = dateTimeFromParts(static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]),
                              static_cast<int>(p[3]), static_cast<int>(p[4]), static_cast<int>(p[5]),
                              p[6] * 10'000);
    }
    if (!v) {
        throwBadParts("datetime");
    }
    return makeDateTimeValue(*v, kDateTime);
}

// TIMEFROMPARTS(h, m, s, fractions, precision), DATETIME2FROMPARTS(y, mo, d, h, mi, s, fractions,
// precision), SMALLDATETIMEFROMPARTS(y, mo, d, h, mi): fractions count units of the precision.
std::int64_t fractionTicks(std::int64_t fractions, std::int64_t precision, const char* type) {
    if (precision < 0 || precision > 7) {
        throwBadParts(type);
    }
    std::int64_t unit = 1;
    for (std::int64_t i = precision; i < 7; ++i) {
        unit *= 10;
    }
    if (fractions < 0 || fractions * unit >= DateTimeValue::kTicksPerSecond) {
        throwBadParts(type);
    }
    return fractions * unit;
}

std::optional<DateTimeValue> partsValue(Args a, std::size_t dateArgs, std::size_t timeArgs,
                                        std::int64_t ticks) {
    std::int64_t p[6] = {1900, 1, 1, 0, 0, 0};
    for (std::size_t i = 0; i < dateArgs + timeArgs; ++i) {
        std::int64_t v = intArg(a[i]);
        if (v < -100'000 || v > 100'000) {
            return std::nullopt;
        }
        p[(i < dateArgs ? 0 : 3) + (i < dateArgs ? i : i - dateArgs)] = v;
    }
    return dateTimeFromParts(static_cast<int>(p[0]), static_cast<int>(p[1]), static_cast<int>(p[2]),
                             static_cast<int>(p[3]), static_cast<int>(p[4]), static_cast<int>(p[5]), ticks);
}

TypeInfo fractionalType(TypeId id, ArgTypes) {
    return {id, 0, 7, 0};
}
TypeInfo timeType(ArgTypes t) {
    return fractionalType(TypeId::Time, t);
}
TypeInfo datetime2PartsType(ArgTypes t) {
    return fractionalType(TypeId::DateTime2, t);
}
TypeInfo smalldatetimeType(ArgTypes) {
    return {TypeId::SmallDateTime};
}

Value timefrompartsEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    auto v = partsValue(a, 0, 3, fractionTicks(intArg(a[3]), intArg(a[4]), "time"));
    if (!v) {
        throwBadParts("time");
    }
    return makeDateTimeValue(*v, {TypeId::Time, 0, TypeInfo::fractionPrecision(static_cast<int>(intArg(a[4]))), 0});
}

Value datetime2frompartsEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    auto v = partsValue(a, 3, 3, fractionTicks(intArg(a[6]), intArg(a[7]), "datetime2"));
    if (!v) {
        throwBadParts("datetime2");
    }
    return makeDateTimeValue(*v, {TypeId::DateTime2, 0, TypeInfo::fractionPrecision(static_cast<int>(intArg(a[7]))), 0});
}

Value smalldatetimefrompartsEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    auto v = partsValue(a, 3, 2, 0);
    if (!v || !inRangeFor(*v, TypeId::SmallDateTime)) {
        throwBadParts("smalldatetime");
    }
    return makeDateTimeValue(*v, {TypeId::SmallDateTime});
}

Value eomonthEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    DateTimeValue v = dateArg(a[0]);
    if (a.size() > 1) {
        v = dateAdd(DatePart::Month, intArg(a[1]), v, TypeId::Date);
    }
    CivilDate c = civilFromDays(v.days);
    int last = 31;
    while (!isValidDate(c.year, c.month, last)) {
        --last;
    }
    return makeDateTimeValue({daysFromCivil(c.year, c.month, last), 0}, kDate);
}

Value isdateEval(Args a, const FunctionContext&) {
    const Value& v = a[0];
    if (v.isNull()) {
        return Value::integer(0);
    }
    TypeInfo t = staticTypeOf(v);
    if (isDateTimeType(t.id)) {
        return Value::integer(1);
    }
    if (!isStringType(t.id)) {
        return Value::integer(0);
    }
    try {
        parseDateTimeFor(v.asText(), TypeId::DateTime);
        return Value::integer(1);
    } catch (const SqlError&) {
        return Value::integer(0);
    }
}

// ---- AT TIME ZONE -------------------------------------------------------------------------------

const TimeZoneRule& timeZoneArg(const Value& v) {
    std::string name(trimWhitespace(textArg(v)));
    if (const TimeZoneRule* z = findTimeZone(name)) {
        return *z;
    }
    throwSqlError(9820, "The time zone parameter '" + name + "' provided to AT TIME ZONE clause is invalid.");
}

// A value with an offset moves to the zone's offset at its instant, one without is the zone's
// local time.
DateTimeOffsetValue inTimeZone(const Value& v, const TimeZoneRule& z) {
    if (staticTypeOf(v).id == TypeId::DateTimeOffset) {
        DateTimeValue utc = dateTimeOffsetOf(v)->utc();
        return DateTimeOffsetValue::fromUtc(utc, timeZoneOffsetAt(z, utc));
    }
    return localInTimeZone(*dateTimeOf(v), z);
}

TypeInfo atTimeZoneType(ArgTypes t) {
    if (t.empty()) {
        return kDateTimeOffset;
    }
    switch (t[0].id) {
        case TypeId::DateTime:
            return {TypeId::DateTimeOffset, 0, 3, 0};
        case TypeId::SmallDateTime:
            return {TypeId::DateTimeOffset, 0, TypeInfo::kZeroFractionDigits, 0};
        default:
            return offsetResultType(t);
    }
}

Value atTimeZoneEval(Args a, const FunctionContext&) {
    TypeId id = staticTypeOf(a[0]).id;
    if (id != TypeId::DateTimeOffset && id != TypeId::DateTime2 && id != TypeId::DateTime &&
        id != TypeId::SmallDateTime && id != TypeId::Null) {
        throwSqlError(8116, "Argument data type " + typeName(id) + " is invalid for argument 1 of AT TIME ZONE function.");
    }
    const TimeZoneRule& zone = timeZoneArg(a[1]);
    if (a[0].isNull()) {
        return Value::null();
    }
    DateTimeOffsetValue r = inTimeZone(a[0], zone);
    if (!inOffsetRange(r)) {
        throwOffsetOverflow();
    }
    return makeDateTimeOffsetValue(r, atTimeZoneType(std::vector<TypeInfo>{staticTypeOf(a[0])}));
}

constexpr BuiltinFunction kDateFunctions[] = {
    {"GETDATE", 0, 0, datetimeType, typed<getdateEval, datetimeType>},
    {"CURRENT_TIMESTAMP", 0, 0, datetimeType, typed<getdateEval, datetimeType>},
    {"GETUTCDATE", 0, 0, datetimeType, typed<getutcdateEval, datetimeType>},
    {"SYSDATETIME", 0, 0, datetime2Type, typed<sysdatetimeEval, datetime2Type>},
    {"SYSUTCDATETIME", 0, 0, datetime2Type, typed<sysutcdatetimeEval, datetime2Type>},
    {"SYSDATETIMEOFFSET", 0, 0, datetimeoffsetType, typed<sysdatetimeoffsetEval, datetimeoffsetType>},
    {"SWITCHOFFSET", 2, 2, offsetResultType, typed<switchoffsetEval, offsetResultType>},
    {"TODATETIMEOFFSET", 2, 2, offsetResultType, typed<todatetimeoffsetEval, offsetResultType>},
    {"AT TIME ZONE", 2, 2, atTimeZoneType, typed<atTimeZoneEval, atTimeZoneType>},
    {"DATEADD", 3, 3, dateaddType, typed<dateaddEval, dateaddType>, true},
    {"DATEDIFF", 3, 3, intResult, typed<datediffEval, intResult>, true},
    {"DATEDIFF_BIG", 3, 3, bigintType, typed<datediffBigEval, bigintType>, true},
    {"DATEPART", 2, 2, intResult, typed<datepartEval, intResult>, true},
    {"DATENAME", 2, 2, datenameType, typed<datenameEval, datenameType>, true},
    {"YEAR", 1, 1, intResult, typed<yearEval, intResult>},
    {"MONTH", 1, 1, intResult, typed<monthEval, intResult>},
    {"DAY", 1, 1, intResult, typed<dayEval, intResult>},
    {"DATEFROMPARTS", 3, 3, dateType, typed<datefrompartsEval, dateType>},
    {"DATETIMEFROMPARTS", 7, 7, datetimeType, typed<datetimefrompartsEval, datetimeType>},
    {"EOMONTH", 1, 2, dateType, typed<eomonthEval, dateType>},
    {"TIMEFROMPARTS", 5, 5, timeType, typed<timefrompartsEval, timeType>},
    {"DATETIME2FROMPARTS", 8, 8, datetime2PartsType, typed<datetime2frompartsEval, datetime2PartsType>},
    {"SMALLDATETIMEFROMPARTS", 5, 5, smalldatetimeType, typed<smalldatetimefrompartsEval, smalldatetimeType>},
    {"ISDATE", 1, 1, intResult, typed<isdateEval, intResult>},
};

}  // namespace

std::span<const BuiltinFunction> dateFunctions() {
    return kDateFunctions;
}

}  // namespace tsql::builtin
