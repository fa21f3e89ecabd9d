#include "Variant.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <new>

#include "ComError.h"
#include "OleDate.h"

extern "C" {

void comVariantInit(VARIANT* value) {
    value->vt = VT_EMPTY;
    value->reserved = 0;
    value->llVal = 0;
}

void comVariantClear(VARIANT* value) {
    if (!value)
        return;
    if (value->vt == VT_BSTR)
        comStrFree(value->bstrVal);
    comVariantInit(value);
}

void comVariantCopy(VARIANT* target, const VARIANT* source) {
    comVariantClear(target);
    *target = *source;
    if (source->vt == VT_BSTR && source->bstrVal)
        target->bstrVal = comStrAlloc(source->bstrVal);
}
}

namespace com {
namespace {

std::string trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string::npos)
        return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

bool parseInteger(const std::string& text, int64_t& out) {
    const std::string t = trimmed(text);
    if (t.empty())
        return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(t.c_str(), &end, 10);
    if (errno || *end)
        return false;
    out = v;
    return true;
}

bool parseReal(const std::string& text, double& out) {
    std::string t = trimmed(text);
    if (t.empty())
        return false;
    for (char& c : t)
        if (c == ',')
            c = '.';
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(t.c_str(), &end);
    if (errno || *end)
        return false;
    out = v;
    return true;
}

std::string formatReal(double v) {
    char buffer[40];
    std::snprintf(buffer, sizeof buffer, "%.15g", v);
    return buffer;
}

std::string formatDate(double days) {
    const CivilTime t = fromOleDate(days);
    char buffer[40];
    if (t.hour == 0 && t.minute == 0 && t.second == 0)
        std::snprintf(buffer, sizeof buffer, "%d.%d.%04d", t.day, t.month, t.year);
    else
        std::snprintf(buffer, sizeof buffer, "%d.%d.%04d %d:%02d:%02d", t.day, t.month, t.year, t.hour,
                      t.minute, t.second);
    return buffer;
}

}  // namespace

Variant Variant::from(const VARIANT& v) {
    switch (v.vt) {
        case VT_NULL:
            return null();
        case VT_I4:
            return Variant(v.lVal);
        case VT_I8:
            return Variant(v.llVal);
        case VT_R8:
            return Variant(v.dblVal);
        case VT_DATE:
            return oleDate(v.date);
        case VT_BOOL:
            return Variant(v.boolVal != 0);
        case VT_BSTR:
            return Variant(v.bstrVal);
        default:
            return Variant();
    }
}

Variant Variant::take(VARIANT& v) {
    Variant result = from(v);
    comVariantClear(&v);
    return result;
}

void Variant::put(VARIANT* out) const {
    if (!out)
        return;
    comVariantInit(out);
    out->vt = type();
    std::visit(
        [out](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, int32_t>)
                out->lVal = v;
            else if constexpr (std::is_same_v<T, int64_t>)
                out->llVal = v;
            else if constexpr (std::is_same_v<T, double>)
                out->dblVal = v;
            else if constexpr (std::is_same_v<T, bool>)
                out->boolVal = v ? -1 : 0;
            else if constexpr (std::is_same_v<T, Date>)
                out->date = v.days;
            else if constexpr (std::is_same_v<T, std::string>) {
                out->bstrVal = comStrAllocLen(v.data(), v.size());
                if (!out->bstrVal)
                    throw std::bad_alloc();
            }
        },
        value_);
}

VarType Variant::type() const {
    static constexpr VarType types[] = {VT_EMPTY, VT_NULL, VT_I4, VT_I8, VT_R8, VT_BOOL, VT_DATE, VT_BSTR};
    return types[value_.index()];
}

bool Variant::isNumber() const {
    return std::holds_alternative<int32_t>(value_) || std::holds_alternative<int64_t>(value_) ||
           std::holds_alternative<double>(value_);
}

void Variant::failConversion(const char* target) const {
    if (isNull())
        throw ComError(std::string("Prázdnou hodnotu (Null) nelze převést na ") + target + ".");
    throw ComError("Hodnotu \"" + toString() + "\" nelze převést na " + target + ".");
}

int64_t Variant::toInt64() const {
    if (auto* v = std::get_if<int32_t>(&value_))
        return *v;
    if (auto* v = std::get_if<int64_t>(&value_))
        return *v;
    if (auto* v = std::get_if<bool>(&value_))
        return *v ? -1 : 0;
    if (isEmpty())
        return 0;
    double real = 0;
    if (auto* v = std::get_if<double>(&value_))
        real = *v;
    else if (auto* v = std::get_if<Date>(&value_))
        real = v->days;
    else if (auto* v = std::get_if<std::string>(&value_)) {
        int64_t whole = 0;
        if (parseInteger(*v, whole))
            return whole;
        if (!parseReal(*v, real))
            failConversion("celé číslo");
    } else
        failConversion("celé číslo");
    // Delphi-like banker's rounding of reals, refused outside the 64-bit range.
    if (!std::isfinite(real) || std::fabs(real) >= 9.2e18)
        failConversion("celé číslo");
    return static_cast<int64_t>(std::nearbyint(real));
}

int32_t Variant::toInt() const {
    const int64_t v = toInt64();
    if (v < std::numeric_limits<int32_t>::min() || v > std::numeric_limits<int32_t>::max())
        failConversion("celé číslo");
    return static_cast<int32_t>(v);
}

double Variant::toDouble() const {
    if (auto* v = std::get_if<double>(&value_))
        return *v;
    if (auto* v = std::get_if<int32_t>(&value_))
        return *v;
    if (auto* v = std::get_if<int64_t>(&value_))
        return static_cast<double>(*v);
    if (auto* v = std::get_if<Date>(&value_))
        return v->days;
    if (auto* v = std::get_if<bool>(&value_))
        return *v ? -1.0 : 0.0;
    if (isEmpty())
        return 0;
    double real = 0;
    if (auto* v = std::get_if<std::string>(&value_); v && parseReal(*v, real))
        return real;
    failConversion("číslo");
}

bool Variant::toBool() const {
    if (auto* v = std::get_if<bool>(&value_))
        return *v;
    if (auto* v = std::get_if<std::string>(&value_)) {
        const std::string t = trimmed(*v);
        if (t == "True" || t == "true" || t == "TRUE")
            return true;
        if (t == "False" || t == "false" || t == "FALSE")
            return false;
    }
    return toDouble() != 0;
}

double Variant::toDate() const {
    if (auto* v = std::get_if<Date>(&value_))
        return v->days;
    if (isNumber())
        return toDouble();
    if (isEmpty())
        return 0;
    failConversion("datum");
}

std::string Variant::toString() const {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::string>)
                return v;
            else if constexpr (std::is_same_v<T, int32_t> || std::is_same_v<T, int64_t>)
                return std::to_string(v);
            else if constexpr (std::is_same_v<T, double>)
                return formatReal(v);
            else if constexpr (std::is_same_v<T, bool>)
                return v ? "True" : "False";
            else if constexpr (std::is_same_v<T, Date>)
                return formatDate(v.days);
            else
                return "";
        },
        value_);
}

bool Variant::operator==(const Variant& other) const {
    if (value_.index() != other.value_.index())
        return false;
    if (isDate())
        return std::get<Date>(value_).days == std::get<Date>(other.value_).days;
    return std::visit(
        [&other](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, std::monostate> || std::is_same_v<T, Null> ||
                          std::is_same_v<T, Date>)
                return true;
            else
                return v == std::get<T>(other.value_);
        },
        value_);
}

}  // namespace com
