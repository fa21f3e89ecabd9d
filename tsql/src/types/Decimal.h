// Exact decimal arithmetic for NUMERIC/DECIMAL, MONEY and SMALLMONEY: a 128-bit integer of units
// and a scale, enough for SQL Server's 38 digits.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tsql {

struct Decimal {
    __int128 units = 0;  // value = units / 10^scale
    int scale = 0;
};

// The decimal a stored double stands for: its shortest decimal form (so 0.1 is exactly 0.1).
// Nothing for infinities, NaN and magnitudes of 10^38 and more.
std::optional<Decimal> decimalFromDouble(double v);
Decimal decimalFromInteger(std::int64_t v);
// "[blanks][sign]digits[.digits][blanks]" exactly; nothing for other text or more than 38 digits.
std::optional<Decimal> decimalFromText(std::string_view text);

// The nearest double (correctly rounded).
double decimalToDouble(const Decimal& d);
// Fixed notation with exactly d.scale decimals: "-12.500".
std::string decimalToText(const Decimal& d);

// The value at another scale: rounded half away from zero, or cut toward zero. Nothing when
// the units do not fit.
std::optional<Decimal> rescaleDecimal(const Decimal& d, int scale, bool truncate = false);
// Whether the value has at most `precision` digits at its scale.
bool fitsPrecision(const Decimal& d, int precision);

// Exact + - * and % of two decimals; / cut toward zero at `scale` decimals. Nothing on overflow
// of the 128-bit units; division by zero is the caller's to refuse.
std::optional<Decimal> addDecimal(const Decimal& a, const Decimal& b, bool subtract = false);
std::optional<Decimal> multiplyDecimal(const Decimal& a, const Decimal& b);
std::optional<Decimal> divideDecimal(const Decimal& a, const Decimal& b, int scale);
std::optional<Decimal> moduloDecimal(const Decimal& a, const Decimal& b);

}  // namespace tsql
