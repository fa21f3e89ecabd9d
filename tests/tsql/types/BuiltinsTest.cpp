#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"
#include "types/Builtins.h"
#include "types/TypeSystem.h"

namespace tsql {
namespace {

using test::errorNumber;
using test::nvarchar;
using test::varchar;

FunctionContext context() {
    FunctionContext ctx;
    // 2021-12-31 08:00:00 local, 07:00:00 UTC
    ctx.now = std::chrono::system_clock::time_point{} + std::chrono::hours(24 * 18992 + 8);
    ctx.utcNow = ctx.now - std::chrono::hours(1);
    ctx.loginName = "novak";
    ctx.hostName = "TERMINAL1";
    ctx.databaseName = "Demo";
    ctx.random = [](unsigned char(&b)[16]) {
        for (int i = 0; i < 16; ++i) {
            b[i] = static_cast<unsigned char>(i * 17);
        }
    };
    return ctx;
}

Value call(std::string_view name, std::vector<Value> args) {
    const BuiltinFunction* f = findBuiltin(name);
    if (!f) {
        ADD_FAILURE() << "no builtin " << name;
        return Value::null();
    }
    EXPECT_GE(static_cast<int>(args.size()), f->minArgs) << name;
    EXPECT_LE(static_cast<int>(args.size()), f->maxArgs) << name;
    return f->eval(args, context());
}

Value part(const char* name) {
    return varchar(name);
}
Value i(std::int64_t v) {
    return Value::integer(v);
}
Value dt(const char* s) {
    return Value({TypeId::DateTime}, std::string(s));
}

struct Case {
    const char* function;
    std::vector<Value> args;
    const char* rendered;
};

void expectAll(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        EXPECT_EQ(renderValue(call(c.function, c.args)), c.rendered)
            << c.function << "(" << (c.args.empty() ? "" : renderValue(c.args[0])) << ")";
    }
}

TEST(StringBuiltins, Results) {
    expectAll({
        {"LEN", {varchar("ab  ")}, "2"},
        {"len", {nvarchar("kůň")}, "3"},
        {"LEN", {i(12345)}, "5"},
        {"LEN", {Value::null({TypeId::VarChar, 3})}, "NULL"},
        {"DATALENGTH", {nvarchar("ab ")}, "6"},
        {"DATALENGTH", {varchar("ab ")}, "3"},
        {"DATALENGTH", {i(5)}, "4"},
        {"DATALENGTH", {Value::binary({1, 2, 3})}, "3"},
        {"LEFT", {nvarchar("Žluťoučký"), i(4)}, "Žluť"},
        {"RIGHT", {varchar("abc"), i(5)}, "abc"},
        {"SUBSTRING", {varchar("abcdef"), i(2), i(3)}, "bcd"},
        {"SUBSTRING", {varchar("abcdef"), i(0), i(3)}, "ab"},
        {"SUBSTRING", {varchar("abc"), i(5), i(3)}, ""},
        {"LTRIM", {varchar("  a ")}, "a "},
        {"RTRIM", {varchar("  a ")}, "  a"},
        {"UPPER", {nvarchar("čáp")}, "ČÁP"},
        {"LOWER", {nvarchar("ŘEKA")}, "řeka"},
        {"REPLACE", {varchar("aXbxc"), varchar("x"), varchar("-")}, "a-b-c"},
        {"REPLICATE", {varchar("ab"), i(3)}, "ababab"},
        {"REPLICATE", {varchar("ab"), i(-1)}, "NULL"},
        {"LEN", {call("REPLICATE", {varchar("x"), i(10000)})}, "8000"},
        {"LEN", {call("REPLICATE", {nvarchar("x"), i(10000)})}, "4000"},
        {"LEN",
         {call("REPLICATE", {Value({TypeId::VarChar, TypeInfo::kMax}, std::string("ab")), i(100000)})},
         "200000"},
        {"SPACE", {i(3)}, "   "},
        {"STR", {Value::floating(123.456)}, "       123"},
        {"STR", {Value::floating(2.5), i(3)}, "  3"},
        {"STR", {Value::floating(123.456), i(8), i(2)}, "  123.46"},
        {"STR", {Value::floating(123.456), i(5), i(2)}, "123.5"},
        {"STR", {Value::floating(123456), i(3)}, "***"},
        {"CHARINDEX", {varchar("C"), varchar("abcabc")}, "3"},
        {"CHARINDEX", {varchar("c"), varchar("abcabc"), i(4)}, "6"},
        {"CHARINDEX", {varchar("z"), varchar("abc")}, "0"},
        {"PATINDEX", {varchar("%[0-9]%"), varchar("ab12")}, "3"},
        {"PATINDEX", {varchar("b%"), varchar("abc")}, "0"},
        {"STUFF", {varchar("abcdef"), i(2), i(3), varchar("XY")}, "aXYef"},
        {"STUFF", {varchar("abc"), i(5), i(1), varchar("X")}, "NULL"},
        {"CHAR", {i(65)}, "A"},
        {"NCHAR", {i(0x10C)}, "Č"},
        {"ASCII", {varchar("A")}, "65"},
        {"UNICODE", {nvarchar("Č")}, "268"},
        {"QUOTENAME", {varchar("a]b")}, "[a]]b]"},
        {"QUOTENAME", {varchar("it's"), varchar("'")}, "'it''s'"},
        {"QUOTENAME", {varchar("x"), varchar("!")}, "NULL"},
        {"REVERSE", {nvarchar("kůň")}, "ňůk"},
        {"CONCAT", {varchar("a"), Value::null(), i(1)}, "a1"},
        {"TRANSLATE", {varchar("2*[3+4]/{7-2}"), varchar("[]{}"), varchar("()()")}, "2*(3+4)/(7-2)"},
        {"CONCAT_WS", {varchar(", "), varchar("a"), Value::null(), i(1)}, "a, 1"},
    });
    EXPECT_EQ(errorNumber([] { call("LEFT", {varchar("a"), i(-1)}); }), 536);
    EXPECT_EQ(errorNumber([] { call("SUBSTRING", {varchar("a"), i(1), i(-1)}); }), 537);
}

TEST(StringBuiltins, ResultTypes) {
    std::vector<TypeInfo> args{{TypeId::NVarChar, 20}, {TypeId::Int}};
    EXPECT_EQ(typeToSql(findBuiltin("LEFT")->resultType(args)), "nvarchar(20)");
    EXPECT_EQ(typeToSql(findBuiltin("LEN")->resultType(args)), "int");
    EXPECT_EQ(typeToSql(findBuiltin("QUOTENAME")->resultType(args)), "nvarchar(258)");
    EXPECT_EQ(call("LEFT", {nvarchar("abc"), i(1)}).type().id, TypeId::NVarChar);
    EXPECT_EQ(findBuiltin("nosuch"), nullptr);
}

TEST(MathBuiltins, Results) {
    expectAll({
        {"ABS", {i(-5)}, "5"},
        {"ABS", {Value::numeric(-1.5, 2, 1)}, "1.5"},
        {"CEILING", {Value::numeric(1.2, 2, 1)}, "2"},
        {"FLOOR", {Value::numeric(-1.2, 2, 1)}, "-2"},
        {"FLOOR", {Value::floating(2.7)}, "2"},
        {"ROUND", {Value::numeric(2.5, 2, 1), i(0)}, "3.0"},
        {"ROUND", {Value::numeric(-2.5, 2, 1), i(0)}, "-3.0"},
        {"ROUND", {Value::numeric(748.58, 5, 2), i(-1)}, "750.00"},
        {"ROUND", {Value::numeric(748.58, 5, 2), i(-4)}, "0.00"},
        {"ROUND", {Value::numeric(123.9995, 7, 4), i(3)}, "124.0000"},
        {"ROUND", {Value::numeric(150.75, 5, 2), i(0), i(1)}, "150.00"},
        {"ROUND", {i(15), i(-1)}, "20"},
        {"ROUND", {i(-15), i(-1)}, "-20"},
        {"ROUND", {Value::floating(2.675), i(2)}, "2.68"},
        {"POWER", {i(2), i(10)}, "1024"},
        {"POWER", {Value::floating(2), Value::floating(0.5)}, "1.4142135623730951"},
        {"SQRT", {i(16)}, "4"},
        {"SIGN", {Value::numeric(-3.5, 2, 1)}, "-1.0"},
        {"SIGN", {i(0)}, "0"},
        {"DEGREES", {Value::floating(3.14159265358979323846)}, "180"},
        {"DEGREES", {i(1)}, "57"},
        {"ATN2", {i(1), i(1)}, "0.7853981633974483"},
    });
    EXPECT_EQ(errorNumber([] { call("ROUND", {Value::numeric(748.58, 5, 2), i(-3)}); }), 8115);
    EXPECT_EQ(errorNumber([] { call("ABS", {i(-2147483648LL)}); }), 8115);
    EXPECT_EQ(errorNumber([] { call("SQRT", {i(-1)}); }), 3623);
    EXPECT_EQ(errorNumber([] { call("ASIN", {i(2)}); }), 3623);
    EXPECT_EQ(call("RAND", {i(7)}).asDouble(), call("RAND", {i(7)}).asDouble());  // a seed repeats its number
    for (int seed : {0, 1, 12345}) {
        double r = call("RAND", {i(seed)}).asDouble();
        EXPECT_TRUE(r >= 0 && r < 1) << r;
    }
}

TEST(DateBuiltins, Results) {
    expectAll({
        {"GETDATE", {}, "2021-12-31 08:00:00.000"},
        {"GETUTCDATE", {}, "2021-12-31 07:00:00.000"},
        {"SYSDATETIME", {}, "2021-12-31 08:00:00.0000000"},
        {"DATEADD", {part("day"), i(1), dt("2021-12-31 08:00:00.000")}, "2022-01-01 08:00:00.000"},
        {"DATEADD", {part("mm"), i(2), varchar("20211231")}, "2022-02-28 00:00:00.000"},
        {"DATEADD", {part("d"), i(0), i(0)}, "1900-01-01 00:00:00.000"},
        {"DATEADD",
         {part("day"), call("DATEDIFF", {part("day"), i(0), dt("2021-12-31 15:30:00.000")}), i(0)},
         "2021-12-31 00:00:00.000"},
        {"DATEDIFF", {part("day"), varchar("2021-12-31 23:59"), varchar("2022-01-01 00:01")}, "1"},
        {"DATEDIFF", {part("minute"), dt("2021-12-31 08:00:00.000"), dt("2021-12-31 09:30:00.000")}, "90"},
        {"DATEPART", {part("dw"), varchar("2021-12-31")}, "6"},
        {"DATENAME", {part("month"), varchar("2021-12-31")}, "December"},
        {"YEAR", {varchar("2021-12-31")}, "2021"},
        {"MONTH", {dt("2021-12-31 08:00:00.000")}, "12"},
        {"DAY", {i(0)}, "1"},
        {"DATEFROMPARTS", {i(2021), i(12), i(31)}, "2021-12-31"},
        {"EOMONTH", {varchar("2024-02-10")}, "2024-02-29"},
        {"TIMEFROMPARTS", {i(8), i(5), i(9), i(5), i(1)}, "08:05:09.5000000"},
        {"DATETIME2FROMPARTS",
         {i(2021), i(12), i(31), i(8), i(5), i(9), i(123), i(3)},
         "2021-12-31 08:05:09.1230000"},
        {"SMALLDATETIMEFROMPARTS", {i(2021), i(12), i(31), i(8), i(5)}, "2021-12-31 08:05:00"},
        {"ISDATE", {varchar("2021-02-29")}, "0"},
        {"ISDATE", {varchar("2021-12-31")}, "1"},
    });
    EXPECT_EQ(errorNumber([] { call("DATEFROMPARTS", {i(2021), i(2), i(30)}); }), 289);
    EXPECT_EQ(errorNumber([] { call("TIMEFROMPARTS", {i(8), i(5), i(9), i(50), i(1)}); }), 289);
    std::string text;
    EXPECT_EQ(errorNumber([] { call("DATEADD", {part("fortnight"), i(1), i(0)}); }, &text, 15), 155);
    EXPECT_EQ(text, "'fortnight' is not a recognized dateadd option.");
    EXPECT_EQ(errorNumber([] { call("DATEDIFF", {part("day"), varchar("x"), i(0)}); }), 241);
    EXPECT_TRUE(findBuiltin("DATEADD")->firstArgIsDatePart);
}

TEST(OtherBuiltins, Results) {
    expectAll({
        {"ISNULL", {Value::null({TypeId::Int}), i(5)}, "5"},
        {"ISNULL", {i(1), i(5)}, "1"},
        {"COALESCE", {Value::null(), Value::null({TypeId::Int}), Value::numeric(1.5, 2, 1)}, "1.5"},
        {"NULLIF", {i(1), i(1)}, "NULL"},
        {"NULLIF", {varchar("a"), varchar("A ")}, "NULL"},
        {"NULLIF", {i(1), i(2)}, "1"},
        {"CHOOSE", {i(2), varchar("a"), varchar("b")}, "b"},
        {"CHOOSE", {i(3), varchar("a"), varchar("b")}, "NULL"},
        {"CHOOSE", {i(1), i(1), Value::numeric(2.5, 2, 1)}, "1.0"},
        {"ISNUMERIC", {varchar("1e5")}, "1"},
        {"ISNUMERIC", {varchar("$")}, "1"},
        {"ISNUMERIC", {varchar(".")}, "1"},
        {"ISNUMERIC", {varchar("-")}, "1"},
        {"ISNUMERIC", {varchar(" 12 ")}, "1"},
        {"ISNUMERIC", {varchar("1,000.5")}, "1"},
        {"ISNUMERIC", {nvarchar("€5")}, "1"},
        {"ISNUMERIC", {nvarchar("$$5")}, "0"},
        {"ISNUMERIC", {varchar("")}, "0"},
        {"ISNUMERIC", {varchar("12a")}, "0"},
        {"ISNUMERIC", {varchar("e5")}, "0"},
        {"ISNUMERIC", {Value::null()}, "0"},
        {"HASHBYTES", {varchar("MD5"), varchar("abc")}, "0x900150983CD24FB0D6963F7D28E17F72"},
        {"HASHBYTES", {varchar("sha1"), nvarchar("abc")}, "0x9F04F41A848514162050E3D68C1A7ABB441DC2B5"},
        {"HASHBYTES",
         {varchar("SHA2_256"), Value::binary({'a', 'b', 'c'})},
         "0xBA7816BF8F01CFEA414140DE5DAE2223B00361A396177A9CB410FF61F20015AD"},
        {"HASHBYTES", {varchar("MD5"), Value::null()}, "NULL"},
        {"NEWID", {}, "00112233-4455-4677-8899-AABBCCDDEEFF"},
        {"SUSER_SNAME", {}, "novak"},
        {"HOST_NAME", {}, "TERMINAL1"},
        {"DB_NAME", {}, "Demo"},
    });
    // ISNULL takes the type of its first argument: a longer replacement is cut to it
    Value cut = call("ISNULL", {Value::null({TypeId::VarChar, 2}), varchar("abcdef")});
    EXPECT_EQ(cut.asText(), "ab");
    EXPECT_EQ(typeToSql(cut.type()), "varchar(2)");
}

}  // namespace
}  // namespace tsql
