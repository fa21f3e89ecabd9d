#include "types/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "types/Collation.h"

namespace tsql {

namespace {

double pow10(int n) {
    return std::pow(10.0, n);
}

// Rounds the value's 17 significant digits half away from zero at `scale` decimals, first reduced
// to 15 digits so that binary noise (2.67499999...) does not decide.
double roundDecimalDigits(double v, int scale, bool truncate) {
    if (!std::isfinite(v) || v == 0) {
        return v;
    }
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));  // d.dddddddddddddde+XX
    std::string digits;
    digits += buf[0];
    digits.append(buf + 2, 14);
    int exponent = std::atoi(buf + 17);
    // digits represent 0.d1d2... * 10^(exponent+1)
    int keep = exponent + 1 + scale;  // number of digits kept
    if (keep < 0) {
        return 0.0;
    }
    if (keep >= static_cast<int>(digits.size())) {
        return v;
    }
    bool up = !truncate && digits[static_cast<std::size_t>(keep)] >= '5';
    std::string kept = digits.substr(0, static_cast<std::size_t>(keep));
    double mag = kept.empty() ? 0.0 : std::strtod(kept.c_str(), nullptr);
    if (up) {
        mag += 1;
    }
    double result = mag * pow10(exponent + 1 - keep);
    if (exponent + 1 - keep < 0) {
        result = mag / pow10(keep - exponent - 1);
    }
    return v < 0 ? -result : result;
}

std::string fixExponent(std::string s, int minDigits) {
    std::size_t e = s.find_first_of("eE");
    if (e == std::string::npos) {
        return s;
    }
    std::string mantissa = s.substr(0, e + 1);
    char sign = s[e + 1];
    std::string exp = s.substr(e + 2);
    while (exp.size() > 1 && exp.front() == '0') {
        exp.erase(0, 1);
    }
    while (static_cast<int>(exp.size()) < minDigits) {
        exp.insert(0, "0");
    }
    return mantissa + sign + exp;
}

}  // namespace

double roundHalfAway(double v, int scale) {
    // Fast path away from ties: in long double the scaled value is exact to far better than 1e-6
    // below 1e12, so when its fraction is not close to one half the nearest integer is the answer.
    if (scale >= 0 && scale <= 18 && std::isfinite(v)) {
        static constexpr long double kPowers[] = {1e0L,  1e1L,  1e2L,  1e3L,  1e4L,  1e5L,  1e6L,
                                                  1e7L,  1e8L,  1e9L,  1e10L, 1e11L, 1e12L, 1e13L,
                                                  1e14L, 1e15L, 1e16L, 1e17L, 1e18L};
        long double factor = kPowers[scale];
        long double x = static_cast<long double>(v) * factor;
        if (std::fabs(x) < 1e12L) {
            long double fraction = std::fabs(x - std::trunc(x));
            if (fraction == 0) {
                return v;
            }
            if (std::fabs(fraction - 0.5L) > 1e-6L) {
                return static_cast<double>(std::round(x) / factor);
            }
        }
    }
    return roundDecimalDigits(v, scale, false);
}

double truncateToScale(double v, int scale) {
    return roundDecimalDigits(v, scale, true);
}

std::optional<std::int64_t> parseIntegerText(std::string_view text, bool& overflow) {
    overflow = false;
    std::string_view s = trimWhitespace(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    unsigned long long value = 0;
    for (char c : s) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return std::nullopt;
        }
        unsigned long long next = value * 10 + static_cast<unsigned>(c - '0');
        if (value > (std::numeric_limits<unsigned long long>::max() - 9) / 10 ||
            next > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()) +
                       (negative ? 1 : 0)) {
            overflow = true;
            return std::nullopt;
        }
        value = next;
    }
    if (negative) {
        return value == static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()) + 1
                   ? std::numeric_limits<std::int64_t>::min()
                   : -static_cast<std::int64_t>(value);
    }
    return static_cast<std::int64_t>(value);
}

std::optional<double> parseDecimalText(std::string_view text) {
    std::string_view s = trimWhitespace(text);
    std::size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        ++i;
    }
    bool digits = false;
    bool dot = false;
    for (; i < s.size(); ++i) {
        if (std::isdigit(static_cast<unsigned char>(s[i]))) {
            digits = true;
        } else if (s[i] == '.' && !dot) {
            dot = true;
        } else {
            return std::nullopt;
        }
    }
    if (!digits) {
        return std::nullopt;
    }
    return std::strtod(std::string(s).c_str(), nullptr);
}

std::optional<double> parseFloatText(std::string_view text) {
    std::string_view s = trimWhitespace(text);
    if (s.empty()) {
        return 0.0;
    }
    std::size_t e = s.find_first_of("eE");
    std::string_view mantissa = s.substr(0, e);
    if (!parseDecimalText(mantissa) && !(e != std::string_view::npos && mantissa.empty())) {
        return std::nullopt;
    }
    if (e != std::string_view::npos) {
        std::string_view exp = s.substr(e + 1);
        if (!exp.empty() && (exp.front() == '+' || exp.front() == '-')) {
            exp.remove_prefix(1);
        }
        if (exp.empty() || exp.find_first_not_of("0123456789") != std::string_view::npos) {
            return std::nullopt;
        }
        if (mantissa.empty()) {
            return std::nullopt;
        }
    }
    double v = std::strtod(std::string(s).c_str(), nullptr);
    if (!std::isfinite(v)) {
        return std::nullopt;
    }
    return v;
}

std::optional<double> parseMoneyText(std::string_view text) {
    // one currency sign and the thousands separators are ignored; a sign or point alone reads as 0
    static constexpr std::string_view kCurrencySigns[] = {"$", "\u20AC", "\u00A3", "\u00A5", "\u00A4"};
    std::string cleaned(trimWhitespace(text));
    for (std::string_view sign : kCurrencySigns) {
        std::size_t at = cleaned.find(sign);
        if (at != std::string::npos) {
            cleaned.erase(at, sign.size());
            break;
        }
    }
    cleaned.erase(std::remove(cleaned.begin(), cleaned.end(), ','), cleaned.end());
    std::string_view rest = trimWhitespace(cleaned);
    if (rest.find_first_of("0123456789") == std::string_view::npos) {
        return rest.empty() || rest == "." || rest == "+" || rest == "-" || rest == "+." || rest == "-."
                   ? std::optional<double>(0.0)
                   : std::nullopt;
    }
    return parseDecimalText(rest);
}

namespace {

// The fewest significant digits that read back to v (as a float for REAL), and the decimal
// exponent of the first one: v = 0.d1d2d3... * 10^(exponent + 1).
struct ShortestDigits {
    std::string digits;
    int exponent = 0;
    bool negative = false;
};

ShortestDigits shortestDigits(double v, bool isReal) {
    char buf[64];
    for (int precision = 1; precision <= 17; ++precision) {
        std::snprintf(buf, sizeof buf, "%.*e", precision - 1, v);
        double back = std::strtod(buf, nullptr);
        if (isReal ? static_cast<float>(back) == static_cast<float>(v) : back == v) {
            break;
        }
    }
    std::string sci = buf;
    std::size_t e = sci.find('e');
    ShortestDigits r;
    r.exponent = std::atoi(sci.c_str() + e + 1);
    for (char c : sci.substr(0, e)) {
        if (c == '-') {
            r.negative = true;
        } else if (c != '.') {
            r.digits += c;
        }
    }
    return r;
}

// The digits written out without an exponent ("0.00123", "1200", "12.5").
std::string positional(const ShortestDigits& d) {
    const std::string& digits = d.digits;
    int exponent = d.exponent;
    if (exponent < 0) {
        return "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    if (static_cast<int>(digits.size()) <= exponent + 1) {
        return digits + std::string(static_cast<std::size_t>(exponent + 1) - digits.size(), '0');
    }
    return digits.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
           digits.substr(static_cast<std::size_t>(exponent + 1));
}

}  // namespace

std::string formatFixed(double v, int scale) {
    scale = std::clamp(scale, 0, 38);
    double r = roundHalfAway(v, scale);
    if (r == 0 || !std::isfinite(r)) {
        return scale == 0 ? "0" : "0." + std::string(static_cast<std::size_t>(scale), '0');
    }
    // The shortest digits padded with zeros: a double holds about 17 digits, the rest would be
    // noise of its binary form (0.33333333333333331483 for 1/3 at scale 20).
    ShortestDigits d = shortestDigits(r, false);
    std::string text = positional(d);
    std::size_t point = text.find('.');
    std::size_t decimals = point == std::string::npos ? 0 : text.size() - point - 1;
    if (decimals > static_cast<std::size_t>(scale)) {
        char buf[400];
        std::snprintf(buf, sizeof buf, "%.*f", scale, std::fabs(r));
        text = buf;
    } else if (scale > 0) {
        text += (point == std::string::npos ? "." : "") +
                std::string(static_cast<std::size_t>(scale) - decimals, '0');
    }
    return d.negative ? "-" + text : text;
}

std::string formatFloatStyle(double v, int style, bool isReal) {
    char buf[64];
    switch (style) {
        case 1:
            std::snprintf(buf, sizeof buf, "%.7e", v);
            return fixExponent(buf, 3);
        case 2:
            std::snprintf(buf, sizeof buf, "%.15e", v);
            return fixExponent(buf, 3);
        case 3:  // 17 digits, every distinct value a distinct text
            std::snprintf(buf, sizeof buf, isReal ? "%.8e" : "%.16e", v);
            return fixExponent(buf, 3);
        default:
            std::snprintf(buf, sizeof buf, "%.6g", v);
            return fixExponent(buf, 3);
    }
}

std::string formatShortest(double v, bool isReal) {
    if (v == 0) {
        return "0";
    }
    ShortestDigits d = shortestDigits(v, isReal);
    std::string out;
    if (d.exponent >= 15 || d.exponent < -4) {
        out = d.digits.substr(0, 1);
        if (d.digits.size() > 1) {
            out += "." + d.digits.substr(1);
        }
        char exp[16];
        std::snprintf(exp, sizeof exp, "E%c%02d", d.exponent < 0 ? '-' : '+', std::abs(d.exponent));
        out += exp;
    } else {
        out = positional(d);
    }
    return d.negative ? "-" + out : out;
}

std::string groupThousands(const std::string& number) {
    std::size_t start = !number.empty() && number.front() == '-' ? 1 : 0;
    std::size_t end = std::min(number.find('.'), number.size());
    std::string out = number.substr(0, start);
    for (std::size_t i = start; i < end; ++i) {
        out += number[i];
        std::size_t remaining = end - i - 1;
        if (remaining > 0 && remaining % 3 == 0) {
            out += ',';
        }
    }
    return out + number.substr(end);
}

std::string formatMoney(double v, int style) {
    if (style == 2 || style == 126) {
        return formatFixed(v, 4);
    }
    std::string s = formatFixed(v, 2);
    return style == 1 ? groupThousands(s) : s;
}

}  // namespace tsql
