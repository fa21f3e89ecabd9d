#pragma once
// Values of the engine as the plug-in receives them: NUMERIC and FLOAT as double, integers as int,
// text as string, DATETIME as OLE date, BIT as boolean, NULL as Null.

#include <optional>
#include <string>

#include "com/Variant.h"
#include "tsql/value.h"

namespace host {

class ValueConversion {
  public:
    // columnType is the result column's type, used when the value itself carries none.
    static com::Variant toVariant(const tsql::Value& value, const tsql::TypeInfo& columnType = {});
    // A decimal of more digits than a double shows (15) as its exact text without trailing zeros
    // ("1234567890123456789.5"); nothing for other values, which show as their variant does.
    static std::optional<std::string> exactNumberText(const tsql::Value& value);
    // "YYYY-MM-DD[ HH:MM:SS[.fff...]]" or "HH:MM:SS[.fff]" as days since 1899-12-30.
    static double oleDateFromText(const std::string& text);
};

}  // namespace host
