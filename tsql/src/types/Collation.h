// Text collations. The database default is Czech_CI_AS: case-insensitive for every Latin letter
// (with Czech diacritics, Č = č, Ř = ř, Á = á), accent-sensitive, in Czech alphabetical order (č, ř,
// š, ž letters of their own after c, r, s, z; ch after h), trailing blanks ignored. The other named
// collations (Latin1_General and Czech, case- and accent-sensitive or not, BIN and BIN2) come with
// COLLATE clauses.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tsql {

// A named collation: index into the table of supported ones; 0 is the database default.
using CollationId = std::uint8_t;
constexpr CollationId kDefaultCollation = 0;

struct Collation {
    std::string_view name;         // as SQL Server spells it: "Latin1_General_CS_AS"
    std::string_view sqliteName;   // the SQLite collation comparing like it ("TSQL" for the default)
    std::string_view description;  // as fn_helpcollations() shows it
    bool czech = false;            // Czech alphabet (č, ch, ř, š, ž letters of their own)
    bool caseSensitive = false;
    bool accentSensitive = false;
    bool binary = false;  // BIN / BIN2: code point order
    int lcid = 0;
    int codePage = 0;
};

const Collation& collation(CollationId id);
std::size_t collationCount();
// The collation of a name (case-insensitive; DATABASE_DEFAULT is the default), or nothing.
std::optional<CollationId> findCollation(std::string_view name);
// The same, raising SQL Server's 448 "Invalid collation 'x'." for an unknown name.
CollationId collationNamed(std::string_view name);

// How an expression got its collation (SQL Server's collation labels, weakest first).
enum class CollationLabel : std::uint8_t { CoercibleDefault, Implicit, Explicit, None };

struct CollationOf {
    CollationId id = kDefaultCollation;
    CollationLabel label = CollationLabel::CoercibleDefault;
    CollationId other = kDefaultCollation;  // None: the two implicit collations that met are id and other
    bool operator==(const CollationOf&) const = default;
};

// The collation of an expression combining two string operands: explicit wins over implicit,
// implicit over coercible-default; two different implicit ones give no collation; two different
// explicit ones raise 468 naming `operation` ("add", "UNION" ...).
CollationOf combineCollations(CollationOf a, CollationOf b, std::string_view operation);
// The collation an operator comparing a and b uses; raises 468 when the two cannot be resolved
// ("equal to", "less than", "like" ...).
CollationId comparisonCollation(CollationOf a, CollationOf b, std::string_view operation);

// -1, 0 or 1 under the default collation. Letters order by their letter first (a á b c č d ...),
// then by accent.
int compareText(std::string_view a, std::string_view b);
// -1, 0 or 1 under a named collation.
int compareText(std::string_view a, std::string_view b, CollationId id);
// Whether LIKE takes character a of a pattern as character b of a text under the collation.
bool sameLikeChar(char32_t a, char32_t b, CollationId id);

// A byte string equal for texts the default collation holds equal (for keys and hashing); its
// memcmp order is that of the letters without accents, not the Czech alphabet's.
std::string collationKey(std::string_view text);

// Whether two texts are equal under the collation.
inline bool equalText(std::string_view a, std::string_view b) {
    return compareText(a, b) == 0;
}

char32_t upperChar(char32_t c);
char32_t lowerChar(char32_t c);
std::string upperText(std::string_view utf8);
std::string lowerText(std::string_view utf8);

// UTF-8 helpers. Invalid bytes decode as U+FFFD.
std::u32string utf8ToUtf32(std::string_view utf8);
std::string utf32ToUtf8(std::u32string_view text);
std::string utf8FromChar(char32_t c);
std::size_t utf8Length(std::string_view utf8);  // characters

// Text without trailing blanks (spaces only, as SQL Server).
std::string_view trimTrailingBlanks(std::string_view text);

// Text without leading and trailing spaces, tabs and line breaks (around numbers and dates).
std::string_view trimWhitespace(std::string_view text);

}  // namespace tsql
