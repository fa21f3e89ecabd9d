#include "types/Collation.h"

#include <algorithm>
#include <cctype>
#include <iterator>

#include "types/SqlErrors.h"

namespace tsql {

namespace {

constexpr char32_t kReplacement = 0xFFFD;

// Base letters of U+0100..U+017F (Latin Extended-A), in code point order.
constexpr std::string_view kExtendedABase =
    "AaAaAaCcCcCcCcDdDdEeEeEeEeEeGgGgGgGgHhHhIiIiIiIiIiIiJjKkkLlLlLlLlLlNnNnNnnNnOoOoOoOoRrRrRrSsSsSsSsTtTtTt"
    "UuUuUuUuUu"
    "UuWwYyYZzZzZzs";
// Base letters of U+00C0..U+00FF (Latin-1 Supplement); '*' keeps the character itself.
constexpr std::string_view kLatin1Base = "AAAAAAACEEEEIIIIDNOOOOO*OUUUUYTsaaaaaaaceeeeiiiidnooooo*ouuuuyty";

char32_t baseLetter(char32_t c) {
    if (c >= 0xC0 && c <= 0xFF) {
        char b = kLatin1Base[c - 0xC0];
        return b == '*' ? c : static_cast<char32_t>(b);
    }
    if (c >= 0x100 && c <= 0x17F) {
        return static_cast<char32_t>(kExtendedABase[c - 0x100]);
    }
    return c;
}

bool isAsciiUpper(char32_t c) {
    return c >= 'A' && c <= 'Z';
}

// Primary weight: the letter without accent and case.
char32_t primaryWeight(char32_t c) {
    return lowerChar(baseLetter(c));
}

}  // namespace

char32_t lowerChar(char32_t c) {
    if (c < 0x80) {
        return isAsciiUpper(c) ? c + 32 : c;
    }
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) {
        return c + 32;
    }
    if (c >= 0x100 && c <= 0x17F) {
        if (c == 0x130) {
            return 'i';
        }
        if (c == 0x178) {
            return 0xFF;
        }
        char b = kExtendedABase[c - 0x100];
        return isAsciiUpper(static_cast<char32_t>(b)) && c < 0x17F ? c + 1 : c;
    }
    if ((c >= 0x391 && c <= 0x3AB && c != 0x3A2) || (c >= 0x410 && c <= 0x42F)) {
        return c + 32;
    }
    if (c >= 0x400 && c <= 0x40F) {
        return c + 80;
    }
    return c;
}

char32_t upperChar(char32_t c) {
    if (c < 0x80) {
        return c >= 'a' && c <= 'z' ? c - 32 : c;
    }
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) {
        return c - 32;
    }
    if (c == 0xFF) {
        return 0x178;
    }
    if (c >= 0x101 && c <= 0x17F) {
        if (c == 0x131) {
            return 'I';
        }
        if (c == 0x17F) {
            return 'S';
        }
        char32_t prev = c - 1;
        return lowerChar(prev) == c && prev != c ? prev : c;
    }
    if ((c >= 0x3B1 && c <= 0x3CB && c != 0x3C2) || (c >= 0x430 && c <= 0x44F)) {
        return c - 32;
    }
    if (c >= 0x450 && c <= 0x45F) {
        return c - 80;
    }
    return c;
}

std::u32string utf8ToUtf32(std::string_view s) {
    std::u32string out;
    out.reserve(s.size());
    std::size_t i = 0;
    while (i < s.size()) {
        auto b = static_cast<unsigned char>(s[i]);
        int extra = b < 0x80 ? 0 : (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        char32_t c = extra == 0 ? b : extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((n & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            c = (c << 6) | (n & 0x3F);
        }
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(c);
        i += static_cast<std::size_t>(extra) + 1;
    }
    return out;
}

std::string utf8FromChar(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

std::string utf32ToUtf8(std::u32string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char32_t c : text) {
        out += utf8FromChar(c);
    }
    return out;
}

std::size_t utf8Length(std::string_view s) {
    std::size_t n = 0;
    for (char c : s) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            ++n;
        }
    }
    return n;
}

std::string_view trimTrailingBlanks(std::string_view text) {
    std::size_t e = text.size();
    while (e > 0 && text[e - 1] == ' ') {
        --e;
    }
    return text.substr(0, e);
}

std::string_view trimWhitespace(std::string_view text) {
    auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && blank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && blank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

std::string upperText(std::string_view utf8) {
    std::u32string t = utf8ToUtf32(utf8);
    for (char32_t& c : t) {
        c = upperChar(c);
    }
    return utf32ToUtf8(t);
}

std::string lowerText(std::string_view utf8) {
    std::u32string t = utf8ToUtf32(utf8);
    for (char32_t& c : t) {
        c = lowerChar(c);
    }
    return utf32ToUtf8(t);
}

namespace {

// The supported collations; the first is the database default.
constexpr Collation kCollations[] = {
    {"Czech_CI_AS", "TSQL", "Czech, case-insensitive, accent-sensitive, kanatype-insensitive, width-insensitive",
     true, false, true, false, 1029, 1250},
    {"Czech_CS_AS", "TSQL_CZECH_CS_AS",
     "Czech, case-sensitive, accent-sensitive, kanatype-insensitive, width-insensitive", true, true, true, false,
     1029, 1250},
    {"Czech_CI_AI", "TSQL_CZECH_CI_AI",
     "Czech, case-insensitive, accent-insensitive, kanatype-insensitive, width-insensitive", true, false, false,
     false, 1029, 1250},
    {"Czech_CS_AI", "TSQL_CZECH_CS_AI",
     "Czech, case-sensitive, accent-insensitive, kanatype-insensitive, width-insensitive", true, true, false,
     false, 1029, 1250},
    {"Czech_BIN", "TSQL_CZECH_BIN", "Czech, binary sort", true, true, true, true, 1029, 1250},
    {"Czech_BIN2", "TSQL_CZECH_BIN2", "Czech, binary code point comparison sort", true, true, true, true, 1029,
     1250},
    {"Latin1_General_CI_AS", "TSQL_LATIN1_GENERAL_CI_AS",
     "Latin1-General, case-insensitive, accent-sensitive, kanatype-insensitive, width-insensitive", false, false,
     true, false, 1033, 1252},
    {"Latin1_General_CS_AS", "TSQL_LATIN1_GENERAL_CS_AS",
     "Latin1-General, case-sensitive, accent-sensitive, kanatype-insensitive, width-insensitive", false, true,
     true, false, 1033, 1252},
    {"Latin1_General_CI_AI", "TSQL_LATIN1_GENERAL_CI_AI",
     "Latin1-General, case-insensitive, accent-insensitive, kanatype-insensitive, width-insensitive", false,
     false, false, false, 1033, 1252},
    {"Latin1_General_CS_AI", "TSQL_LATIN1_GENERAL_CS_AI",
     "Latin1-General, case-sensitive, accent-insensitive, kanatype-insensitive, width-insensitive", false, true,
     false, false, 1033, 1252},
    {"Latin1_General_BIN", "TSQL_LATIN1_GENERAL_BIN", "Latin1-General, binary sort", false, true, true, true,
     1033, 1252},
    {"Latin1_General_BIN2", "TSQL_LATIN1_GENERAL_BIN2", "Latin1-General, binary code point comparison sort",
     false, true, true, true, 1033, 1252},
    {"SQL_Latin1_General_CP1_CI_AS", "TSQL_SQL_LATIN1_GENERAL_CP1_CI_AS",
     "Latin1-General, case-insensitive, accent-sensitive, kanatype-insensitive, width-insensitive for Unicode "
     "Data, SQL Server Sort Order 52 on Code Page 1252 for non-Unicode Data",
     false, false, true, false, 1033, 1252},
    {"SQL_Latin1_General_CP1_CS_AS", "TSQL_SQL_LATIN1_GENERAL_CP1_CS_AS",
     "Latin1-General, case-sensitive, accent-sensitive, kanatype-insensitive, width-insensitive for Unicode "
     "Data, SQL Server Sort Order 51 on Code Page 1252 for non-Unicode Data",
     false, true, true, false, 1033, 1252},
};

bool sameNameAscii(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) {
        return false;
    }
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

// The next character of UTF-8 text at i (advanced past it); invalid bytes read as U+FFFD.
char32_t nextChar(std::string_view s, std::size_t& i) {
    auto b = static_cast<unsigned char>(s[i]);
    if (b < 0x80) {
        ++i;
        return b;
    }
    int extra = (b >> 5) == 6 ? 1 : (b >> 4) == 14 ? 2 : (b >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + static_cast<std::size_t>(extra) >= s.size()) {
        ++i;
        return kReplacement;
    }
    char32_t c = extra == 1 ? (b & 0x1F) : extra == 2 ? (b & 0x0F) : (b & 0x07);
    for (int k = 1; k <= extra; ++k) {
        auto n = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
        if ((n & 0xC0) != 0x80) {
            ++i;
            return kReplacement;
        }
        c = (c << 6) | (n & 0x3F);
    }
    i += static_cast<std::size_t>(extra) + 1;
    return c;
}

bool isCzechLetterOfItsOwn(char32_t lower) {
    return lower == 0x10D || lower == 0x159 || lower == 0x161 || lower == 0x17E;  // č ř š ž
}

// Primary weights: the letter without accent and case, shifted to leave room for the Czech
// letters after their base letter (č after c, ch after h).
std::uint32_t primaryOf(char32_t c, bool czech) {
    char32_t lower = lowerChar(c);
    std::uint32_t w = static_cast<std::uint32_t>(lowerChar(baseLetter(c))) << 1;
    return czech && isCzechLetterOfItsOwn(lower) ? w | 1 : w;
}

constexpr std::uint32_t kCzechCh = (static_cast<std::uint32_t>('h') << 1) | 1;

// Reads collation elements (one character, or the Czech "ch") from UTF-8 text.
struct ElementReader {
    std::string_view text;
    bool czech;
    std::size_t i = 0;
    bool ascii = true;  // every character so far was ASCII

    bool done() const { return i >= text.size(); }
    std::uint32_t next() {
        char32_t c = nextChar(text, i);
        if (c >= 0x80) {
            ascii = false;
        } else if (czech && (c == 'c' || c == 'C') && i < text.size() && (text[i] == 'h' || text[i] == 'H')) {
            ++i;
            return kCzechCh;
        }
        return primaryOf(c, czech);
    }
};

int sign(long long d) {
    return d < 0 ? -1 : d > 0 ? 1 : 0;
}

int compareCodePoints(std::string_view a, std::string_view b) {
    // UTF-8 bytes order as their code points do.
    int c = a.compare(b);
    return sign(c);
}

// After equal letters: the first character that differs in `level` decides (accent: its
// lower-case form, case: lower case first).
template <typename Key>
int compareCharacters(std::string_view a, std::string_view b, Key key) {
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < a.size() && j < b.size()) {
        auto x = key(nextChar(a, i));
        auto y = key(nextChar(b, j));
        if (x != y) {
            return x < y ? -1 : 1;
        }
    }
    return 0;
}

// Drops the bytes both texts start with: the same characters weigh the same. The cut goes back
// to the start of a character, and before a "c" that may begin a Czech "ch".
void skipCommonPrefix(std::string_view& a, std::string_view& b, bool czech) {
    std::size_t d = static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + static_cast<std::ptrdiff_t>(std::min(a.size(), b.size())), b.begin()).first - a.begin());
    auto continuation = [](std::string_view s, std::size_t i) {
        return i < s.size() && (static_cast<unsigned char>(s[i]) & 0xC0) == 0x80;
    };
    while (d > 0 && (continuation(a, d) || continuation(b, d))) {
        --d;
    }
    if (czech && d > 0 && (a[d - 1] == 'c' || a[d - 1] == 'C')) {
        --d;
    }
    a.remove_prefix(d);
    b.remove_prefix(d);
}

char asciiLower(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
}

// Plain ASCII texts, the usual codes and numbers, without decoding: nothing when either holds
// another character.
std::optional<int> compareAscii(std::string_view a, std::string_view b, const Collation& c) {
    const std::size_t n = std::min(a.size(), b.size());
    std::size_t i = 0;
    for (; i < n; ++i) {
        const auto ua = static_cast<unsigned char>(a[i]);
        const auto ub = static_cast<unsigned char>(b[i]);
        if ((ua | ub) >= 0x80) {
            return std::nullopt;
        }
        const char la = asciiLower(a[i]);
        const char lb = asciiLower(b[i]);
        const bool cha = c.czech && la == 'c' && i + 1 < a.size() && asciiLower(a[i + 1]) == 'h';
        const bool chb = c.czech && lb == 'c' && i + 1 < b.size() && asciiLower(b[i + 1]) == 'h';
        if (la == lb && cha == chb) {
            continue;
        }
        const std::uint32_t wa = cha ? kCzechCh : static_cast<std::uint32_t>(la) << 1;
        const std::uint32_t wb = chb ? kCzechCh : static_cast<std::uint32_t>(lb) << 1;
        if (wa != wb) {
            return wa < wb ? -1 : 1;
        }
    }
    for (std::size_t k = i; k < a.size() || k < b.size(); ++k) {  // the rest of the longer one
        if (static_cast<unsigned char>(k < a.size() ? a[k] : b[k]) >= 0x80) {
            return std::nullopt;
        }
    }
    if (a.size() != b.size()) {
        return a.size() < b.size() ? -1 : 1;
    }
    if (c.caseSensitive) {
        for (std::size_t k = 0; k < n; ++k) {
            if (a[k] != b[k]) {
                return a[k] >= 'a' && a[k] <= 'z' ? -1 : 1;  // lower case first
            }
        }
    }
    return 0;
}

}  // namespace

const Collation& collation(CollationId id) {
    return kCollations[id < std::size(kCollations) ? id : 0];
}

namespace {

// 468; SQL Server names the right operand's collation first.
[[noreturn]] void throwConflict(CollationOf a, CollationOf b, std::string_view operation) {
    Message m;
    m.number = 468;
    m.severity = 16;
    m.state = 9;
    m.text = "Cannot resolve the collation conflict between \"" + std::string(collation(b.id).name) + "\" and \"" +
             std::string(collation(a.id).name) + "\" in the " + std::string(operation) + " operation.";
    throw SqlError(std::move(m));
}

}  // namespace

std::size_t collationCount() {
    return std::size(kCollations);
}

std::optional<CollationId> findCollation(std::string_view name) {
    if (sameNameAscii(name, "DATABASE_DEFAULT")) {
        return kDefaultCollation;
    }
    for (std::size_t i = 0; i < std::size(kCollations); ++i) {
        if (sameNameAscii(name, kCollations[i].name)) {
            return static_cast<CollationId>(i);
        }
    }
    return std::nullopt;
}

CollationId collationNamed(std::string_view name) {
    if (auto id = findCollation(name)) {
        return *id;
    }
    throwSqlError(448, "Invalid collation '" + std::string(name) + "'.");
}

CollationOf combineCollations(CollationOf a, CollationOf b, std::string_view operation) {
    if (a == b) {
        return a;
    }
    if (a.label == CollationLabel::Explicit && b.label == CollationLabel::Explicit) {
        if (a.id == b.id) {
            return a;
        }
        throwConflict(a, b, operation);
    }
    if (a.label == CollationLabel::Explicit || b.label == CollationLabel::Explicit) {
        return a.label == CollationLabel::Explicit ? a : b;
    }
    if (a.label == CollationLabel::None || b.label == CollationLabel::None) {
        return a.label == CollationLabel::None ? a : b;
    }
    if (a.label == CollationLabel::Implicit && b.label == CollationLabel::Implicit) {
        return a.id == b.id ? a : CollationOf{a.id, CollationLabel::None, b.id};
    }
    if (a.label == CollationLabel::Implicit || b.label == CollationLabel::Implicit) {
        return a.label == CollationLabel::Implicit ? a : b;
    }
    return a;  // both coercible-default
}

CollationId comparisonCollation(CollationOf a, CollationOf b, std::string_view operation) {
    if (a.id == b.id && a.label != CollationLabel::None && b.label != CollationLabel::None) {
        return a.id;
    }
    // An operand without a collation names the two that met in it.
    if (a.label == CollationLabel::None && b.label != CollationLabel::Explicit) {
        throwConflict({a.id}, {a.other}, operation);
    }
    if (b.label == CollationLabel::None && a.label != CollationLabel::Explicit) {
        throwConflict({b.id}, {b.other}, operation);
    }
    if (a.label == CollationLabel::Implicit && b.label == CollationLabel::Implicit) {
        throwConflict(a, b, operation);
    }
    return combineCollations(a, b, operation).id;
}

int compareText(std::string_view a, std::string_view b) {
    return compareText(a, b, kDefaultCollation);
}

int compareText(std::string_view a, std::string_view b, CollationId id) {
    const Collation& c = collation(id);
    a = trimTrailingBlanks(a);
    b = trimTrailingBlanks(b);
    if (c.binary) {
        return compareCodePoints(a, b);
    }
    skipCommonPrefix(a, b, c.czech);
    if (a.empty() && b.empty()) {
        return 0;
    }
    if (std::optional<int> r = compareAscii(a, b, c)) {
        return *r;
    }
    ElementReader x{a, c.czech};
    ElementReader y{b, c.czech};
    while (!x.done() && !y.done()) {
        std::uint32_t px = x.next();
        std::uint32_t py = y.next();
        if (px != py) {
            return px < py ? -1 : 1;
        }
    }
    if (!x.done() || !y.done()) {
        return x.done() ? -1 : 1;
    }
    // The same letters: accents decide, then case. ASCII letters of the same weight are the same
    // letter in either case.
    if (c.accentSensitive && !(x.ascii && y.ascii)) {
        if (int r = compareCharacters(a, b, [](char32_t ch) { return lowerChar(ch); })) {
            return r;
        }
    }
    if (c.caseSensitive) {
        return compareCharacters(a, b, [](char32_t ch) { return lowerChar(ch) == ch ? 0 : 1; });
    }
    return 0;
}

bool sameLikeChar(char32_t a, char32_t b, CollationId id) {
    if (a == b) {
        return true;
    }
    const Collation& c = collation(id);
    if (c.binary) {
        return false;
    }
    if (primaryOf(a, c.czech) != primaryOf(b, c.czech)) {
        return false;
    }
    if (c.accentSensitive && lowerChar(a) != lowerChar(b)) {
        return false;
    }
    return !c.caseSensitive || (lowerChar(a) == a) == (lowerChar(b) == b);
}

std::string collationKey(std::string_view text) {
    std::u32string t = utf8ToUtf32(trimTrailingBlanks(text));
    std::string primary;
    std::string secondary;
    for (char32_t c : t) {
        primary += utf8FromChar(primaryWeight(c) + 1);  // +1 keeps the separator below every weight
        secondary += utf8FromChar(lowerChar(c));
    }
    return primary + '\0' + secondary;
}

}  // namespace tsql
