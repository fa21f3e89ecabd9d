// The default text collation: case-insensitive for every Latin letter (with Czech diacritics,
// Č = č, Ř = ř, Á = á), accent-sensitive, trailing blanks ignored.
#pragma once

#include <string>
#include <string_view>

namespace tsql {

// -1, 0 or 1. Letters order by their base letter first (a á b c č d ...), then by accent.
int compareText(std::string_view a, std::string_view b);

// A byte string whose memcmp order and equality follow compareText (for keys and hashing).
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
