#include <gtest/gtest.h>

#include "types/Collation.h"
#include "types/Like.h"

namespace tsql {
namespace {

TEST(Collation, IgnoresCaseAndTrailingBlanksButNotAccents) {
    struct Case {
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"a ", "A", 0},          {"ČEPICE", "čepice", 0}, {"Řeka", "řEKA", 0}, {"ŽÁBA", "žába", 0},
        {"ŮĚŠŤĎŇ", "ůěšťďň", 0}, {"Ñandú", "ñANDÚ", 0},   {"abc", "abd", -1},  {"b", "A", 1},
        {"cesta", "česta", -1},  {"česta", "d", -1},      {"a", "á", -1},      {"ab", "a", 1},
        {" a", "a", -1},         {"", "   ", 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(compareText(c.a, c.b), c.expected) << c.a << " / " << c.b;
        EXPECT_EQ(compareText(c.b, c.a), -c.expected) << c.b << " / " << c.a;
        std::string ka = collationKey(c.a);
        std::string kb = collationKey(c.b);
        int keyOrder = ka < kb ? -1 : ka == kb ? 0 : 1;
        EXPECT_EQ(keyOrder, c.expected) << "key " << c.a << " / " << c.b;
    }
    EXPECT_EQ(upperText("příliš žluťoučký kůň"), "PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ");
    EXPECT_EQ(lowerText("PŘÍLIŠ ŽLUŤOUČKÝ KŮŇ"), "příliš žluťoučký kůň");
    EXPECT_EQ(utf8Length("kůň"), 3u);
}

// The Czech alphabet (č, ř, š, ž after their letters, ch after h) and the named collations; pairs
// that share a start, break a "ch" or differ in accent or case only where the start ends.
TEST(Collation, CzechOrderAndTheNamedCollations) {
    struct Case {
        const char* collation;
        const char* a;
        const char* b;
        int expected;
    };
    const Case cases[] = {
        {"Czech_CI_AS", "chata", "hrad", 1},          {"Czech_CI_AS", "chata", "ivan", -1},
        {"Czech_CI_AS", "xc", "xch", -1},             {"Czech_CI_AS", "xcz", "xch", -1},
        {"Czech_CI_AS", "xch", "xh", 1},              {"Czech_CI_AS", "CHATA", "chata", 0},
        {"Czech_CI_AS", "čaj", "cz", 1},              {"Czech_CI_AS", "řád", "rz", 1},
        {"Czech_CI_AS", "Dvořák", "Dvorak", 1},       {"Czech_CI_AS", "Dvořák", "Dvořáková", -1},
        {"Czech_CI_AS", "kafe", "kafé", -1},          {"Czech_CI_AS", "kůň", "kuň", 1},
        {"Czech_CS_AS", "Chata", "chata", 1},         {"Czech_CS_AS", "cHata", "chata", 1},
        {"Czech_CS_AS", "abc", "Abc", -1},            {"Czech_CI_AI", "dům", "DUM", 0},
        {"Czech_CI_AI", "čaj", "caj", 1},             {"Czech_CS_AI", "Dům", "dum", 1},
        {"Latin1_General_CI_AS", "chata", "hrad", -1}, {"Latin1_General_CI_AS", "čaj", "cz", -1},
        {"Latin1_General_CI_AI", "čaj", "CAJ", 0},    {"Latin1_General_CS_AS", "Čaj", "čaj", 1},
        {"Latin1_General_BIN2", "B", "a", -1},        {"Latin1_General_BIN2", "a ", "a", 0},
        {"Czech_BIN", "ž", "z", 1},
    };
    for (const Case& c : cases) {
        CollationId id = collationNamed(c.collation);
        EXPECT_EQ(compareText(c.a, c.b, id), c.expected) << c.collation << ": " << c.a << " / " << c.b;
        EXPECT_EQ(compareText(c.b, c.a, id), -c.expected) << c.collation << ": " << c.b << " / " << c.a;
    }
    EXPECT_EQ(findCollation("czech_ci_as"), kDefaultCollation);
    EXPECT_EQ(findCollation("DATABASE_DEFAULT"), kDefaultCollation);
    EXPECT_FALSE(findCollation("Czech_CI_KS"));
}

TEST(Like, PatternsMatchCaseInsensitively) {
    struct Case {
        const char* text;
        const char* pattern;
        bool expected;
    };
    const Case cases[] = {
        {"abc", "a%", true},       {"ABC", "a%c", true},     {"abc", "%b%", true},
        {"abc", "_b_", true},      {"abc", "__", false},     {"abc", "[a-c]bc", true},
        {"dbc", "[a-c]bc", false}, {"abc", "[^x]bc", true},  {"xbc", "[^x]bc", false},
        {"a%c", "a\\%c", true},    {"abc", "a\\%c", false},  {"Čáp", "č%", true},
        {"ČÁP", "čáp", true},      {"cap", "čáp", false},    {"", "%", true},
        {"", "_", false},          {"a[b", "a[b", true},     {"a]", "a]", true},
        {"abcabc", "%abc", true},  {"aXbXc", "a%b%c", true}, {"abc ", "abc", true},
        {"abc", "abc ", false},    {"x-y", "x[-]y", true},   {"5", "[0-9]", true},
        {"ř", "[r-s]", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(likeMatch(c.text, c.pattern, U'\\'), c.expected) << c.text << " LIKE " << c.pattern;
    }
    // blanks at the end of Unicode text count
    EXPECT_FALSE(likeMatch("abc ", "abc", std::nullopt, true));
    EXPECT_TRUE(likeMatch("abc ", "abc%", std::nullopt, true));
    // without ESCAPE the backslash is an ordinary character
    EXPECT_FALSE(likeMatch("a%c", "a\\%c"));
    EXPECT_TRUE(likeMatch("a\\xyc", "a\\%c"));
    EXPECT_TRUE(likeMatch("10% off", "10!% %", U'!'));
    // many '%' never explode
    EXPECT_FALSE(likeMatch(std::string(5000, 'a'), std::string(50, '%') + "b"));
}

}  // namespace
}  // namespace tsql
