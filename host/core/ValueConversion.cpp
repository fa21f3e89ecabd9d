#include "core/ValueConversion.h"

#include <cmath>
#include <cstdio>

#include "com/OleDate.h"
#include "core/HostError.h"
#include "tsql/tsql.h"

namespace host {
namespace {

bool isDateType(tsql::TypeId id) {
    switch (id) {
        case tsql::TypeId::Date:
        case tsql::TypeId::Time:
        case tsql::TypeId::DateTime:
        case tsql::TypeId::DateTime2:
        case tsql::TypeId::SmallDateTime:
            return true;
        default:
            return false;
    }
}

bool isWholeNumberType(tsql::TypeId id) {
    return id == tsql::TypeId::TinyInt || id == tsql::TypeId::SmallInt || id == tsql::TypeId::Int;
}

com::Variant integerVariant(std::int64_t v, tsql::TypeId id) {
    if (id == tsql::TypeId::Bit) {
        return com::Variant(v != 0);
    }
    if (id == tsql::TypeId::BigInt) {
        return com::Variant(static_cast<int64_t>(v));
    }
    if (id == tsql::TypeId::Numeric || id == tsql::TypeId::Money || id == tsql::TypeId::SmallMoney ||
        id == tsql::TypeId::Float || id == tsql::TypeId::Real) {
        return com::Variant(static_cast<double>(v));
    }
    if (v >= INT32_MIN && v <= INT32_MAX) {
        return com::Variant(static_cast<int32_t>(v));
    }
    return com::Variant(static_cast<int64_t>(v));
}

}  // namespace

std::optional<std::string> ValueConversion::exactNumberText(const tsql::Value& value) {
    if (!value.isDecimal()) {
        return std::nullopt;
    }
    std::string text = tsql::decimalToText(value.asDecimal());
    if (text.find('.') != std::string::npos) {
        text.erase(text.find_last_not_of('0') + 1);
        if (text.back() == '.') {
            text.pop_back();
        }
    }
    std::string digits;
    for (char c : text) {
        if (c >= '0' && c <= '9') {
            digits += c;
        }
    }
    digits.erase(0, digits.find_first_not_of('0'));
    if (digits.size() <= 15) {
        return std::nullopt;
    }
    return text;
}

double ValueConversion::oleDateFromText(const std::string& text) {
    com::CivilTime t;
    double seconds = 0;
    int y = 0, mo = 0, d = 0, h = 0, mi = 0;
    if (std::sscanf(text.c_str(), "%d-%d-%d %d:%d:%lf", &y, &mo, &d, &h, &mi, &seconds) >= 3) {
        t.year = y;
        t.month = mo;
        t.day = d;
        t.hour = h;
        t.minute = mi;
    } else if (std::sscanf(text.c_str(), "%d:%d:%lf", &h, &mi, &seconds) >= 2) {
        t.hour = h;
        t.minute = mi;
    } else {
        throw HostError("Neplatné datum: " + text);
    }
    double whole = std::floor(seconds);
    t.second = static_cast<int>(whole);
    t.millisecond = static_cast<int>(std::lround((seconds - whole) * 1000));
    if (t.millisecond == 1000) {
        t.millisecond = 999;
    }
    return com::toOleDate(t);
}

com::Variant ValueConversion::toVariant(const tsql::Value& value, const tsql::TypeInfo& columnType) {
    if (value.isNull()) {
        return com::Variant::null();
    }
    tsql::TypeId id = value.type().id;
    if (id == tsql::TypeId::Null || id == tsql::TypeId::SqlVariant) {
        id = columnType.id;
    }
    if (value.isInteger()) {
        return integerVariant(value.asInteger(), id);
    }
    if (value.isDouble() || value.isDecimal()) {
        double d = value.asNumber();
        if (id == tsql::TypeId::Bit) {
            return com::Variant(d != 0);
        }
        if (isWholeNumberType(id)) {
            return com::Variant(static_cast<int32_t>(d));
        }
        return com::Variant(d);
    }
    if (id == tsql::TypeId::DateTimeOffset) {
        return com::Variant(tsql::renderValue(value));  // a date with its offset has no OLE date form
    }
    if (value.isText()) {
        if (isDateType(id)) {
            return com::Variant::oleDate(oleDateFromText(value.asText()));
        }
        return com::Variant(value.asText());
    }
    return com::Variant(tsql::renderValue(value));
}

}  // namespace host
