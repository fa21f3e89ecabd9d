#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "TestSupport.h"
#include "types/Builtins.h"
#include "types/Convert.h"
#include "types/DateTime.h"
#include "types/Like.h"

namespace tsql {
namespace {

using test::errorNumber;
using test::varchar;

Value call(std::string_view name, std::vector<Value> args) {
    return findBuiltin(name)->eval(args, FunctionContext{});
}

// Extreme arguments end in SQL Server's error or a plain value, never in undefined behaviour.
TEST(HostileInput, ExtremeArgumentsGiveErrorsOrValues) {
    const std::int64_t big = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(errorNumber([&] {
                  call("DATEADD", {varchar("hour"), Value::integer(big), Value::integer(0)});
              }),
              8115);
    EXPECT_EQ(
        errorNumber([] {
            call("DATEADD", {varchar("hour"), Value::integer(2'000'000'000), Value::integer(0, TypeId::Int)});
        }),
        517);
    EXPECT_EQ(
        errorNumber([] { dateAdd(DatePart::Hour, 999'999'999'999LL, DateTimeValue{}, TypeId::DateTime2); }),
        517);
    EXPECT_EQ(errorNumber([] { convertValue(Value::floating(1e300), {TypeId::DateTime}); }), 8115);
    EXPECT_EQ(errorNumber([] { convertValue(Value::floating(std::nan("")), {TypeId::Int}); }), 8115);
    EXPECT_EQ(renderValue(call("SUBSTRING", {varchar("abc"), Value::integer(big), Value::integer(big)})), "");
    EXPECT_EQ(renderValue(call("SUBSTRING", {varchar("abc"), Value::integer(-big), Value::integer(big)})),
              "");
    EXPECT_EQ(renderValue(call("SUBSTRING", {varchar("abc"), Value::integer(-5), Value::integer(big)})),
              "abc");
    EXPECT_EQ(renderValue(call("NCHAR", {Value::integer(0xD800)})), "NULL");
    EXPECT_EQ(renderValue(call("REPLICATE", {varchar("ab"), Value::integer(big)})).size(), 8000u);
    EXPECT_EQ(errorNumber([] { convertValue(varchar(std::string(5000, '9')), {TypeId::Int}); }), 248);
    EXPECT_EQ(errorNumber([] { convertValue(varchar(std::string(5000, '9')), {TypeId::DateTime}); }), 241);
    EXPECT_EQ(errorNumber([] {
                  convertValue(varchar("2021-12-31 08:00:00." + std::string(5000, '1')), {TypeId::DateTime2});
              }),
              0);
    EXPECT_EQ(renderValue(convertValue(Value::floating(1e308), {TypeId::VarChar, TypeInfo::kMax})), "1e+308");
    EXPECT_EQ(errorNumber([] { convertValue(Value::floating(1e308), {TypeId::Numeric, 0, 38, 2}); }), 8115);
    for (const char* pattern : {"[", "[^", "%[", "a[b-", "[]", "%%%%_", "\\", "[\\]"}) {
        EXPECT_NO_THROW(likeMatch("a[b", pattern, U'\\')) << pattern;
    }
    EXPECT_TRUE(likeMatch("a[b", "a[b", std::nullopt));
}

}  // namespace
}  // namespace tsql
