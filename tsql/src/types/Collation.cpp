#include "types/Collation.h"

#include <algorithm>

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

bool isAscii(std::string_view s) {
    for (char c : s) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return false;
        }
    }
    return true;
}

char asciiLower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c;
}

// Plain ASCII has no accents: the order is that of the lower-case letters.
int compareAscii(std::string_view x, std::string_view y) {
    std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        char cx = asciiLower(x[i]);
        char cy = asciiLower(y[i]);
        if (cx != cy) {
            return static_cast<unsigned char>(cx) < static_cast<unsigned char>(cy) ? -1 : 1;
        }
    }
    return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
}

}  // namespace

int compareText(std::string_view a, std::string_view b) {
    a = trimTrailingBlanks(a);
    b = trimTrailingBlanks(b);
    if (isAscii(a) && isAscii(b)) {
        return compareAscii(a, b);
    }
    std::u32string x = utf8ToUtf32(a);
    std::u32string y = utf8ToUtf32(b);
    std::size_t n = std::min(x.size(), y.size());
    for (std::size_t i = 0; i < n; ++i) {
        char32_t px = primaryWeight(x[i]);
        char32_t py = primaryWeight(y[i]);
        if (px != py) {
            return px < py ? -1 : 1;
        }
    }
    if (x.size() != y.size()) {
        return x.size() < y.size() ? -1 : 1;
    }
    for (std::size_t i = 0; i < n; ++i) {  // same letters: the accents decide
        char32_t sx = lowerChar(x[i]);
        char32_t sy = lowerChar(y[i]);
        if (sx != sy) {
            return sx < sy ? -1 : 1;
        }
    }
    return 0;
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
