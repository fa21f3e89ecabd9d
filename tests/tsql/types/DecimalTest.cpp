#include <gtest/gtest.h>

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

}  // namespace
}  // namespace tsql
