#include <gtest/gtest.h>

#include "TestSupport.h"
#include "types/Convert.h"
#include "types/TypeSystem.h"

namespace tsql {
namespace {

using test::dateTime;
using test::errorNumber;
using test::nvarchar;
using test::varchar;

struct Ok {
    Value value;
    TypeInfo target;
    int style;
    const char* rendered;
};

TEST(Convert, ExplicitConversions) {
    const Ok cases[] = {
        {varchar(" 12 "), {TypeId::Int}, -1, "12"},
        {varchar(""), {TypeId::Int}, -1, "0"},
        {varchar("-"), {TypeId::Int}, -1, "0"},
        {varchar("1.5"), {TypeId::Numeric, 0, 10, 2}, -1, "1.50"},
        {varchar("1.005"), {TypeId::Numeric, 0, 10, 2}, -1, "1.01"},
        {varchar("-1.005"), {TypeId::Numeric, 0, 10, 2}, -1, "-1.01"},
        {varchar("1e5"), {TypeId::Float}, -1, "100000"},
        {varchar("$1,234.5"), {TypeId::Money}, -1, "1234.5000"},
        {Value::numeric(2.7, 2, 1), {TypeId::Int}, -1, "2"},
        {Value::numeric(-2.7, 2, 1), {TypeId::Int}, -1, "-2"},
        {Value::floating(2.7), {TypeId::Int}, -1, "2"},
        {Value({TypeId::Money}, 2.5), {TypeId::Int}, -1, "3"},
        {Value::numeric(2.675, 4, 3), {TypeId::Numeric, 0, 5, 2}, -1, "2.68"},
        {Value::numeric(12.5, 19, 6), {TypeId::VarChar}, -1, "12.500000"},
        {Value::integer(12345), {TypeId::VarChar, 3}, -1, "*"},
        {Value::integer(1), {TypeId::Char, 3}, -1, "1  "},
        {Value::floating(1234567), {TypeId::VarChar}, -1, "1.23457e+006"},
        {Value::floating(123456), {TypeId::VarChar}, -1, "123456"},
        {Value::floating(0.1), {TypeId::VarChar}, -1, "0.1"},
        {Value::floating(0.00001), {TypeId::VarChar}, -1, "1e-005"},
        {Value::floating(1234567), {TypeId::VarChar}, 1, "1.2345670e+006"},
        {Value({TypeId::Money}, 1234.5), {TypeId::VarChar}, -1, "1234.50"},
        {Value({TypeId::Money}, 1234.5), {TypeId::VarChar}, 1, "1,234.50"},
        {Value({TypeId::Money}, 1234.5), {TypeId::VarChar}, 2, "1234.5000"},
        {varchar(std::string(40, 'x')), {TypeId::VarChar}, -1, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"},
        {varchar("abcdef"), {TypeId::VarChar, 3}, -1, "abc"},
        {dateTime("2021-12-31 08:00:00.000"), {TypeId::VarChar}, 104, "31.12.2021"},
        {dateTime("2021-12-31 08:00:00.000"), {TypeId::VarChar, 10}, 120, "2021-12-31"},
        {dateTime("2021-12-31 08:00:00.000"), {TypeId::VarChar}, -1, "Dec 31 2021  8:00AM"},
        {Value({TypeId::Date}, std::string("2021-12-31")), {TypeId::VarChar}, -1, "2021-12-31"},
        {dateTime("2021-12-31 15:30:00.000"), {TypeId::Int}, -1, "44560"},
        {dateTime("2021-12-31 12:00:00.000"), {TypeId::Float}, -1, "44559.5"},
        {Value::integer(1), {TypeId::DateTime}, -1, "1900-01-02 00:00:00.000"},
        {Value::floating(1.5), {TypeId::DateTime}, -1, "1900-01-02 12:00:00.000"},
        {varchar("31.12.2021"), {TypeId::Date}, 104, "2021-12-31"},
        {varchar("31/12/2021"), {TypeId::DateTime}, 103, "2021-12-31 00:00:00.000"},
        {dateTime("2021-12-31 08:00:00.000"), {TypeId::Date}, -1, "2021-12-31"},
        {Value::binary({0x41, 0x42}), {TypeId::VarChar, TypeInfo::kMax}, 2, "4142"},
        {Value::binary({0x41, 0x42}), {TypeId::VarChar, TypeInfo::kMax}, 1, "0x4142"},
        {Value::binary({0x41, 0x42}), {TypeId::VarChar, TypeInfo::kMax}, 0, "AB"},
        {varchar("0x4142"), {TypeId::VarBinary, TypeInfo::kMax}, 1, "0x4142"},
        {varchar("4142"), {TypeId::VarBinary, TypeInfo::kMax}, 2, "0x4142"},
        {nvarchar("AB"), {TypeId::VarBinary, TypeInfo::kMax}, -1, "0x41004200"},
        {Value::integer(258), {TypeId::VarBinary, 4}, -1, "0x00000102"},
        {varchar("6f9619ff-8b86-d011-b42d-00c04fc964ff"),
         {TypeId::UniqueIdentifier},
         -1,
         "6F9619FF-8B86-D011-B42D-00C04FC964FF"},
        {Value({TypeId::UniqueIdentifier}, std::string("6F9619FF-8B86-D011-B42D-00C04FC964FF")),
         {TypeId::VarBinary, 16},
         -1,
         "0xFF19966F868B11D0B42D00C04FC964FF"},
        {varchar("true"), {TypeId::Bit}, -1, "1"},
        {Value::integer(5), {TypeId::Bit}, -1, "1"},
        {Value::null({TypeId::Int}), {TypeId::VarChar, 10}, -1, "NULL"},
    };
    for (const Ok& c : cases) {
        Value r = convertValue(c.value, c.target, c.style);
        EXPECT_EQ(renderValue(r), c.rendered) << renderValue(c.value) << " -> " << typeToSql(c.target);
        EXPECT_EQ(r.type().id, c.target.id);
    }
}

TEST(Convert, DatetimeThroughFloatAndIntIsMidnight) {
    // convert(datetime, convert(int, convert(float, @d))): FLOAT -> INT cuts, so any time of day
    // gives midnight of the same day, while DATETIME -> INT directly rounds to the nearest day.
    Value d = dateTime("2021-12-31 15:30:00.000");
    Value f = convertValue(d, {TypeId::Float});
    Value i = convertValue(f, {TypeId::Int});
    EXPECT_EQ(renderValue(convertValue(i, {TypeId::DateTime})), "2021-12-31 00:00:00.000");
    EXPECT_EQ(renderValue(convertValue(convertValue(d, {TypeId::Int}), {TypeId::DateTime})),
              "2022-01-01 00:00:00.000");
}

struct Failure {
    Value value;
    TypeInfo target;
    int number;
    const char* text;  // nullptr: only the number is checked
};

TEST(Convert, ErrorsCarrySqlServerNumbersAndTexts) {
    const Failure cases[] = {
        {nvarchar("12a"),
         {TypeId::Int},
         245,
         "Conversion failed when converting the nvarchar value '12a' to data type int."},
        {varchar("1.5"),
         {TypeId::Int},
         245,
         "Conversion failed when converting the varchar value '1.5' to data type int."},
        {varchar("99999999999"),
         {TypeId::Int},
         248,
         "The conversion of the varchar value '99999999999' overflowed an int column."},
        {varchar("1e5"), {TypeId::Numeric, 0, 18, 0}, 8114, "Error converting data type varchar to numeric."},
        {varchar("x"), {TypeId::Float}, 8114, "Error converting data type varchar to float."},
        {varchar("abc"),
         {TypeId::DateTime},
         241,
         "Conversion failed when converting date and/or time from character string."},
        {varchar("xyz"),
         {TypeId::UniqueIdentifier},
         8169,
         "Conversion failed when converting from a character string to uniqueidentifier."},
        {Value::integer(300),
         {TypeId::TinyInt},
         220,
         "Arithmetic overflow error for data type tinyint, value = 300."},
        {Value::floating(3e9),
         {TypeId::Int},
         8115,
         "Arithmetic overflow error converting expression to data type int."},
        {Value::numeric(123.45, 5, 2),
         {TypeId::Numeric, 0, 4, 2},
         8115,
         "Arithmetic overflow error converting numeric to data type numeric."},
        {Value::numeric(123.45, 5, 2), {TypeId::VarChar, 3}, 8115, nullptr},
        {Value({TypeId::Date}, std::string("2021-12-31")),
         {TypeId::Int},
         529,
         "Explicit conversion from data type date to int is not allowed."},
        {Value::integer(1), {TypeId::UniqueIdentifier}, 529, nullptr},
        {varchar("abc"), {TypeId::Bit}, 245, nullptr},
        {Value::integer(3000000), {TypeId::DateTime}, 8115, nullptr},
    };
    for (const Failure& c : cases) {
        std::string text;
        EXPECT_EQ(errorNumber([&] { convertValue(c.value, c.target); }, &text), c.number)
            << typeToSql(c.target);
        if (c.text) {
            EXPECT_EQ(text, c.text);
        }
    }
}

TEST(Convert, ImplicitConversionRefusesWhatNeedsCast) {
    std::string text;
    EXPECT_EQ(errorNumber([] { implicitConvert(varchar("ab"), {TypeId::VarBinary}); }, &text), 257);
    EXPECT_EQ(text,
              "Implicit conversion from data type varchar to varbinary is not allowed. Use the CONVERT "
              "function to run this query.");
    EXPECT_EQ(errorNumber([] { implicitConvert(Value::integer(1), {TypeId::Date}); }, &text), 206);
    EXPECT_EQ(text, "Operand type clash: int is incompatible with date");
    // without a length an implicit conversion keeps the whole text
    EXPECT_EQ(implicitConvert(varchar(std::string(40, 'x')), {TypeId::NVarChar}).asText().size(), 40u);
    EXPECT_EQ(renderValue(implicitConvert(varchar("20211231"), {TypeId::DateTime})),
              "2021-12-31 00:00:00.000");
}

TEST(Assign, ColumnsCheckAndVariablesCut) {
    std::string text;
    TypeInfo v3{TypeId::VarChar, 3};
    EXPECT_EQ(errorNumber([&] { assignToColumn(varchar("abcdef"), v3, "T", "c"); }, &text), 8152);
    EXPECT_EQ(text, "String or binary data would be truncated.");
    EXPECT_EQ(assignToColumn(varchar("abc   "), v3, "T", "c").asText(), "abc");
    EXPECT_EQ(assignToColumn(varchar("ab"), {TypeId::Char, 4}, "T", "c").asText(), "ab  ");
    EXPECT_EQ(assignToColumn(nvarchar("Žluť"), {TypeId::NVarChar, 4}, "T", "c").asText(), "Žluť");
    EXPECT_EQ(errorNumber([&] {
                  assignToColumn(Value::binary({1, 2, 3}), {TypeId::VarBinary, 2}, "T", "c");
              }),
              8152);
    EXPECT_EQ(assignToVariable(varchar("abcdef"), v3).asText(), "abc");
    EXPECT_EQ(assignToVariable(nvarchar("Příliš"), {TypeId::NVarChar, 3}).asText(), "Pří");

    EXPECT_EQ(
        renderValue(assignToColumn(Value::numeric(12.3456, 6, 4), {TypeId::Numeric, 0, 19, 2}, "T", "c")),
        "12.35");
    EXPECT_EQ(renderValue(assignToColumn(Value::floating(0.125), {TypeId::Numeric, 0, 19, 2}, "T", "c")),
              "0.13");
    EXPECT_EQ(renderValue(assignToColumn(Value::integer(5), {TypeId::Bit}, "T", "c")), "1");
    EXPECT_EQ(renderValue(assignToColumn(varchar("2021-12-31"), {TypeId::DateTime}, "T", "c")),
              "2021-12-31 00:00:00.000");
    EXPECT_EQ(errorNumber([] { assignToColumn(Value::integer(300), {TypeId::TinyInt}, "T", "c"); }), 220);
    EXPECT_EQ(errorNumber([] {
                  assignToColumn(Value::numeric(1e6, 7, 0), {TypeId::Numeric, 0, 5, 2}, "T", "c");
              }),
              8115);
    EXPECT_TRUE(assignToColumn(Value::null(), {TypeId::Int}, "T", "c").isNull());
}

}  // namespace
}  // namespace tsql
