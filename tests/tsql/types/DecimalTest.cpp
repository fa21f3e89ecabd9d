#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include <string>
#include <vector>

#include "types/Decimal.h"

namespace tsql {
namespace {

Decimal parsed(const char* text) {
    auto d = decimalFromText(text);
    EXPECT_TRUE(d.has_value()) << text;
    return d.value_or(Decimal{});
}

std::string text(const std::optional<Decimal>& d) {
    return d ? decimalToText(*d) : "overflow";
}

TEST(Decimal, TextReadsAndWritesAll38Digits) {
    const char* cases[] = {"99999999999999999999999999999999999999", "-0.0000000000000000000000000000000000001",
                           "12345678901234567890.123456789012345678", "0.5", "-7"};
    for (const char* c : cases) {
        EXPECT_EQ(decimalToText(parsed(c)), c);
    }
    EXPECT_FALSE(decimalFromText("999999999999999999999999999999999999999"));  // 39 digits
    EXPECT_FALSE(decimalFromText("1.2.3"));
    EXPECT_FALSE(decimalFromText("-"));
    EXPECT_EQ(decimalToText(parsed("  +00012.50  ")), "12.50");
}

TEST(Decimal, DoublesStandForTheirShortestDecimal) {
    struct Case {
        double value;
        const char* decimal;
    };
    const Case cases[] = {{0.1, "0.1"}, {2.675, "2.675"}, {-1234.5678, "-1234.5678"}, {1e20, "100000000000000000000"},
                          {1.5e-12, "0.0000000000015"}, {0.30000000000000004, "0.30000000000000004"}};
    for (const Case& c : cases) {
        EXPECT_EQ(text(decimalFromDouble(c.value)), c.decimal) << c.value;
        EXPECT_EQ(decimalToDouble(*decimalFromDouble(c.value)), c.value);
    }
    EXPECT_FALSE(decimalFromDouble(1e38));
}

TEST(Decimal, RoundingHalfAwayCuttingAndPrecision) {
    EXPECT_EQ(text(rescaleDecimal(parsed("2.675"), 2)), "2.68");
    EXPECT_EQ(text(rescaleDecimal(parsed("-2.665"), 2)), "-2.67");
    EXPECT_EQ(text(rescaleDecimal(parsed("-2.669"), 2, true)), "-2.66");
    EXPECT_EQ(text(rescaleDecimal(parsed("1.5"), 4)), "1.5000");
    EXPECT_FALSE(rescaleDecimal(parsed("99999999999999999999999999999999999999"), 2));
    EXPECT_TRUE(fitsPrecision(parsed("999.99"), 5));
    EXPECT_FALSE(fitsPrecision(parsed("1000.00"), 5));
    EXPECT_TRUE(fitsPrecision(parsed("99999999999999999999999999999999999999"), 38));
    EXPECT_FALSE(fitsPrecision(parsed("99999999999999999999999999999999999999"), 37));
    EXPECT_TRUE(fitsPrecision(parsed("0"), 1));
    EXPECT_FALSE(fitsPrecision(parsed("1"), 0));
}

TEST(Decimal, ArithmeticIsExact) {
    EXPECT_EQ(text(addDecimal(parsed("0.1"), parsed("0.2"))), "0.3");
    EXPECT_EQ(text(addDecimal(parsed("1"), parsed("0.0000000000000000000000000000000000001"), true)),
              "0.9999999999999999999999999999999999999");
    EXPECT_EQ(text(multiplyDecimal(parsed("1.2345"), parsed("-3"))), "-3.7035");
    EXPECT_EQ(text(divideDecimal(parsed("2"), parsed("3"), 11)), "0.66666666666");  // cut, not rounded
    EXPECT_EQ(text(divideDecimal(parsed("-1.67574"), parsed("10000"), 6)), "-0.000167");
    EXPECT_EQ(text(divideDecimal(parsed("1"), parsed("0.0001"), 0)), "10000");
    EXPECT_EQ(text(moduloDecimal(parsed("10.5"), parsed("3"))), "1.5");
    EXPECT_FALSE(multiplyDecimal(parsed("99999999999999999999999999999999999999"), parsed("10")));
    auto twiceTheLargest = addDecimal(parsed("99999999999999999999999999999999999999"),
                                      parsed("99999999999999999999999999999999999999"));
    EXPECT_TRUE(!twiceTheLargest || !fitsPrecision(*twiceTheLargest, 38));
    // two values of one scale whose units together pass 128 bits still add when their zeros allow
    EXPECT_EQ(text(addDecimal(parsed("9999999999999999999999999999999999999.0"),
                              parsed("9999999999999999999999999999999999999.0"))),
              "19999999999999999999999999999999999998");
    EXPECT_EQ(text(addDecimal(parsed("-12.500000"), parsed("0.250000"), true)), "-12.750000");
}

// The stored key of a decimal sorts as the values do and reads back to the same value; equal
// values at different scales give the same key.
TEST(Decimal, KeysSortAsTheValuesAndReadBack) {
    const char* ascending[] = {"-99999999999999999999999999999999999999", "-1234567890123456789012345678.0123456789",
                               "-1234567890123456789012345678.0123456788", "-100", "-12.5", "-12.25", "-12",
                               "-0.0000000000000000000000000000000000001", "0", "0.0000000000000000000000000000000000001",
                               "0.5", "0.50000000000000000001", "1", "10", "12", "12.25", "12.5", "100",
                               "1234567890123456789012345678.0123456788", "99999999999999999999999999999999999999"};
    std::vector<std::string> keys;
    for (const char* c : ascending) {
        std::string key = decimalKey(parsed(c));
        auto back = decimalFromKey(reinterpret_cast<const unsigned char*>(key.data()), key.size());
        ASSERT_TRUE(back.has_value()) << c;
        EXPECT_EQ(compareDecimal(*back, parsed(c)), 0) << c;
        keys.push_back(key);
    }
    for (std::size_t i = 1; i < keys.size(); ++i) {
        EXPECT_LT(keys[i - 1], keys[i]) << ascending[i - 1] << " < " << ascending[i];
    }
    EXPECT_EQ(decimalKey(parsed("12.500")), decimalKey(parsed("12.5")));
    EXPECT_EQ(decimalKey(parsed("-0.000")), decimalKey(parsed("0")));
    const unsigned char junk[] = {'P', 70, 200, 0};
    EXPECT_FALSE(decimalFromKey(junk, sizeof junk));
    // What a double carries exactly stays a double in storage; longer values are keys.
    EXPECT_TRUE(storedAsDouble(parsed("123456789012345.0000")));
    EXPECT_TRUE(storedAsDouble(parsed("0.30000000000000004")));  // the shortest form of a double
    EXPECT_FALSE(storedAsDouble(parsed("12345678901234567")));   // its double reads 12345678901234568
    EXPECT_FALSE(storedAsDouble(parsed("922337203685477.5807")));
}

// A stored double read at a column's scale is the decimal it stands for rounded at that scale,
// whether it holds exactly that many decimals or more (or is too large for a quick read).
TEST(Decimal, DoublesReadAtAScaleRoundTheirDecimal) {
    auto reference = [](double v, int scale) {
        auto d = decimalFromDouble(v);
        auto r = d ? rescaleDecimal(*d, scale) : std::nullopt;
        return r ? decimalToText(*r) : std::string("overflow");
    };
    struct Case {
        double value;
        int scale;
        const char* decimal;
    };
    const Case cases[] = {
        {12.5, 6, "12.500000"},         {-12.75, 6, "-12.750000"},       {2.675, 2, "2.68"},
        {0.0000005, 6, "0.000001"},     {-0.0000005, 6, "-0.000001"},    {0.1 + 0.2, 6, "0.300000"},
        {-0.0, 4, "0.0000"},            {123456789.123456, 6, "123456789.123456"},
        {1e15 / 3, 2, "333333333333333.30"}, {1125899906842623.0, 0, "1125899906842623"},
        {0.5, 0, "1"},                  {-2.5, 0, "-3"},
        {1e-30, 24, "0.000000000000000000000000"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decimalToText(decimalAtScale(c.value, c.scale)), c.decimal) << c.value << " @" << c.scale;
        EXPECT_EQ(decimalToText(decimalAtScale(c.value, c.scale)), reference(c.value, c.scale));
    }
    // decimals of every scale up to 22, as a column stores them, and values just beside them
    std::uint64_t seed = 12345;
    for (int i = 0; i < 20000; ++i) {
        seed = seed * 6364136223846793005ULL + 1442695040888963407ULL;
        int scale = static_cast<int>((seed >> 33) % 23);
        auto units = static_cast<std::int64_t>((seed >> 7) % 2251799813685248ULL) - 1125899906842624LL;
        double v = static_cast<double>(units) / std::pow(10.0, scale);
        if (i % 3 == 1) {
            v = std::nextafter(v, 1e300);
        }
        ASSERT_EQ(decimalToText(decimalAtScale(v, scale)), reference(v, scale)) << v << " @" << scale;
    }
}

}  // namespace
}  // namespace tsql
