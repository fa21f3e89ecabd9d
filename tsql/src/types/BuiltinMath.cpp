// Math builtins: ABS, CEILING, FLOOR, ROUND, POWER, SQRT, SQUARE, SIGN, EXP, LOG, LOG10, PI, RAND and
// the trigonometric functions.
#include <cmath>
#include <limits>

#include "types/BuiltinSupport.h"
#include "types/Decimal.h"
#include "types/NumberText.h"
#include "types/Operators.h"
#include "types/SqlErrors.h"

namespace tsql::builtin {

namespace {

[[noreturn]] void throwInvalidFloat() {
    throwSqlError(3623, "An invalid floating point operation occurred.");
}

// Integers smaller than int widen to int, as the math functions return them.
TypeInfo widenedType(ArgTypes t) {
    TypeInfo r = t[0];
    if (r.id == TypeId::Bit || r.id == TypeId::TinyInt || r.id == TypeId::SmallInt || r.id == TypeId::Null) {
        return {TypeId::Int};
    }
    if (isStringType(r.id)) {
        return {TypeId::Float};
    }
    return r;
}

TypeInfo wholeType(ArgTypes t) {
    TypeInfo r = widenedType(t);
    if (r.id == TypeId::Numeric) {
        return {TypeId::Numeric, 0, std::min(38, std::max(1, r.precision - r.scale + 1)), 0};
    }
    return r;
}

// The result in `type`, overflow checked as SQL Server does (8115).
Value numberIn(double v, const TypeInfo& type) {
    if (!std::isfinite(v)) {
        throwOverflowConverting("expression", type.id);
    }
    if (isIntegerType(type.id)) {
        if (std::fabs(v) >= 9.2233720368547758e18 ||
            (type.id == TypeId::Int && (v > std::numeric_limits<std::int32_t>::max() ||
                                        v < std::numeric_limits<std::int32_t>::min()))) {
            throwOverflowConverting("expression", type.id);
        }
        return Value(type, static_cast<std::int64_t>(v));
    }
    if (type.id == TypeId::Numeric && std::fabs(v) >= std::pow(10.0, type.precision - type.scale)) {
        throwOverflowConverting("expression", TypeId::Numeric);
    }
    if (isExactNumericType(type.id)) {
        return Value(type, decimalAtScale(v, type.id == TypeId::Numeric ? type.scale : 4));
    }
    return Value(type, v);
}

// An exact result in `type` (NUMERIC, MONEY), overflow checked (8115).
Value decimalIn(std::optional<Decimal> d, const TypeInfo& type) {
    int scale = type.id == TypeId::Numeric ? type.scale : 4;
    if (d) {
        d = rescaleDecimal(*d, scale);
    }
    if (!d || (type.id == TypeId::Numeric && !fitsPrecision(*d, type.precision))) {
        throwOverflowConverting("expression", type.id);
    }
    return Value(type, *d);
}

// The argument rounded to `digits` decimals (negative: tens, hundreds), at its own scale.
std::optional<Decimal> roundedDecimal(const Decimal& d, int digits, bool truncate) {
    if (digits >= d.scale) {
        return d;
    }
    auto r = rescaleDecimal(d, std::max(digits, -38), truncate);
    if (!r) {
        return std::nullopt;
    }
    if (r->scale < 0) {  // back to scale 0: units of 10^-scale
        Decimal back{r->units, 0};
        for (int i = r->scale; i < 0; ++i) {
            if (__builtin_mul_overflow(back.units, static_cast<__int128>(10), &back.units)) {
                return std::nullopt;
            }
        }
        r = back;
    }
    return rescaleDecimal(*r, d.scale);
}

// Whole number toward -infinity (floor) or +infinity (ceiling).
Decimal wholeDecimal(const Decimal& d, bool up) {
    Decimal cut = *rescaleDecimal(d, 0, true);
    auto back = rescaleDecimal(cut, d.scale);
    if (back && back->units != d.units) {
        bool below = d.units < back->units;  // only when negative
        if (up && !below) {
            cut.units += 1;
        } else if (!up && below) {
            cut.units -= 1;
        }
    }
    return cut;
}

Value absEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    TypeInfo t = widenedType(std::vector<TypeInfo>{staticTypeOf(a[0])});
    if (a[0].isInteger()) {
        std::int64_t n = a[0].asInteger();
        if (n == std::numeric_limits<std::int64_t>::min()) {
            throwOverflowConverting("expression", t.id);
        }
        return numberIn(static_cast<double>(n < 0 ? -n : n), t);
    }
    if (a[0].isDecimal()) {
        Decimal d = a[0].asDecimal();
        d.units = d.units < 0 ? -d.units : d.units;
        return decimalIn(d, t);
    }
    return numberIn(std::fabs(floatArg(a[0])), t);
}

Value ceilingEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    TypeInfo t = wholeType(std::vector<TypeInfo>{staticTypeOf(a[0])});
    if (a[0].isDecimal()) {
        return decimalIn(wholeDecimal(a[0].asDecimal(), true), t);
    }
    return numberIn(std::ceil(floatArg(a[0])), t);
}

Value floorEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    TypeInfo t = wholeType(std::vector<TypeInfo>{staticTypeOf(a[0])});
    if (a[0].isDecimal()) {
        return decimalIn(wholeDecimal(a[0].asDecimal(), false), t);
    }
    return numberIn(std::floor(floatArg(a[0])), t);
}

TypeInfo roundType(ArgTypes t) {
    TypeInfo r = widenedType(t);
    if (r.id == TypeId::SmallMoney) {
        return {TypeId::Money};
    }
    if (r.id == TypeId::Real) {
        return {TypeId::Float};
    }
    return r;
}

Value roundEval(Args a, const FunctionContext&) {
    if (a[0].isNull() || a[1].isNull()) {
        return Value::null();
    }
    TypeInfo t = roundType(std::vector<TypeInfo>{staticTypeOf(a[0])});
    std::int64_t length = intArg(a[1]);
    bool truncate = a.size() > 2 && !a[2].isNull() && intArg(a[2]) != 0;
    int digits = static_cast<int>(std::clamp<std::int64_t>(length, -40, 40));
    if (a[0].isInteger()) {
        std::int64_t n = a[0].asInteger();
        if (digits >= 0) {
            return numberIn(static_cast<double>(n), t);
        }
        __int128 unit = 1;
        for (int i = 0; i < -digits && unit < static_cast<__int128>(1) << 70; ++i) {
            unit *= 10;
        }
        __int128 q = n / unit;
        __int128 rest = n % unit;
        if (!truncate && (rest * 2 >= unit || rest * 2 <= -unit)) {
            q += n < 0 ? -1 : 1;
        }
        return numberIn(static_cast<double>(q * unit), t);
    }
    if (a[0].isDecimal()) {
        return decimalIn(roundedDecimal(a[0].asDecimal(), digits, truncate), t);
    }
    double v = floatArg(a[0]);
    double r = truncate ? truncateToScale(v, digits) : roundHalfAway(v, digits);
    return numberIn(r, t);
}

Value signEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    double v = floatArg(a[0]);
    TypeInfo t = widenedType(std::vector<TypeInfo>{staticTypeOf(a[0])});
    return numberIn(v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0, t);
}

TypeInfo powerType(ArgTypes t) {
    TypeInfo r = widenedType(t);
    if (r.id == TypeId::Numeric) {
        return {TypeId::Numeric, 0, 38, r.scale};
    }
    if (r.id == TypeId::Real || r.id == TypeId::SmallMoney) {
        return {r.id == TypeId::Real ? TypeId::Float : TypeId::Money};
    }
    return r;
}

Value powerEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    TypeInfo t = powerType(std::vector<TypeInfo>{staticTypeOf(a[0])});
    double base = floatArg(a[0]);
    double exponent = floatArg(a[1]);
    double r = std::pow(base, exponent);
    if (std::isnan(r)) {
        throwInvalidFloat();
    }
    if (isIntegerType(t.id)) {
        r = std::trunc(r);
    } else if (t.id == TypeId::Numeric) {
        r = roundHalfAway(r, t.scale);
    }
    return numberIn(r, t);
}

Value sqrtEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    double v = floatArg(a[0]);
    if (v < 0) {
        throwInvalidFloat();
    }
    return Value::floating(std::sqrt(v));
}

Value squareEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    double v = floatArg(a[0]);
    return Value::floating(v * v);
}

Value expEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    double r = std::exp(floatArg(a[0]));
    if (!std::isfinite(r)) {
        throwOverflowConverting("expression", TypeId::Float);
    }
    return Value::floating(r);
}

Value logEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    double v = floatArg(a[0]);
    if (v <= 0) {
        throwInvalidFloat();
    }
    if (a.size() > 1) {
        double base = floatArg(a[1]);
        if (base <= 0 || base == 1) {
            throwInvalidFloat();
        }
        return Value::floating(std::log(v) / std::log(base));
    }
    return Value::floating(std::log(v));
}

Value log10Eval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    double v = floatArg(a[0]);
    if (v <= 0) {
        throwInvalidFloat();
    }
    return Value::floating(std::log10(v));
}

Value piEval(Args, const FunctionContext&) {
    return Value::floating(3.14159265358979323846);
}

// A float function of one float argument; `Valid` tells which arguments it accepts.
template <double (*F)(double), bool (*Valid)(double)>
Value floatFunction(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    double v = floatArg(a[0]);
    if (!Valid(v)) {
        throwInvalidFloat();
    }
    return Value::floating(F(v));
}

bool anyValue(double) {
    return true;
}
bool unitRange(double v) {
    return v >= -1 && v <= 1;
}
bool nonZeroTangent(double v) {
    return std::tan(v) != 0;
}
double sine(double v) {
    return std::sin(v);
}
double cosine(double v) {
    return std::cos(v);
}
double tangent(double v) {
    return std::tan(v);
}
double cotangent(double v) {
    return 1 / std::tan(v);
}
double arcSine(double v) {
    return std::asin(v);
}
double arcCosine(double v) {
    return std::acos(v);
}
double arcTangent(double v) {
    return std::atan(v);
}

Value atn2Eval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    return Value::floating(std::atan2(floatArg(a[0]), floatArg(a[1])));
}

// RAND(): the next random number in [0, 1); RAND(seed) the first number of that seed's sequence.
Value randEval(Args a, const FunctionContext& ctx) {
    std::uint64_t bits = 0;
    if (!a.empty() && !a[0].isNull()) {
        std::uint64_t x = static_cast<std::uint64_t>(intArg(a[0])) + 0x9E3779B97F4A7C15ULL;  // splitmix64
        x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
        x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
        bits = x ^ (x >> 31);
    } else {
        unsigned char bytes[16] = {};
        fillRandom(ctx, bytes);
        for (int i = 0; i < 8; ++i) {
            bits = (bits << 8) | bytes[i];
        }
    }
    return Value::floating(static_cast<double>(bits >> 11) / 9007199254740992.0);  // 53 bits
}

TypeInfo anglesType(ArgTypes t) {
    TypeInfo r = widenedType(t);
    return isExactNumericType(r.id) || r.id == TypeId::Float ? r : TypeInfo{TypeId::Float};
}

Value angleIn(const Value& v, double factor) {
    if (v.isNull()) {
        return Value::null();
    }
    TypeInfo t = anglesType(std::vector<TypeInfo>{staticTypeOf(v)});
    double r = floatArg(v) * factor;
    if (t.id == TypeId::Numeric) {
        r = roundHalfAway(r, t.scale);
    }
    return numberIn(isIntegerType(t.id) ? std::trunc(r) : r, t);
}

Value degreesEval(Args a, const FunctionContext&) {
    return angleIn(a[0], 180.0 / 3.14159265358979323846);
}
Value radiansEval(Args a, const FunctionContext&) {
    return angleIn(a[0], 3.14159265358979323846 / 180.0);
}

constexpr BuiltinFunction kMath[] = {
    {"ABS", 1, 1, widenedType, typed<absEval, widenedType>},
    {"CEILING", 1, 1, wholeType, typed<ceilingEval, wholeType>},
    {"FLOOR", 1, 1, wholeType, typed<floorEval, wholeType>},
    {"ROUND", 2, 3, roundType, typed<roundEval, roundType>},
    {"SIGN", 1, 1, widenedType, typed<signEval, widenedType>},
    {"POWER", 2, 2, powerType, typed<powerEval, powerType>},
    {"SQRT", 1, 1, floatResult, typed<sqrtEval, floatResult>},
    {"SQUARE", 1, 1, floatResult, typed<squareEval, floatResult>},
    {"EXP", 1, 1, floatResult, typed<expEval, floatResult>},
    {"LOG", 1, 2, floatResult, typed<logEval, floatResult>},
    {"LOG10", 1, 1, floatResult, typed<log10Eval, floatResult>},
    {"PI", 0, 0, floatResult, typed<piEval, floatResult>},
    {"RAND", 0, 1, floatResult, typed<randEval, floatResult>},
    {"SIN", 1, 1, floatResult, typed<floatFunction<sine, anyValue>, floatResult>},
    {"COS", 1, 1, floatResult, typed<floatFunction<cosine, anyValue>, floatResult>},
    {"TAN", 1, 1, floatResult, typed<floatFunction<tangent, anyValue>, floatResult>},
    {"COT", 1, 1, floatResult, typed<floatFunction<cotangent, nonZeroTangent>, floatResult>},
    {"ASIN", 1, 1, floatResult, typed<floatFunction<arcSine, unitRange>, floatResult>},
    {"ACOS", 1, 1, floatResult, typed<floatFunction<arcCosine, unitRange>, floatResult>},
    {"ATAN", 1, 1, floatResult, typed<floatFunction<arcTangent, anyValue>, floatResult>},
    {"ATN2", 2, 2, floatResult, typed<atn2Eval, floatResult>},
    {"DEGREES", 1, 1, anglesType, typed<degreesEval, anglesType>},
    {"RADIANS", 1, 1, anglesType, typed<radiansEval, anglesType>},
};

}  // namespace

std::span<const BuiltinFunction> mathFunctions() {
    return kMath;
}

}  // namespace tsql::builtin
