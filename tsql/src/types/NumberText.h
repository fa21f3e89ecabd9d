// Numbers as T-SQL reads and writes them in text, and decimal rounding of doubles.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tsql {

// Rounds half away from zero to `scale` decimals (negative: tens, hundreds...), deciding on the
// value's shortest decimal form so that 2.675 rounds to 2.68.
double roundHalfAway(double v, int scale);
// Cuts to `scale` decimals toward zero (ROUND(x, s, 1)).
double truncateToScale(double v, int scale);

// The text SQL Server accepts for an integer: blanks, an optional sign, digits. An empty text or
// a lone sign is 0. Nothing when the text is no integer; `overflow` set when it does not fit.
std::optional<std::int64_t> parseIntegerText(std::string_view text, bool& overflow);

// A decimal without exponent: blanks, sign, digits with an optional point.
std::optional<double> parseDecimalText(std::string_view text);

// A float: as a decimal with an optional exponent; an empty text is 0.
std::optional<double> parseFloatText(std::string_view text);

// A money amount: as a decimal, with an optional currency sign and thousands separators.
std::optional<double> parseMoneyText(std::string_view text);

// "12.500" for 12.5 with scale 3 (after roundHalfAway; never "-0.000").
std::string formatFixed(double v, int scale);

// FLOAT to string as CAST/CONVERT does: style 0 six significant digits ("1.23457e+006"), style 1
// eight, style 2 sixteen, style 3 seventeen (nine for REAL), always in exponent form from style 1.
std::string formatFloatStyle(double v, int style, bool isReal);

// Shortest text that reads back to the same value, exponent form from 1E+15 and below 1E-04
// ("0.1", "1E+20", "1.5E-05").
std::string formatShortest(double v, bool isReal);

// MONEY as CONVERT styles: 0 "1234.56", 1 "1,234.56", 2 "1234.5600".
std::string formatMoney(double v, int style);

// Digits with thousands separators for formatMoney style 1.
std::string groupThousands(const std::string& number);

}  // namespace tsql
