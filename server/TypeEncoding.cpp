#include "TypeEncoding.h"

#include <algorithm>

#include "types/DateTime.h"

#include <cmath>
#include <cstdlib>
#include <optional>

namespace tsqld {

using tsql::TypeId;
using tsql::TypeInfo;
using tsql::Value;
using Int128 = __int128;

namespace {

constexpr std::int64_t kDaysTo1900 = 693595;  // from 0001-01-01 to 1900-01-01
constexpr std::int64_t kTicksPerSecond = tsql::DateTimeValue::kTicksPerSecond;

Int128 pow10(int n) {
    Int128 r = 1;
    while (n-- > 0) {
        r *= 10;
    }
    return r;
}

// Decimal text ("-12.50", "1.5E+20") as an integer times 10^-scale, rounded half away from zero.
std::optional<Int128> parseScaled(const std::string& text, int scale) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i++] == '-';
    }
    std::string digits;
    int exponent = 0;
    bool seenDigit = false;
    for (bool fraction = false; i < text.size(); ++i) {
        char c = text[i];
        if (c >= '0' && c <= '9') {
            seenDigit = true;
            if (!(digits.empty() && c == '0')) {
                digits += c;
            }
            if (fraction) {
                --exponent;
            }
        } else if (c == '.' && !fraction) {
            fraction = true;
        } else {
            break;
        }
    }
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        char* end = nullptr;
        long e = std::strtol(text.c_str() + i + 1, &end, 10);
        if (e > 100 || e < -100) {
            return e < 0 ? std::optional<Int128>(0) : std::nullopt;
        }
        exponent += static_cast<int>(e);
    }
    if (!seenDigit) {
        return std::nullopt;
    }
    // value = digits * 10^exponent; wanted: value * 10^scale
    int shift = exponent + scale;
    Int128 r = 0;
    int keep = static_cast<int>(digits.size()) + std::min(shift, 0);
    for (int k = 0; k < keep; ++k) {
        r = r * 10 + (digits[static_cast<std::size_t>(k)] - '0');
        if (r > pow10(38)) {
            return std::nullopt;
        }
    }
    if (shift < 0 && keep >= 0 && static_cast<std::size_t>(keep) < digits.size() &&
        digits[static_cast<std::size_t>(keep)] >= '5') {
        r += 1;
    }
    for (int k = 0; k < shift; ++k) {
        r *= 10;
        if (r > pow10(38)) {
            return std::nullopt;
        }
    }
    return negative ? -r : r;
}

std::string textOf(const Value& v) {
    if (v.type().id == TypeId::DateTimeOffset) {
        return tsql::renderValue(v);  // its storage starts with the UTC instant, not the local time
    }
    return v.isText() ? v.asText() : tsql::renderValue(v);
}

// The value's units at `scale` decimals (rounded half away from zero, as the engine rounds).
std::optional<Int128> scaledOf(const Value& v, int scale) {
    if (v.isInteger()) {
        return static_cast<Int128>(v.asInteger()) * pow10(scale);
    }
    if (v.isDecimal()) {
        tsql::Decimal d = v.asDecimal();
        if (d.scale <= scale) {
            return d.units * pow10(scale - d.scale);
        }
        Int128 divisor = pow10(d.scale - scale);
        Int128 q = d.units / divisor;
        Int128 r = d.units % divisor;
        if ((r < 0 ? -r : r) * 2 >= divisor) {
            q += d.units < 0 ? -1 : 1;
        }
        return q;
    }
    return parseScaled(textOf(v), scale);
}

std::int64_t integerOf(const Value& v) {
    if (v.isInteger()) {
        return v.asInteger();
    }
    if (v.isDouble() || v.isDecimal()) {
        return static_cast<std::int64_t>(std::llround(v.asNumber()));
    }
    auto s = scaledOf(v, 0);
    return s ? static_cast<std::int64_t>(*s) : 0;
}

double doubleOf(const Value& v) {
    if (v.isDouble() || v.isInteger() || v.isDecimal()) {
        return v.asNumber();
    }
    return std::strtod(textOf(v).c_str(), nullptr);
}

std::string bytesOf(const Value& v, const WireType& t) {
    if (v.isBlob()) {
        const auto& b = v.asBlob();
        return std::string(b.begin(), b.end());
    }
    std::string text = textOf(v);
    switch (t.code) {
        case tds::kNVarChar:
        case tds::kNChar:
        case tds::kNText: {
            std::string out;
            appendUtf16le(out, text);
            return out;
        }
        case tds::kBigVarChr:
        case tds::kBigChar:
        case tds::kText:
            return utf8ToCp1250(text);
        default:
            return text;
    }
}

bool isCharType(std::uint8_t code) {
    return code == tds::kBigVarChr || code == tds::kBigChar || code == tds::kNVarChar || code == tds::kNChar;
}

int numericBytes(int precision) {
    return precision <= 9 ? 5 : precision <= 19 ? 9 : precision <= 28 ? 13 : 17;
}

int timeBytes(int scale) {
    return scale <= 2 ? 3 : scale <= 4 ? 4 : 5;
}

int digitsOf(Int128 v) {
    if (v < 0) {
        v = -v;
    }
    int n = 1;
    while (v >= 10) {
        v /= 10;
        ++n;
    }
    return n;
}

WireType varType(std::uint8_t code, int bytes, TypeId id) {
    WireType w;
    w.code = code;
    w.engineType = id;
    w.maxBytes = bytes > 8000 || bytes < 0 ? tds::kMaxLength : static_cast<std::uint16_t>(std::max(bytes, 1));
    return w;
}

WireType fixedN(std::uint8_t code, std::uint8_t size, TypeId id) {
    WireType w;
    w.code = code;
    w.size = size;
    w.engineType = id;
    return w;
}

}  // namespace

WireType wireTypeOf(const TypeInfo& type, std::uint32_t tdsVersion,
                    const std::vector<std::vector<Value>>* rows, std::size_t index) {
    // The widest value decides where the declared length is unknown or too small.
    auto widest = [&](const WireType& w) {
        std::size_t most = 0;
        if (rows) {
            for (const auto& row : *rows) {
                if (index < row.size() && !row[index].isNull()) {
                    most = std::max(most, bytesOf(row[index], w).size());
                }
            }
        }
        return most;
    };
    auto sized = [&](std::uint8_t code, int declaredBytes, TypeId id) {
        WireType w = varType(code, declaredBytes, id);
        if (!w.isPlp()) {
            std::size_t most = widest(w);
            if (most > w.maxBytes) {
                w = varType(code, most > 8000 ? -1 : static_cast<int>(most), id);
            }
        }
        if (w.isPlp() && tdsVersion < kTds72) {
            w.code = code == tds::kNVarChar || code == tds::kNChar       ? tds::kNText
                     : code == tds::kBigVarChr || code == tds::kBigChar ? tds::kText
                                                                        : tds::kImage;
        }
        return w;
    };
    bool modernDates = tdsVersion >= kTds73;
    int len = type.length;
    switch (type.id) {
        case TypeId::Null:
        case TypeId::Int:
            return fixedN(tds::kIntN, 4, TypeId::Int);
        case TypeId::Bit:
            return fixedN(tds::kBitN, 1, type.id);
        case TypeId::TinyInt:
            return fixedN(tds::kIntN, 1, type.id);
        case TypeId::SmallInt:
            return fixedN(tds::kIntN, 2, type.id);
        case TypeId::BigInt:
            return fixedN(tds::kIntN, 8, type.id);
        case TypeId::Numeric: {
            WireType w = fixedN(tds::kNumericN, 17, type.id);
            w.precision = static_cast<std::uint8_t>(type.precision <= 0 ? 18 : std::min(type.precision, 38));
            w.scale = static_cast<std::uint8_t>(std::clamp(type.scale, 0, static_cast<int>(w.precision)));
            // An expression may carry values wider than its inferred precision.
            if (rows) {
                for (const auto& row : *rows) {
                    if (index < row.size() && !row[index].isNull()) {
                        if (auto s = scaledOf(row[index], w.scale); s && digitsOf(*s) > w.precision) {
                            w.precision = static_cast<std::uint8_t>(std::min(digitsOf(*s), 38));
                        }
                    }
                }
            }
            w.size = static_cast<std::uint8_t>(numericBytes(w.precision));
            return w;
        }
        case TypeId::Money:
            return fixedN(tds::kMoneyN, 8, type.id);
        case TypeId::SmallMoney:
            return fixedN(tds::kMoneyN, 4, type.id);
        case TypeId::Float:
            return fixedN(tds::kFltN, 8, type.id);
        case TypeId::Real:
            return fixedN(tds::kFltN, 4, type.id);
        case TypeId::DateTime:
            return fixedN(tds::kDateTimN, 8, type.id);
        case TypeId::SmallDateTime:
            return fixedN(tds::kDateTimN, 4, type.id);
        case TypeId::UniqueIdentifier:
            return fixedN(tds::kGuid, 16, type.id);
        case TypeId::Date:
            if (modernDates) {
                return fixedN(tds::kDateN, 3, type.id);
            }
            return sized(tds::kNVarChar, 20, type.id);
        case TypeId::Time:
        case TypeId::DateTime2:
            if (modernDates) {
                WireType w = fixedN(type.id == TypeId::Time ? tds::kTimeN : tds::kDateTime2N, 0, type.id);
                w.scale = static_cast<std::uint8_t>(type.fractionDigits());
                w.size = static_cast<std::uint8_t>(timeBytes(w.scale) + (type.id == TypeId::DateTime2 ? 3 : 0));
                return w;
            }
            return sized(tds::kNVarChar, 54, type.id);
        case TypeId::DateTimeOffset:
            if (modernDates) {
                WireType w = fixedN(tds::kDateTimeOffsetN, 0, type.id);
                w.scale = static_cast<std::uint8_t>(type.fractionDigits());
                w.size = static_cast<std::uint8_t>(timeBytes(w.scale) + 3 + 2);
                return w;
            }
            return sized(tds::kNVarChar, 68, type.id);  // "YYYY-MM-DD hh:mm:ss.nnnnnnn +hh:mm"
        case TypeId::Char:
            return sized(tds::kBigChar, len <= 0 ? 1 : len, type.id);
        case TypeId::VarChar:
            return sized(tds::kBigVarChr, len == TypeInfo::kMax ? -1 : len <= 0 ? 1 : len, type.id);
        case TypeId::Text:
            return sized(tds::kBigVarChr, -1, type.id);
        case TypeId::NChar:
            return sized(tds::kNChar, len <= 0 ? 2 : 2 * len, type.id);
        case TypeId::NVarChar:
            return sized(tds::kNVarChar, len == TypeInfo::kMax ? -1 : len <= 0 ? 2 : 2 * len, type.id);
        case TypeId::NText:
        case TypeId::SqlVariant:
            return sized(tds::kNVarChar, -1, type.id);
        case TypeId::Binary:
            return sized(tds::kBigBinary, len <= 0 ? 1 : len, type.id);
        case TypeId::VarBinary:
            return sized(tds::kBigVarBin, len == TypeInfo::kMax ? -1 : len <= 0 ? 1 : len, type.id);
        case TypeId::Image:
            return sized(tds::kBigVarBin, -1, type.id);
    }
    return sized(tds::kNVarChar, -1, type.id);
}

void writeTypeInfo(ByteWriter& out, const WireType& t) {
    out.u8(t.code);
    switch (t.code) {
        case tds::kIntN:
        case tds::kBitN:
        case tds::kFltN:
        case tds::kMoneyN:
        case tds::kDateTimN:
        case tds::kGuid:
            out.u8(t.size);
            break;
        case tds::kNumericN:
        case tds::kDecimalN:
            out.u8(t.size);
            out.u8(t.precision);
            out.u8(t.scale);
            break;
        case tds::kDateN:
            break;
        case tds::kTimeN:
        case tds::kDateTime2N:
        case tds::kDateTimeOffsetN:
            out.u8(t.scale);
            break;
        case tds::kText:
        case tds::kNText:
        case tds::kImage:
            out.u32(t.code == tds::kNText ? 0x3FFFFFFF : 0x7FFFFFFF);
            if (t.code != tds::kImage) {
                out.raw(kCollation, sizeof kCollation);
            }
            break;
        default:
            out.u16(t.maxBytes);
            if (isCharType(t.code)) {
                out.raw(kCollation, sizeof kCollation);
            }
    }
}

namespace {

void writeNull(ByteWriter& out, const WireType& t) {
    switch (t.code) {
        case tds::kIntN:
        case tds::kBitN:
        case tds::kFltN:
        case tds::kMoneyN:
        case tds::kDateTimN:
        case tds::kGuid:
        case tds::kNumericN:
        case tds::kDecimalN:
        case tds::kDateN:
        case tds::kTimeN:
        case tds::kDateTime2N:
        case tds::kDateTimeOffsetN:
            out.u8(0);
            break;
        default:
            if (t.isLegacyLob()) {
                out.u8(0);  // no text pointer
            } else if (t.isPlp()) {
                out.u64(~std::uint64_t{0});
            } else {
                out.u16(0xFFFF);
            }
    }
}

void writeGuid(ByteWriter& out, const std::string& text) {
    std::uint8_t b[16] = {};
    int n = 0;
    for (std::size_t i = 0; i + 1 < text.size() + 1 && n < 32 && i < text.size(); ++i) {
        char c = text[i];
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
        if (v < 0) {
            continue;
        }
        b[n / 2] = static_cast<std::uint8_t>(b[n / 2] << 4 | v);
        ++n;
    }
    // The first three groups travel little-endian.
    static constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
    out.u8(16);
    for (int i : order) {
        out.u8(b[i]);
    }
}

void writePlp(ByteWriter& out, const std::string& data) {
    out.u64(data.size());
    constexpr std::size_t kChunk = 1 << 20;
    for (std::size_t at = 0; at < data.size(); at += kChunk) {
        std::size_t n = std::min(kChunk, data.size() - at);
        out.u32(static_cast<std::uint32_t>(n));
        out.raw(data.data() + at, n);
    }
    out.u32(0);
}

}  // namespace

void writeValue(ByteWriter& out, const WireType& t, const Value& v) {
    if (v.isNull()) {
        writeNull(out, t);
        return;
    }
    switch (t.code) {
        case tds::kIntN:
        case tds::kBitN: {
            std::int64_t i = integerOf(v);
            out.u8(t.size);
            out.le(static_cast<std::uint64_t>(t.code == tds::kBitN ? (i != 0) : i), t.size);
            return;
        }
        case tds::kFltN: {
            double d = doubleOf(v);
            out.u8(t.size);
            if (t.size == 4) {
                float f = static_cast<float>(d);
                std::uint32_t bits;
                std::memcpy(&bits, &f, 4);
                out.u32(bits);
            } else {
                std::uint64_t bits;
                std::memcpy(&bits, &d, 8);
                out.u64(bits);
            }
            return;
        }
        case tds::kMoneyN: {
            auto s = scaledOf(v, 4);
            if (!s) {
                writeNull(out, t);
                return;
            }
            // A double just past MONEY's range (its last digits are not exact) stays at the edge.
            Int128 limit = t.size == 4 ? Int128{INT32_MAX} : Int128{INT64_MAX};
            auto m = static_cast<std::int64_t>(std::clamp(*s, -limit - 1, limit));
            out.u8(t.size);
            if (t.size == 4) {
                out.u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(m)));
            } else {
                out.u32(static_cast<std::uint32_t>(static_cast<std::uint64_t>(m) >> 32));
                out.u32(static_cast<std::uint32_t>(m));
            }
            return;
        }
        case tds::kNumericN:
        case tds::kDecimalN: {
            auto s = scaledOf(v, t.scale);
            if (!s) {
                writeNull(out, t);
                return;
            }
            Int128 magnitude = *s < 0 ? -*s : *s;
            out.u8(t.size);
            out.u8(*s < 0 ? 0 : 1);
            auto u = static_cast<unsigned __int128>(magnitude);
            for (int i = 0; i < t.size - 1; ++i) {
                out.u8(static_cast<std::uint8_t>(u >> (8 * i)));
            }
            return;
        }
        case tds::kGuid:
            writeGuid(out, textOf(v));
            return;
        case tds::kDateTimeOffsetN: {
            // the UTC instant (time, then date) and the offset in minutes
            std::optional<tsql::DateTimeOffsetValue> when;
            try {
                when = tsql::dateTimeOffsetOf(v.isText() ? v : Value::text(textOf(v), TypeId::VarChar));
            } catch (const std::exception&) {
            }
            if (!when) {
                writeNull(out, t);
                return;
            }
            tsql::DateTimeValue utc = when->utc();
            int tb = timeBytes(t.scale);
            out.u8(static_cast<std::uint8_t>(tb + 3 + 2));
            out.le(static_cast<std::uint64_t>(utc.ticks / static_cast<std::int64_t>(pow10(7 - t.scale))),
                   static_cast<std::size_t>(tb));
            out.le(static_cast<std::uint64_t>(utc.days + kDaysTo1900), 3);
            out.u16(static_cast<std::uint16_t>(static_cast<std::int16_t>(when->offsetMinutes)));
            return;
        }
        case tds::kDateTimN:
        case tds::kDateN:
        case tds::kTimeN:
        case tds::kDateTime2N: {
            std::optional<tsql::DateTimeValue> when;
            try {
                when = tsql::dateTimeOf(v.isText() ? v : Value::text(textOf(v), TypeId::VarChar));
            } catch (const std::exception&) {
            }
            if (!when) {
                writeNull(out, t);
                return;
            }
            if (t.code == tds::kDateTimN && t.size == 4) {
                out.u8(4);
                out.u16(static_cast<std::uint16_t>(when->days));
                out.u16(static_cast<std::uint16_t>(when->ticks / (60 * kTicksPerSecond)));
            } else if (t.code == tds::kDateTimN) {
                // DATETIME counts 1/300 s.
                out.u8(8);
                out.u32(static_cast<std::uint32_t>(static_cast<std::int32_t>(when->days)));
                out.u32(static_cast<std::uint32_t>((when->ticks * 3 + 50000) / 100000));
            } else if (t.code == tds::kDateN) {
                out.u8(3);
                out.le(static_cast<std::uint64_t>(when->days + kDaysTo1900), 3);
            } else {
                int tb = timeBytes(t.scale);
                bool withDate = t.code == tds::kDateTime2N;
                out.u8(static_cast<std::uint8_t>(tb + (withDate ? 3 : 0)));
                out.le(static_cast<std::uint64_t>(when->ticks / static_cast<std::int64_t>(pow10(7 - t.scale))),
                       static_cast<std::size_t>(tb));
                if (withDate) {
                    out.le(static_cast<std::uint64_t>(when->days + kDaysTo1900), 3);
                }
            }
            return;
        }
        default: {
            std::string data = bytesOf(v, t);
            if (t.isLegacyLob()) {
                out.u8(16);
                out.raw(std::string(16, '\0'));  // text pointer
                out.raw(std::string(8, '\0'));   // timestamp
                out.u32(static_cast<std::uint32_t>(data.size()));
                out.raw(data);
            } else if (t.isPlp()) {
                writePlp(out, data);
            } else {
                if (data.size() > t.maxBytes) {
                    data.resize(t.maxBytes);
                }
                out.u16(static_cast<std::uint16_t>(data.size()));
                out.raw(data);
            }
        }
    }
}

// ---------------------------------------------------------------- request parameters

namespace {

TypeInfo engineTypeOf(const WireType& w, std::uint32_t maxLength) {
    auto chars = [&](int perChar) {
        return maxLength == tds::kMaxLength || maxLength > 8000 ? TypeInfo::kMax
                                                               : std::max(1, static_cast<int>(maxLength) / perChar);
    };
    switch (w.code) {
        case tds::kInt1: return {TypeId::TinyInt};
        case tds::kInt2: return {TypeId::SmallInt};
        case tds::kInt4: return {TypeId::Int};
        case tds::kInt8: return {TypeId::BigInt};
        case tds::kBit:
        case tds::kBitN: return {TypeId::Bit};
        case tds::kIntN:
            return {w.size == 1 ? TypeId::TinyInt : w.size == 2 ? TypeId::SmallInt : w.size == 8 ? TypeId::BigInt
                                                                                           : TypeId::Int};
        case tds::kFlt4: return {TypeId::Real};
        case tds::kFlt8: return {TypeId::Float};
        case tds::kFltN: return {w.size == 4 ? TypeId::Real : TypeId::Float};
        case tds::kMoney: return {TypeId::Money};
        case tds::kMoney4: return {TypeId::SmallMoney};
        case tds::kMoneyN: return {w.size == 4 ? TypeId::SmallMoney : TypeId::Money};
        case tds::kDateTime: return {TypeId::DateTime};
        case tds::kDateTim4: return {TypeId::SmallDateTime};
        case tds::kDateTimN: return {w.size == 4 ? TypeId::SmallDateTime : TypeId::DateTime};
        case tds::kDateN: return {TypeId::Date};
        case tds::kTimeN: return {TypeId::Time, 0, TypeInfo::fractionPrecision(w.scale), 0};
        case tds::kDateTime2N: return {TypeId::DateTime2, 0, TypeInfo::fractionPrecision(w.scale), 0};
        case tds::kDateTimeOffsetN: return {TypeId::DateTimeOffset, 0, TypeInfo::fractionPrecision(w.scale), 0};
        case tds::kGuid: return {TypeId::UniqueIdentifier};
        case tds::kNumericN:
        case tds::kDecimalN:
        case tds::kNumeric:
        case tds::kDecimal: return {TypeId::Numeric, 0, std::max<int>(1, w.precision), w.scale};
        case tds::kBigChar: return {TypeId::Char, chars(1)};
        case tds::kBigVarChr:
        case tds::kText: return {TypeId::VarChar, chars(1)};
        case tds::kNChar: return {TypeId::NChar, chars(2)};
        case tds::kNVarChar:
        case tds::kNText:
        case tds::kXml: return {TypeId::NVarChar, chars(2)};
        case tds::kBigBinary: return {TypeId::Binary, chars(1)};
        case tds::kBigVarBin:
        case tds::kImage: return {TypeId::VarBinary, chars(1)};
        default: return {TypeId::NVarChar, TypeInfo::kMax};
    }
}

// The code page of CHAR/VARCHAR bytes from their collation: UTF-8, Windows-1250 (Czech and its
// neighbours) or, for everything else, Latin-1.
enum class CodePage { Utf8, Cp1250, Latin1 };
CodePage codePageOf(const std::uint8_t* collation) {
    std::uint32_t info = collation[0] | collation[1] << 8 | collation[2] << 16 | static_cast<std::uint32_t>(collation[3]) << 24;
    if (info & (1u << 26)) {
        return CodePage::Utf8;
    }
    std::uint32_t lcid = info & 0xFFFFF;
    switch (lcid & 0xFFFF) {
        case 0x0405:  // Czech
        case 0x041B:  // Slovak
        case 0x0415:  // Polish
        case 0x040E:  // Hungarian
        case 0x041A:  // Croatian
        case 0x0424:  // Slovenian
        case 0x0418:  // Romanian
        case 0x041C:  // Albanian
            return CodePage::Cp1250;
        default:
            return CodePage::Latin1;
    }
}

std::string decodeChars(const std::uint8_t* p, std::size_t n, CodePage cp) {
    switch (cp) {
        case CodePage::Utf8:
            return std::string(reinterpret_cast<const char*>(p), n);
        case CodePage::Cp1250:
            return cp1250ToUtf8(p, n);
        case CodePage::Latin1: {
            std::string out;
            for (std::size_t i = 0; i < n; ++i) {
                std::uint8_t units[2] = {p[i], 0};
                out += utf16leToUtf8(units, 2);
            }
            return out;
        }
    }
    return {};
}

std::string readPlp(ByteReader& in, bool& isNull) {
    std::uint64_t total = in.u64();
    isNull = total == ~std::uint64_t{0};
    std::string data;
    if (isNull) {
        return data;
    }
    for (;;) {
        std::uint32_t chunk = in.u32();
        if (chunk == 0) {
            break;
        }
        const std::uint8_t* p = in.take(chunk);
        data.append(reinterpret_cast<const char*>(p), chunk);
    }
    return data;
}

// A date/time parameter in the engine's storage form for its type.
Value dateTimeParameter(std::int64_t daysSince1900, std::int64_t ticks, const TypeInfo& type) {
    if (ticks < 0 || ticks >= tsql::DateTimeValue::kTicksPerDay) {
        throw ProtocolError("time of day out of range");
    }
    return tsql::makeDateTimeValue(tsql::DateTimeValue{daysSince1900, ticks}, type);
}

// A DATETIMEOFFSET as it travels: the UTC instant and the offset.
Value dateTimeOffsetParameter(std::int64_t utcDaysSince1900, std::int64_t ticks, int offsetMinutes,
                              const TypeInfo& type) {
    if (ticks < 0 || ticks >= tsql::DateTimeValue::kTicksPerDay) {
        throw ProtocolError("time of day out of range");
    }
    auto v = tsql::DateTimeOffsetValue::fromUtc(tsql::DateTimeValue{utcDaysSince1900, ticks}, offsetMinutes);
    if (!tsql::inOffsetRange(v)) {
        throw ProtocolError("datetimeoffset out of range");
    }
    return tsql::makeDateTimeOffsetValue(v, type);
}

}  // namespace

ParamType readTypeInfo(ByteReader& in) {
    ParamType t;
    WireType& w = t.wire;
    w.code = in.u8();
    std::uint32_t maxLength = 0;
    switch (w.code) {
        case tds::kNull:
        case tds::kInt1:
        case tds::kBit:
        case tds::kInt2:
        case tds::kInt4:
        case tds::kInt8:
        case tds::kFlt4:
        case tds::kFlt8:
        case tds::kMoney:
        case tds::kMoney4:
        case tds::kDateTime:
        case tds::kDateTim4: {
            w.size = w.code == tds::kNull ? 0
                     : w.code == tds::kInt1 || w.code == tds::kBit ? 1
                     : w.code == tds::kInt2 ? 2
                     : w.code == tds::kInt8 || w.code == tds::kFlt8 || w.code == tds::kMoney || w.code == tds::kDateTime ? 8
                                                                                                                          : 4;
            break;
        }
        case tds::kIntN:
        case tds::kBitN:
        case tds::kFltN:
        case tds::kMoneyN:
        case tds::kDateTimN:
        case tds::kGuid:
            w.size = in.u8();
            break;
        case tds::kNumericN:
        case tds::kDecimalN:
        case tds::kNumeric:
        case tds::kDecimal:
            w.size = in.u8();
            w.precision = in.u8();
            w.scale = in.u8();
            if (w.precision > 38 || w.scale > w.precision || w.size > 17) {
                throw ProtocolError("invalid NUMERIC type");
            }
            break;
        case tds::kDateN:
            break;
        case tds::kTimeN:
        case tds::kDateTime2N:
        case tds::kDateTimeOffsetN:
            w.scale = in.u8();
            if (w.scale > 7) {
                throw ProtocolError("invalid time scale");
            }
            break;
        case tds::kBigVarChr:
        case tds::kBigChar:
        case tds::kNVarChar:
        case tds::kNChar:
            w.maxBytes = in.u16();
            maxLength = w.maxBytes;
            t.utf8 = codePageOf(in.take(5)) == CodePage::Utf8;
            t.cp1250 = codePageOf(in.here() - 5) == CodePage::Cp1250;
            break;
        case tds::kBigVarBin:
        case tds::kBigBinary:
            w.maxBytes = in.u16();
            maxLength = w.maxBytes;
            break;
        case tds::kText:
        case tds::kNText:
            in.u32();
            t.utf8 = codePageOf(in.take(5)) == CodePage::Utf8;
            t.cp1250 = codePageOf(in.here() - 5) == CodePage::Cp1250;
            w.maxBytes = tds::kMaxLength;
            maxLength = tds::kMaxLength;
            break;
        case tds::kImage:
            in.u32();
            w.maxBytes = tds::kMaxLength;
            maxLength = tds::kMaxLength;
            break;
        case tds::kXml:
            if (in.u8() != 0) {
                in.bVarchar();
                in.bVarchar();
                in.usVarchar();
            }
            w.maxBytes = tds::kMaxLength;
            maxLength = tds::kMaxLength;
            break;
        default:
            throw ProtocolError("unsupported parameter type " + std::to_string(w.code));
    }
    t.engine = engineTypeOf(w, maxLength);
    w.engineType = t.engine.id;
    return t;
}

Value readValue(ByteReader& in, const ParamType& t) {
    const WireType& w = t.wire;
    const TypeInfo& e = t.engine;
    std::size_t n = w.size;
    switch (w.code) {
        case tds::kNull:
            return Value::null(e);
        case tds::kIntN:
        case tds::kBitN:
        case tds::kFltN:
        case tds::kMoneyN:
        case tds::kDateTimN:
        case tds::kGuid:
        case tds::kNumericN:
        case tds::kDecimalN:
        case tds::kNumeric:
        case tds::kDecimal:
        case tds::kDateN:
        case tds::kTimeN:
        case tds::kDateTime2N:
        case tds::kDateTimeOffsetN:
            n = in.u8();
            if (n == 0) {
                return Value::null(e);
            }
            break;
        default:
            break;
    }
    switch (w.code) {
        case tds::kInt1:
        case tds::kBit:
        case tds::kInt2:
        case tds::kInt4:
        case tds::kInt8:
        case tds::kIntN:
        case tds::kBitN: {
            if (n != 1 && n != 2 && n != 4 && n != 8) {
                throw ProtocolError("invalid integer length");
            }
            std::uint64_t raw = in.le(n);
            std::int64_t v = n == 1   ? static_cast<std::int64_t>(raw)  // TINYINT is unsigned
                             : n == 2 ? static_cast<std::int16_t>(raw)
                             : n == 4 ? static_cast<std::int32_t>(raw)
                                      : static_cast<std::int64_t>(raw);
            if (e.id == TypeId::Bit) {
                v = v != 0;
            }
            return Value(e, v);
        }
        case tds::kFlt4:
        case tds::kFlt8:
        case tds::kFltN: {
            if (n == 4) {
                std::uint32_t bits = in.u32();
                float f;
                std::memcpy(&f, &bits, 4);
                return Value(e, static_cast<double>(f));
            }
            if (n != 8) {
                throw ProtocolError("invalid float length");
            }
            std::uint64_t bits = in.u64();
            double d;
            std::memcpy(&d, &bits, 8);
            return Value(e, d);
        }
        case tds::kMoney:
        case tds::kMoney4:
        case tds::kMoneyN: {
            std::int64_t m;
            if (n == 4) {
                m = static_cast<std::int32_t>(in.u32());
            } else if (n == 8) {
                std::uint64_t hi = in.u32();
                std::uint64_t lo = in.u32();
                m = static_cast<std::int64_t>(hi << 32 | lo);
            } else {
                throw ProtocolError("invalid money length");
            }
            return Value(e, tsql::Decimal{m, 4});
        }
        case tds::kNumericN:
        case tds::kDecimalN:
        case tds::kNumeric:
        case tds::kDecimal: {
            if (n < 2 || n > 17) {
                throw ProtocolError("invalid numeric length");
            }
            bool positive = in.u8() == 1;
            unsigned __int128 u = 0;
            const std::uint8_t* p = in.take(n - 1);
            for (std::size_t i = n - 1; i-- > 0;) {
                u = u << 8 | p[i];
            }
            if (u > static_cast<unsigned __int128>(pow10(38))) {
                throw ProtocolError("numeric value out of range");
            }
            auto v = static_cast<Int128>(u);
            return Value(e, tsql::Decimal{positive ? v : -v, w.scale});
        }
        case tds::kDateTime:
        case tds::kDateTim4:
        case tds::kDateTimN: {
            if (n == 4) {
                std::uint16_t days = in.u16();
                std::uint16_t minutes = in.u16();
                return dateTimeParameter(days, (minutes % 1440) * 60 * kTicksPerSecond, e);
            }
            if (n != 8) {
                throw ProtocolError("invalid datetime length");
            }
            auto days = static_cast<std::int32_t>(in.u32());
            std::uint32_t units = in.u32();
            if (days < -53690 || days > 2958463 || units >= 300u * 86400u) {
                throw ProtocolError("datetime out of range");
            }
            return dateTimeParameter(days, tsql::ticksOfDateTimeUnits(units), e);
        }
        case tds::kDateN: {
            if (n != 3) {
                throw ProtocolError("invalid date length");
            }
            return dateTimeParameter(static_cast<std::int64_t>(in.le(3)) - kDaysTo1900, 0, e);
        }
        case tds::kTimeN:
        case tds::kDateTime2N:
        case tds::kDateTimeOffsetN: {
            std::size_t tb = static_cast<std::size_t>(timeBytes(w.scale));
            bool withDate = w.code != tds::kTimeN;
            std::size_t expected = tb + (withDate ? 3 : 0) + (w.code == tds::kDateTimeOffsetN ? 2 : 0);
            if (n != expected) {
                throw ProtocolError("invalid time length");
            }
            auto ticks = static_cast<std::int64_t>(in.le(tb)) * static_cast<std::int64_t>(pow10(7 - w.scale));
            std::int64_t days = withDate ? static_cast<std::int64_t>(in.le(3)) - kDaysTo1900 : 0;
            if (w.code == tds::kDateTimeOffsetN) {
                auto offset = static_cast<std::int16_t>(in.u16());
                return dateTimeOffsetParameter(days, ticks, offset, e);
            }
            return dateTimeParameter(days, ticks, e);
        }
        case tds::kGuid: {
            if (n != 16) {
                throw ProtocolError("invalid uniqueidentifier length");
            }
            const std::uint8_t* b = in.take(16);
            static constexpr int order[16] = {3, 2, 1, 0, 5, 4, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};
            std::string s;
            char buf[3];
            for (int i = 0; i < 16; ++i) {
                if (i == 4 || i == 6 || i == 8 || i == 10) {
                    s += '-';
                }
                std::snprintf(buf, sizeof buf, "%02X", b[order[i]]);
                s += buf;
            }
            return Value(e, s);
        }
        default:
            break;
    }
    // Character and binary data.
    std::string data;
    bool isNull = false;
    if (w.isPlp() && w.code != tds::kText && w.code != tds::kNText && w.code != tds::kImage) {
        data = readPlp(in, isNull);
    } else if (w.code == tds::kText || w.code == tds::kNText || w.code == tds::kImage) {
        std::uint32_t len = in.u32();
        isNull = len == 0xFFFFFFFF;
        if (!isNull) {
            const std::uint8_t* p = in.take(len);
            data.assign(reinterpret_cast<const char*>(p), len);
        }
    } else {
        std::uint16_t len = in.u16();
        isNull = len == 0xFFFF;
        if (!isNull) {
            if (len > w.maxBytes) {
                throw ProtocolError("value longer than its type");
            }
            const std::uint8_t* p = in.take(len);
            data.assign(reinterpret_cast<const char*>(p), len);
        }
    }
    if (isNull) {
        return Value::null(e);
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    switch (w.code) {
        case tds::kNVarChar:
        case tds::kNChar:
        case tds::kNText:
        case tds::kXml:
            return Value(e, utf16leToUtf8(bytes, data.size()));
        case tds::kBigVarChr:
        case tds::kBigChar:
        case tds::kText:
            return Value(e, decodeChars(bytes, data.size(),
                                        t.utf8     ? CodePage::Utf8
                                        : t.cp1250 ? CodePage::Cp1250
                                                   : CodePage::Latin1));
        default:
            return Value(e, tsql::Blob(data.begin(), data.end()));
    }
}

}  // namespace tsqld
