// String builtins: LEN, DATALENGTH, LEFT, RIGHT, SUBSTRING, trimming, case, REPLACE, REPLICATE,
// SPACE, STR, CHARINDEX, PATINDEX, STUFF, CHAR, NCHAR, ASCII, UNICODE, QUOTENAME, REVERSE, CONCAT.
#include <algorithm>

#include "types/BuiltinSupport.h"
#include "types/Collation.h"
#include "types/Hash.h"
#include "types/Like.h"
#include "types/NumberText.h"
#include "types/SqlErrors.h"

namespace tsql::builtin {

namespace {

constexpr int kMax = TypeInfo::kMax;

bool isMaxString(const TypeInfo& t) {
    return t.length == kMax || isLobType(t.id);
}

// A string argument's own type, or varchar(30) for a non-string converted to text.
TypeInfo stringArgType(const TypeInfo& t) {
    if (isStringType(t.id)) {
        if (t.id == TypeId::Text) {
            return {TypeId::VarChar, kMax};
        }
        if (t.id == TypeId::NText) {
            return {TypeId::NVarChar, kMax};
        }
        return {t.id == TypeId::Char    ? TypeId::VarChar
                : t.id == TypeId::NChar ? TypeId::NVarChar
                                        : t.id,
                t.length == 0 ? 30 : t.length};
    }
    return {TypeId::VarChar, 30};
}

TypeInfo sameString(ArgTypes t) {
    return stringArgType(t[0]);
}

TypeInfo lengthType(ArgTypes t) {
    return {isMaxString(t[0]) ? TypeId::BigInt : TypeId::Int};
}

TypeInfo stringMaxOf(ArgTypes t) {
    bool max = std::any_of(t.begin(), t.end(), isMaxString);
    TypeInfo r = stringOf(t, 0);
    r.length = max ? kMax : (isUnicodeType(r.id) ? 4000 : 8000);
    return r;
}

std::u32string chars(const Value& v) {
    return utf8ToUtf32(textArg(v));
}

Value textValue(std::u32string s) {
    return Value::text(utf32ToUtf8(s));
}

bool sameLetter(char32_t a, char32_t b) {
    return lowerChar(a) == lowerChar(b);
}

// Position of `needle` in `hay` from `from` (0-based), characters compared under the collation
// (case-insensitive under the default); npos when absent.
std::size_t findText(const std::u32string& hay, const std::u32string& needle, std::size_t from,
                     CollationId collation) {
    if (needle.empty() || needle.size() > hay.size()) {
        return std::u32string::npos;
    }
    const bool byDefault = collation == kDefaultCollation;
    for (std::size_t i = from; i + needle.size() <= hay.size(); ++i) {
        bool match = true;
        for (std::size_t k = 0; k < needle.size(); ++k) {
            if (byDefault ? !sameLetter(hay[i + k], needle[k]) : !sameLikeChar(needle[k], hay[i + k], collation)) {
                match = false;
                break;
            }
        }
        if (match) {
            return i;
        }
    }
    return std::u32string::npos;
}

Value lenEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    return Value::integer(static_cast<std::int64_t>(utf8Length(trimTrailingBlanks(textArg(a[0])))));
}

Value datalengthEval(Args a, const FunctionContext&) {
    const Value& v = a[0];
    if (v.isNull()) {
        return Value::null();
    }
    TypeInfo t = staticTypeOf(v);
    if (isStringType(t.id)) {
        // one byte per character of the single-byte code page, two per UTF-16 unit
        std::int64_t n = isUnicodeType(t.id) ? static_cast<std::int64_t>(utf8ToUtf16le(v.asText()).size())
                                             : static_cast<std::int64_t>(utf8Length(v.asText()));
        return Value::integer(n);
    }
    if (v.isBlob()) {
        return Value::integer(static_cast<std::int64_t>(v.asBlob().size()));
    }
    return Value::integer(byteLength(t));
}

void checkLength(std::int64_t n, const char* function) {
    if (n < 0) {
        throwSqlError(536 + (std::string_view(function) == "substring" ? 1 : 0),
                      std::string("Invalid length parameter passed to the ") + function + " function.");
    }
}

Value leftEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    std::int64_t n = intArg(a[1]);
    checkLength(n, "left");
    std::u32string s = chars(a[0]);
    return textValue(s.substr(
        0, static_cast<std::size_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(s.size())))));
}

Value rightEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    std::int64_t n = intArg(a[1]);
    checkLength(n, "right");
    std::u32string s = chars(a[0]);
    std::size_t keep =
        static_cast<std::size_t>(std::min<std::int64_t>(n, static_cast<std::int64_t>(s.size())));
    return textValue(s.substr(s.size() - keep));
}

Value substringEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    // clamped so that start + length cannot overflow; no string comes near these lengths
    constexpr std::int64_t kFar = std::int64_t{1} << 40;
    std::int64_t start = std::clamp<std::int64_t>(intArg(a[1]), -kFar, kFar);
    std::int64_t length = intArg(a[2]);
    checkLength(length, "substring");
    length = std::min(length, kFar);
    if (staticTypeOf(a[0]).id == TypeId::VarBinary || a[0].isBlob()) {
        const Blob& b = a[0].asBlob();
        std::int64_t from = std::max<std::int64_t>(start, 1);
        std::int64_t to = std::min<std::int64_t>(start + length, static_cast<std::int64_t>(b.size()) + 1);
        Blob r;
        if (to > from) {
            r.assign(b.begin() + (from - 1), b.begin() + (to - 1));
        }
        return Value::binary(std::move(r));
    }
    std::u32string s = chars(a[0]);
    std::int64_t from = std::max<std::int64_t>(start, 1);
    std::int64_t to = std::min<std::int64_t>(start + length, static_cast<std::int64_t>(s.size()) + 1);
    if (to <= from) {
        return Value::text("");
    }
    return textValue(s.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from)));
}

TypeInfo substringType(ArgTypes t) {
    if (isBinaryType(t[0].id)) {
        return {TypeId::VarBinary, t[0].length == 0 ? kMax : t[0].length};
    }
    return stringArgType(t[0]);
}

Value ltrimEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    std::string s = textArg(a[0]);
    std::size_t b = s.find_first_not_of(' ');
    return Value::text(b == std::string::npos ? "" : s.substr(b));
}

Value rtrimEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    return Value::text(std::string(trimTrailingBlanks(textArg(a[0]))));
}

Value trimEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    std::string s(trimTrailingBlanks(textArg(a[0])));
    std::size_t b = s.find_first_not_of(' ');
    return Value::text(b == std::string::npos ? "" : s.substr(b));
}

Value upperEval(Args a, const FunctionContext&) {
    return a[0].isNull() ? Value::null() : Value::text(upperText(textArg(a[0])));
}

Value lowerEval(Args a, const FunctionContext&) {
    return a[0].isNull() ? Value::null() : Value::text(lowerText(textArg(a[0])));
}

Value reverseEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    std::u32string s = chars(a[0]);
    std::reverse(s.begin(), s.end());
    return textValue(s);
}

Value replaceEval(Args a, const FunctionContext& ctx) {
    if (anyNull(a)) {
        return Value::null();
    }
    std::u32string s = chars(a[0]);
    std::u32string find = chars(a[1]);
    std::u32string with = chars(a[2]);
    std::u32string out;
    std::size_t pos = 0;
    while (true) {
        std::size_t hit = findText(s, find, pos, ctx.collation);
        if (hit == std::u32string::npos) {
            break;
        }
        out.append(s, pos, hit - pos);
        out += with;
        pos = hit + find.size();
    }
    out.append(s, pos, std::u32string::npos);
    return textValue(out);
}

Value replicateEval(Args a, const FunctionContext& ctx) {
    if (anyNull(a)) {
        return Value::null();
    }
    std::int64_t n = intArg(a[1]);
    if (n < 0) {
        return Value::null();
    }
    TypeInfo t = staticTypeOf(a[0]);
    if (!isMaxString(t)) {
        // without (MAX) the result stops at 8000 bytes: 8000 characters, or 4000 of nvarchar
        std::int64_t limit = isUnicodeType(t.id) ? 4000 : 8000;
        std::u32string unit = chars(a[0]);
        std::u32string out;
        while (!unit.empty() && static_cast<std::int64_t>(out.size()) < limit && n-- > 0) {
            out += unit;
        }
        return textValue(out.substr(0, static_cast<std::size_t>(limit)));
    }
    // (MAX): the whole result, built once in its final form, or an error before any of it when
    // SQL Server could not hold it or the session may not take it.
    const std::string& unit = textArg(a[0]);
    if (unit.empty() || n == 0) {
        return Value::text("");
    }
    std::uint64_t count = static_cast<std::uint64_t>(n);
    std::uint64_t stored = storedTextBytes(unit, isUnicodeType(t.id));
    if (count > kMaxLobBytes / stored) {
        throwLobTooLarge();
    }
    checkValueSize(stored * count, unit.size() * count, ctx.memoryLimitBytes);
    std::size_t total = static_cast<std::size_t>(unit.size() * count);
    std::string out;
    out.reserve(total);
    out.append(unit);
    while (out.size() <= total / 2) {
        out.append(out);  // doubling: a handful of large copies instead of n small ones
    }
    out.append(out.data(), total - out.size());
    return Value::text(std::move(out));
}

Value spaceEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    std::int64_t n = intArg(a[0]);
    if (n < 0) {
        return Value::null();
    }
    return Value::text(std::string(static_cast<std::size_t>(std::min<std::int64_t>(n, 8000)), ' '));
}

TypeInfo spaceType(ArgTypes) {
    return {TypeId::VarChar, 8000};
}

Value strEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    double v = floatArg(a[0]);
    std::int64_t length = a.size() > 1 ? intArg(a[1]) : 10;
    std::int64_t decimals = a.size() > 2 ? intArg(a[2]) : 0;
    if (length <= 0 || length > 8000 || decimals < 0) {
        return Value::null();
    }
    decimals = std::min<std::int64_t>(decimals, 16);
    std::string text = formatFixed(v, static_cast<int>(decimals));
    // fewer decimals when the whole number fits but the decimals do not
    while (static_cast<std::int64_t>(text.size()) > length && decimals > 0) {
        --decimals;
        text = formatFixed(v, static_cast<int>(decimals));
    }
    if (static_cast<std::int64_t>(text.size()) > length) {
        return Value::text(std::string(static_cast<std::size_t>(length), '*'), TypeId::VarChar);
    }
    return Value::text(std::string(static_cast<std::size_t>(length) - text.size(), ' ') + text,
                       TypeId::VarChar);
}

TypeInfo strType(ArgTypes) {
    return {TypeId::VarChar, 8000};
}

Value charindexEval(Args a, const FunctionContext& ctx) {
    if (anyNull(a)) {
        return Value::null();
    }
    std::u32string find = chars(a[0]);
    std::u32string s = chars(a[1]);
    std::int64_t start = a.size() > 2 ? intArg(a[2]) : 1;
    std::size_t from = static_cast<std::size_t>(std::max<std::int64_t>(start, 1) - 1);
    std::size_t hit = findText(s, find, from, ctx.collation);
    return Value::integer(hit == std::u32string::npos ? 0 : static_cast<std::int64_t>(hit) + 1);
}

TypeInfo charindexType(ArgTypes t) {
    return {isMaxString(t[1]) ? TypeId::BigInt : TypeId::Int};
}

Value patindexEval(Args a, const FunctionContext& ctx) {
    if (anyNull(a)) {
        return Value::null();
    }
    std::string pattern = textArg(a[0]);
    std::u32string s = chars(a[1]);
    bool anchored = pattern.empty() || pattern.front() != '%';
    std::string rest = anchored ? pattern : pattern.substr(1);
    std::size_t last = anchored ? 0 : s.size();
    for (std::size_t i = 0; i <= last && i <= s.size(); ++i) {
        if (likeMatch(utf32ToUtf8(s.substr(i)), rest, std::nullopt, false, ctx.collation)) {
            return Value::integer(static_cast<std::int64_t>(i) + 1);
        }
    }
    return Value::integer(0);
}

Value stuffEval(Args a, const FunctionContext&) {
    if (a[0].isNull() || a[1].isNull() || a[2].isNull()) {
        return Value::null();
    }
    std::u32string s = chars(a[0]);
    std::int64_t start = intArg(a[1]);
    std::int64_t length = intArg(a[2]);
    if (start < 1 || start > static_cast<std::int64_t>(s.size()) || length < 0) {
        return Value::null();
    }
    std::u32string with = a[3].isNull() ? std::u32string{} : chars(a[3]);
    std::size_t from = static_cast<std::size_t>(start - 1);
    std::size_t cut =
        static_cast<std::size_t>(std::min<std::int64_t>(length, static_cast<std::int64_t>(s.size() - from)));
    s.replace(from, cut, with);
    return textValue(s);
}

Value charEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    std::int64_t n = intArg(a[0]);
    if (n < 0 || n > 255) {
        return Value::null();
    }
    return Value::text(utf8FromChar(static_cast<char32_t>(n)), TypeId::Char);
}

Value ncharEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    std::int64_t n = intArg(a[0]);
    if (n < 0 || n > 0x10FFFF || (n >= 0xD800 && n <= 0xDFFF)) {
        return Value::null();
    }
    return Value::text(utf8FromChar(static_cast<char32_t>(n)), TypeId::NChar);
}

TypeInfo charType(ArgTypes) {
    return {TypeId::Char, 1};
}
TypeInfo ncharType(ArgTypes) {
    return {TypeId::NChar, 1};
}

Value asciiEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    std::u32string s = chars(a[0]);
    if (s.empty()) {
        return Value::null();
    }
    return Value::integer(s[0] <= 255 ? static_cast<std::int64_t>(s[0]) : '?');
}

Value unicodeEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    std::u32string s = chars(a[0]);
    if (s.empty()) {
        return Value::null();
    }
    return Value::integer(static_cast<std::int64_t>(s[0]));
}

Value quotenameEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    std::u32string s = chars(a[0]);
    char32_t open = U'[';
    if (a.size() > 1) {
        std::u32string q = chars(a[1]);
        open = q.empty() ? U'[' : q[0];
    }
    char32_t close;
    switch (open) {
        case U'[':
        case U']':
            open = U'[';
            close = U']';
            break;
        case U'"':
            close = U'"';
            break;
        case U'\'':
            close = U'\'';
            break;
        case U'(':
        case U')':
            open = U'(';
            close = U')';
            break;
        case U'<':
        case U'>':
            open = U'<';
            close = U'>';
            break;
        case U'{':
        case U'}':
            open = U'{';
            close = U'}';
            break;
        case U'`':
            close = U'`';
            break;
        default:
            return Value::null();
    }
    if (s.size() > 128) {
        return Value::null();
    }
    std::u32string out(1, open);
    for (char32_t c : s) {
        out += c;
        if (c == close) {
            out += c;
        }
    }
    out += close;
    return textValue(out);
}

TypeInfo quotenameType(ArgTypes) {
    return {TypeId::NVarChar, 258};
}

Value concatEval(Args a, const FunctionContext&) {
    std::string out;
    for (const Value& v : a) {
        if (!v.isNull()) {
            out += textArg(v);
        }
    }
    return Value::text(out);
}

// TRANSLATE(text, from, to): each character of `from` replaced by the one at its place in `to`.
Value translateEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    std::u32string text = chars(a[0]);
    std::u32string from = chars(a[1]);
    std::u32string to = chars(a[2]);
    if (from.size() != to.size()) {
        throwSqlError(
            9828,
            "The second and third arguments of the TRANSLATE built-in function must contain an equal "
            "number of characters.");
    }
    for (char32_t& c : text) {
        for (std::size_t i = 0; i < from.size(); ++i) {
            if (sameLetter(c, from[i])) {
                c = to[i];
                break;
            }
        }
    }
    return textValue(text);
}

// CONCAT_WS(separator, ...): the non-NULL values joined by the separator.
Value concatWsEval(Args a, const FunctionContext&) {
    std::string separator = a[0].isNull() ? "" : textArg(a[0]);
    std::string out;
    bool first = true;
    for (std::size_t i = 1; i < a.size(); ++i) {
        if (a[i].isNull()) {
            continue;
        }
        if (!first) {
            out += separator;
        }
        out += textArg(a[i]);
        first = false;
    }
    return Value::text(out);
}

TypeInfo concatType(ArgTypes t) {
    int length = 0;
    bool max = false;
    for (const TypeInfo& a : t) {
        TypeInfo s = stringArgType(a);
        max = max || s.length == kMax;
        length += s.length;
    }
    TypeInfo r = stringOf(t, 0);
    r.length = max || length > (isUnicodeType(r.id) ? 4000 : 8000) ? kMax : std::max(length, 1);
    return r;
}

constexpr BuiltinFunction kString[] = {
    {"LEN", 1, 1, lengthType, typed<lenEval, lengthType>},
    {"DATALENGTH", 1, 1, lengthType, typed<datalengthEval, lengthType>},
    {"LEFT", 2, 2, sameString, typed<leftEval, sameString>},
    {"RIGHT", 2, 2, sameString, typed<rightEval, sameString>},
    {"SUBSTRING", 3, 3, substringType, typed<substringEval, substringType>},
    {"LTRIM", 1, 1, sameString, typed<ltrimEval, sameString>},
    {"RTRIM", 1, 1, sameString, typed<rtrimEval, sameString>},
    {"TRIM", 1, 1, sameString, typed<trimEval, sameString>},
    {"UPPER", 1, 1, sameString, typed<upperEval, sameString>},
    {"LOWER", 1, 1, sameString, typed<lowerEval, sameString>},
    {"REVERSE", 1, 1, sameString, typed<reverseEval, sameString>},
    {"REPLACE", 3, 3, stringMaxOf, typed<replaceEval, stringMaxOf>},
    {"REPLICATE", 2, 2, stringMaxOf, typed<replicateEval, stringMaxOf>},
    {"SPACE", 1, 1, spaceType, typed<spaceEval, spaceType>},
    {"STR", 1, 3, strType, typed<strEval, strType>},
    {"CHARINDEX", 2, 3, charindexType, typed<charindexEval, charindexType>},
    {"PATINDEX", 2, 2, charindexType, typed<patindexEval, charindexType>},
    {"STUFF", 4, 4, sameString, typed<stuffEval, sameString>},
    {"CHAR", 1, 1, charType, typed<charEval, charType>},
    {"NCHAR", 1, 1, ncharType, typed<ncharEval, ncharType>},
    {"ASCII", 1, 1, intResult, typed<asciiEval, intResult>},
    {"UNICODE", 1, 1, intResult, typed<unicodeEval, intResult>},
    {"QUOTENAME", 1, 2, quotenameType, typed<quotenameEval, quotenameType>},
    {"CONCAT", 2, 254, concatType, typed<concatEval, concatType>},
    {"TRANSLATE", 3, 3, sameString, typed<translateEval, sameString>},
    {"CONCAT_WS", 3, 254, concatType, typed<concatWsEval, concatType>},
};

}  // namespace

std::span<const BuiltinFunction> stringFunctions() {
    return kString;
}

}  // namespace tsql::builtin
