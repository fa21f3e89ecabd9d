// Syntax errors reject the whole batch with SQL Server's number, text and line.
#include <unistd.h>

#include "EngineTestSupport.h"

namespace tsql::test {

struct SyntaxCase {
    const char* batch;
    int number;
    int line;
    const char* text;  // nullptr: not compared
};

class ParserErrorTest : public ::testing::TestWithParam<SyntaxCase> {};

TEST_P(ParserErrorTest, ReportsNumberLineAndText) {
    Session s(":memory:");
    BatchResult r = s.execute(GetParam().batch);
    const Message* e = r.firstError();
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->number, GetParam().number);
    EXPECT_EQ(e->line, GetParam().line);
    if (GetParam().text) {
        EXPECT_EQ(e->text, GetParam().text);
    }
    EXPECT_TRUE(r.resultSets().empty()) << "nothing of a rejected batch runs";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParserErrorTest,
    ::testing::Values(SyntaxCase{"SELECT 1\nSELECT FROM", 156, 2,
                                 "Incorrect syntax near the keyword 'FROM'."},
                      // The plug-in separates lines with a single CR.
                      SyntaxCase{"SELECT 1\rSELECT 2\rSELECT 3 +", 102, 3, "Incorrect syntax near '+'."},
                      SyntaxCase{"SELECT 1\r\nSELECT 'abc", 105, 2,
                                 "Unclosed quotation mark after the character string 'abc'."},
                      SyntaxCase{"SELECT 1 /* no end", 113, 1, "Missing end comment mark '*/'."},
                      SyntaxCase{"SELECT [abc", 105, 1, nullptr},
                      SyntaxCase{"SELECT 1 ) ", 102, 1, "Incorrect syntax near ')'."},
                      SyntaxCase{"IF 1=1", 102, 1, nullptr},
                      SyntaxCase{"SELECT 99999999999999999999999999999999999999999", 1007, 1, nullptr}),
    [](const ::testing::TestParamInfo<SyntaxCase>& info) { return "Case" + std::to_string(info.index); });

TEST(ParserLimits, DeepNestingIsAnErrorNotACrash) {
    Session s(":memory:");
    std::string deep = "SELECT " + std::string(20000, '(') + "1" + std::string(20000, ')');
    BatchResult r = s.execute(deep);
    ASSERT_NE(r.firstError(), nullptr);
    EXPECT_EQ(r.firstError()->number, 191);
    std::string deepNot = "SELECT 1 WHERE ";
    for (int i = 0; i < 5000; ++i) {
        deepNot += "NOT ";
    }
    EXPECT_NE(s.execute(deepNot + "1=1").firstError(), nullptr);
    EXPECT_EQ(scalarText(s, "SELECT 1"), "1") << "the session stays usable";
}

// Regression: a long flat chain (1+1+1..., a AND b AND ..., JOIN JOIN ...) made a syntax tree so
// deep that freeing it overflowed the stack.
TEST(ParserLimits, LongChainsAreRejectedNotFatal) {
    Session s(":memory:");
    std::string plus = "SELECT 1";
    std::string ands = "SELECT 1 WHERE 1=1";
    std::string joins = "SELECT 1 FROM sysobjects o0";
    for (int i = 1; i < 200000; ++i) {
        plus += "+1";
        ands += " AND 1=1";
        if (i < 20000) {
            joins += " JOIN sysobjects o" + std::to_string(i) + " ON 1=1";
        }
    }
    for (const std::string* batch : {&plus, &ands, &joins}) {
        BatchResult r = s.execute(*batch);
        ASSERT_NE(r.firstError(), nullptr);
        EXPECT_EQ(r.firstError()->number, 191);
    }
    EXPECT_EQ(scalarText(s, "SELECT 1+1+1"), "3");
}

TEST(ParserLimits, HugeLiteralRoundTrips) {
    Session s(":memory:");
    std::string big(2'000'000, 'x');
    EXPECT_EQ(scalarText(s, "SELECT LEN('" + big + "')"), "2000000");
}

}  // namespace tsql::test
