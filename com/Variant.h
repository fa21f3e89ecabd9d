#pragma once
// Values that cross the binary boundary: a small C struct (VARIANT) and, for C++ code on either
// side, the value type com::Variant that owns its data.

#include <cstdint>
#include <string>
#include <variant>

#include "BStr.h"
#include "ComApi.h"

extern "C" {
enum VarType : int32_t {
    VT_EMPTY = 0,
    VT_NULL = 1,
    VT_I4 = 3,
    VT_R8 = 5,
    VT_DATE = 7,  // OLE date: days since 1899-12-30, the fraction is the time of day
    VT_BSTR = 8,
    VT_BOOL = 11,
    VT_I8 = 20,
};

struct VARIANT {
    int32_t vt;
    int32_t reserved;
    union {
        int32_t lVal;
        int64_t llVal;
        double dblVal;
        double date;
        int32_t boolVal;  // 0 false, anything else true
        BSTR bstrVal;
    };
};

COM_API void comVariantInit(VARIANT* value);
/// Frees an owned string and leaves the value empty.
COM_API void comVariantClear(VARIANT* value);
/// Deep copy into target (cleared first).
COM_API void comVariantCopy(VARIANT* target, const VARIANT* source);
}

namespace com {

/// An owned copy of a boundary value with the conversions callers need. Conversions to numbers
/// fail with a readable text on Null and on text that is not a number; toString gives "" for
/// Null and Empty.
class COM_API Variant {
  public:
    struct Null {};
    struct Date {
        double days;
    };

    Variant() = default;  // Empty
    Variant(Null) : value_(Null{}) {}
    Variant(int32_t v) : value_(v) {}
    Variant(int64_t v) : value_(v) {}
    Variant(double v) : value_(v) {}
    Variant(bool v) : value_(v) {}
    Variant(Date v) : value_(v) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(const char* v) : value_(std::string(v ? v : "")) {}

    static Variant null() { return Variant(Null{}); }
    static Variant oleDate(double days) { return Variant(Date{days}); }
    /// Copies a boundary value.
    static Variant from(const VARIANT& value);
    /// Takes over a boundary value received as an out argument and clears it.
    static Variant take(VARIANT& value);
    /// Writes a copy of this value into an out argument (whose previous content is not freed).
    void put(VARIANT* out) const;

    bool isEmpty() const { return std::holds_alternative<std::monostate>(value_); }
    bool isNull() const { return std::holds_alternative<Null>(value_); }
    bool isNullOrEmpty() const { return isNull() || isEmpty(); }
    bool isString() const { return std::holds_alternative<std::string>(value_); }
    bool isDate() const { return std::holds_alternative<Date>(value_); }
    bool isNumber() const;
    VarType type() const;

    int32_t toInt() const;
    int64_t toInt64() const;
    double toDouble() const;
    bool toBool() const;
    /// Days since 1899-12-30 (a text is not parsed as a date).
    double toDate() const;
    /// Numbers with a decimal point and up to 15 significant digits; dates as "d.m.yyyy" or
    /// "d.m.yyyy h:nn:ss"; booleans as "True"/"False"; Null and Empty as "".
    std::string toString() const;

    bool operator==(const Variant& other) const;

  private:
    std::variant<std::monostate, Null, int32_t, int64_t, double, bool, Date, std::string> value_;
    [[noreturn]] void failConversion(const char* target) const;
};

}  // namespace com
