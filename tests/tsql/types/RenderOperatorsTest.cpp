#include <gtest/gtest.h>

#include <cmath>

#include "TestSupport.h"
#include "types/Operators.h"
#include "types/TypeSystem.h"

namespace tsql {
namespace {

using test::errorNumber;
using test::varchar;

TEST(Render, ValuesAsTheToolsShowThem) {
    struct Case {
        Value value;
        const char* expected;
    };
    const Case cases[] = {
        {Value::null(), "NULL"},
        {Value::numeric(12.5, 19, 6), "12.500000"},
        {Value::numeric(-0.0001, 19, 2), "0.00"},
        {Value::numeric(1.0 / 3, 38, 20), "0.33333333333333330000"},
        {Value::numeric(-1234.5, 10, 2), "-1234.50"},
        {Value::numeric(1e20, 38, 0), "100000000000000000000"},
        {Value::numeric(7, 18, 0), "7"},
        {Value({TypeId::Money}, 3.5), "3.5000"},
        {Value::floating(0.1), "0.1"},
        {Value::floating(1e20), "1E+20"},
        {Value::floating(123456789012345.0), "123456789012345"},
        {Value::floating(1e15), "1E+15"},
        {Value::floating(0.0001), "0.0001"},
        {Value::floating(0.00001), "1E-05"},
        {Value::floating(-2.5), "-2.5"},
        {Value::floating(1.0 / 3), "0.3333333333333333"},
        {Value({TypeId::Real}, static_cast<double>(0.1f)), "0.1"},
        {Value({TypeId::DateTime}, std::string("2021-12-31 08:00:00.000")), "2021-12-31 08:00:00.000"},
        {Value({TypeId::Date}, std::string("2021-12-31")), "2021-12-31"},
        {Value({TypeId::SmallDateTime}, std::string("2021-12-31 08:30:00.000")), "2021-12-31 08:30:00"},
        {Value({TypeId::Time, 0, 7, 0}, std::string("08:30:15.5000000")), "08:30:15.5000000"},
        {Value({TypeId::DateTime2, 0, 7, 0}, std::string("2021-12-31 08:00:00.1234567")),
         "2021-12-31 08:00:00.1234567"},
        {Value::integer(1, TypeId::Bit), "1"},
        {Value::integer(-42), "-42"},
        {Value({TypeId::UniqueIdentifier}, std::string("6F9619FF-8B86-D011-B42D-00C04FC964FF")),
         "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {Value::binary({0x41, 0x42}), "0x4142"},
        {Value::text("Žluťoučký"), "Žluťoučký"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(renderValue(c.value), c.expected);
    }
}

TEST(Operators, ArithmeticFollowsSqlServerTyping) {
    struct Case {
        char op;
        Value a, b;
        const char* expected;
    };
    const Case cases[] = {
        {'/', Value::integer(7), Value::integer(2), "3"},
        {'/', Value::integer(-7), Value::integer(2), "-3"},
        {'%', Value::integer(-7), Value::integer(2), "-1"},
        {'/', Value::integer(1), Value::numeric(3, 1, 0), "0.333333"},
        {'*', Value::numeric(1.5, 19, 6), Value::numeric(2.25, 19, 6), "3.37500000000"},
        {'+', Value::numeric(0.1, 2, 1), Value::numeric(0.2, 2, 1), "0.3"},
        {'+', varchar("a"), varchar("b"), "ab"},
        {'+', varchar("1"), Value::integer(1), "2"},
        {'+', Value::text("x"), Value::null({TypeId::NVarChar, 3}), "NULL"},
        {'+', Value({TypeId::DateTime}, std::string("2021-12-31 08:00:00.000")), Value::integer(1),
         "2022-01-01 08:00:00.000"},
        {'-', Value({TypeId::DateTime}, std::string("2021-12-31 08:00:00.000")), Value::numeric(0.5, 2, 1),
         "2021-12-30 20:00:00.000"},
        {'*', Value({TypeId::Money}, 1.2345), Value::integer(3), "3.7035"},
        {'+', Value::floating(0.1), Value::floating(0.2), "0.30000000000000004"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(renderValue(applyArithmetic(c.op, c.a, c.b)), c.expected)
            << renderValue(c.a) << ' ' << c.op << ' ' << renderValue(c.b);
    }
    EXPECT_EQ(typeToSql(applyArithmetic('+', varchar("a"), Value::text("b")).type()), "nvarchar(2)");
    std::string text;
    EXPECT_EQ(errorNumber([] { applyArithmetic('/', Value::integer(1), Value::integer(0)); }, &text), 8134);
    EXPECT_EQ(text, "Divide by zero error encountered.");
    EXPECT_EQ(errorNumber([] { applyArithmetic('/', Value::floating(1), Value::floating(0)); }), 8134);
    EXPECT_EQ(errorNumber([] { applyArithmetic('+', Value::integer(2147483647), Value::integer(1)); }, &text),
              8115);
    EXPECT_EQ(text, "Arithmetic overflow error converting expression to data type int.");
    EXPECT_EQ(errorNumber([] { applyArithmetic('+', varchar("1a"), Value::integer(1)); }), 245);
    EXPECT_EQ(renderValue(negateValue(Value::integer(5))), "-5");
    EXPECT_EQ(renderValue(applyBitwise('&', Value::integer(6), Value::integer(3))), "2");
}

TEST(Operators, ComparisonUsesTheCollationAndTypePrecedence) {
    EXPECT_EQ(compareValues(varchar("a "), Value::text("A")), 0);
    EXPECT_EQ(compareValues(Value::text("Čáp"), Value::text("čÁP")), 0);
    EXPECT_EQ(compareValues(Value::integer(2), Value::numeric(1.5, 2, 1)), 1);
    EXPECT_EQ(compareValues(varchar("10"), Value::integer(9)), 1);  // the string becomes an int
    EXPECT_EQ(
        compareValues(varchar("20211231"), Value({TypeId::DateTime}, std::string("2021-12-31 00:00:00.000"))),
        0);
    EXPECT_EQ(compareValues(Value({TypeId::Date}, std::string("2021-12-31")),
                            Value({TypeId::DateTime}, std::string("2021-12-31 08:00:00.000"))),
              -1);
    EXPECT_EQ(errorNumber([] { compareValues(varchar("x"), Value::integer(1)); }), 245);
}

}  // namespace
}  // namespace tsql
