#include "types/Render.h"

#include "types/Convert.h"
#include "types/Decimal.h"
#include "types/DateTime.h"
#include "types/NumberText.h"
#include "types/TypeSystem.h"

namespace tsql {

std::string renderFloat(double v, bool isReal) {
    return formatShortest(v, isReal);
}

std::string renderFixed(double v, int scale) {
    return formatFixed(v, scale);
}

namespace {

std::string renderDateTime(const Value& v, TypeId id) {
    std::string s = v.isText() ? v.asText() : formatStorage(roundForType(*dateTimeOf(v), id), id);
    if (id == TypeId::SmallDateTime && s.size() == 23) {
        s.resize(19);  // shown without the (always zero) seconds fraction
    }
    return s;
}

}  // namespace

std::string renderValue(const Value& v) {
    if (v.isNull()) {
        return "NULL";
    }
    TypeInfo t = staticTypeOf(v);
    switch (t.id) {
        case TypeId::Bit:
            return numericOf(v) != 0 ? "1" : "0";
        case TypeId::Numeric:
            if (v.isDecimal()) {
                return decimalToText(t.precision == 0 ? v.asDecimal() : *rescaleDecimal(v.asDecimal(), t.scale));
            }
            return v.isInteger() && t.scale == 0 ? std::to_string(v.asInteger())
                                                 : renderFixed(numericOf(v), t.scale);
        case TypeId::Money:
        case TypeId::SmallMoney:
            if (v.isDecimal()) {
                return decimalToText(*rescaleDecimal(v.asDecimal(), 4));
            }
            return renderFixed(numericOf(v), 4);
        case TypeId::Float:
            return renderFloat(numericOf(v), false);
        case TypeId::Real:
            return renderFloat(numericOf(v), true);
        case TypeId::Date:
        case TypeId::Time:
        case TypeId::DateTime:
        case TypeId::DateTime2:
        case TypeId::SmallDateTime:
            return renderDateTime(v, t.id);
        case TypeId::DateTimeOffset:  // the local time with the type's fraction digits, as SQL Server shows it
            return formatOffsetStyle(*dateTimeOffsetOf(v), 121, t.fractionDigits());
        default:
            break;
    }
    if (v.isInteger()) {
        return std::to_string(v.asInteger());
    }
    if (v.isDouble()) {
        return renderFloat(v.asDouble(), false);
    }
    if (v.isBlob()) {
        return binaryToHex(v.asBlob(), true);
    }
    if (v.isDecimal()) {
        return decimalToText(v.asDecimal());
    }
    return v.asText();
}

}  // namespace tsql
