// A SELECT of variables and literals without FROM is answered from the values at hand. It must
// give exactly what the same SELECT over a one-row derived table gives (which always runs in
// SQLite): column names and types, values with their storage and scale, NULLs, row counts and
// @@ROWCOUNT.
#include "EngineTestSupport.h"

namespace tsql::test {
namespace {

std::string describe(const TypeInfo& t) {
    return std::to_string(static_cast<int>(t.id)) + "(" + std::to_string(t.length) + "," +
           std::to_string(t.precision) + "," + std::to_string(t.scale) + ")";
}

std::string describe(const Value& v) {
    const char* storage = v.isNull()      ? "null"
                          : v.isInteger() ? "int"
                          : v.isDouble()  ? "double"
                          : v.isDecimal() ? "decimal"
                          : v.isText()    ? "text"
                                          : "blob";
    return describe(v.type()) + ":" + storage + ":" + renderValue(v);
}

// Every item of a batch's result, as text.
std::string described(const BatchResult& r) {
    std::string out;
    for (const auto& item : r.items) {
        if (const auto* set = std::get_if<ResultSet>(&item)) {
            out += "columns";
            for (const auto& c : set->columns) out += " [" + c.name + "] " + describe(c.type);
            out += "\n";
            for (const auto& row : set->rows) {
                for (const auto& v : row) out += "  " + describe(v) + "\n";
            }
        } else if (const auto* m = std::get_if<Message>(&item)) {
            out += "Msg " + std::to_string(m->number) + " line " + std::to_string(m->line) + ": " + m->text + "\n";
        } else if (const auto* c = std::get_if<RowCount>(&item)) {
            out += "(" + std::to_string(c->rows) + " rows)\n";
        }
    }
    return out;
}

constexpr const char* kDeclarations =
    "DECLARE @i INT = 42, @b BIGINT = 9000000000, @bit BIT = 1, @d DECIMAL(9,2) = 12.5, "
    "@n NUMERIC(19,6) = 1.25, @wide NUMERIC(38,10) = 12345678901234567890.0123456789, @m MONEY = 3.1416, "
    "@f FLOAT = 0.1, @r REAL = 0.1, @v VARCHAR(10) = 'ab', @nv NVARCHAR(MAX) = N'žluťoučký kůň', "
    "@dt DATE = '20240229', @dtm DATETIME = '20240229 13:45:10.997', @dt2 DATETIME2(3) = '20240229 13:45:10.123', "
    "@dto DATETIMEOFFSET = '2024-02-29 13:45:10.1234567 +01:00', "
    "@g UNIQUEIDENTIFIER = '6F9619FF-8B86-D011-B42D-00C04FC964FF', @vb VARBINARY(8) = 0x0102FF, "
    "@nullInt INT, @nullNum NUMERIC(19,6), @nullText NVARCHAR(20), @nullDate DATETIME2 "
    "SET @nullInt = NULL ";

const char* const kItems[] = {
    "@i",
    "@b, @bit",
    "@d AS Castka, @n, @wide",
    "Kusy = @n, @m",
    "@f, @r",
    "@v, @nv",
    "@dt, @dtm, @dt2, @dto",
    "@g, @vb",
    "@nullInt, @nullNum, @nullText, @nullDate",
    "1, 'text', N'žár', 2.50, 0x0A",
    "@i + 1, @n * 2, @d + @n, @v + 'cd'",
    "@i AS [Výsledek], @nullNum AS Nic",
    "@nv AS Text, @i AS Cislo FOR JSON PATH",
    "@nv FOR JSON PATH, WITHOUT_ARRAY_WRAPPER",
};

class DirectSelectTest : public ::testing::TestWithParam<const char*> {
  protected:
    TempDatabase db_;
};

TEST_P(DirectSelectTest, SelectWithoutFromGivesWhatSqliteGives) {
    Session s(db_.path());
    const std::string select = std::string("SELECT ") + GetParam();
    // the one-row table goes before a FOR clause
    std::string overTable = select;
    overTable.insert(std::min(overTable.find(" FOR "), overTable.size()), " FROM (SELECT 1 AS x) d");
    for (const char* options : {"", "SET NOCOUNT ON "}) {
        const std::string direct = kDeclarations + std::string(options) + select + " SELECT @@ROWCOUNT";
        const std::string throughSqlite = kDeclarations + std::string(options) + overTable + " SELECT @@ROWCOUNT";
        std::string expected = described(s.execute(throughSqlite));
        EXPECT_EQ(described(s.execute(direct)), expected) << options << select;
        // once more: the second run takes the plan already made
        EXPECT_EQ(described(s.execute(direct)), expected) << options << select;
    }
}

INSTANTIATE_TEST_SUITE_P(Items, DirectSelectTest, ::testing::ValuesIn(kItems));

// Errors stay those of the statement: an undeclared variable, an overflow, a division by zero.
TEST(DirectSelectErrors, ErrorsAreTheStatementsOwn) {
    TempDatabase db;
    Session s(db.path());
    struct Case {
        const char* batch;
        int number;
    } cases[] = {
        {"SELECT @nikde", 137},
        {"DECLARE @i INT = 2147483647 SELECT @i + 1", 8115},
        {"DECLARE @i INT = 0 SELECT 1 / @i", 8134},
        {"DECLARE @n NUMERIC(38,0) = 99999999999999999999999999999999999999 SELECT @n * 10", 8115},
    };
    for (const auto& c : cases) {
        BatchResult r = s.execute(c.batch);
        auto error = std::find_if(r.items.begin(), r.items.end(), [](const auto& item) {
            return std::holds_alternative<Message>(item) && std::get<Message>(item).severity > 10;
        });
        ASSERT_NE(error, r.items.end()) << c.batch;
        EXPECT_EQ(std::get<Message>(*error).number, c.number) << c.batch << "\n" << described(r);
        EXPECT_TRUE(r.resultSets().empty()) << c.batch;
    }
}

// The usual end of a batch that calls a procedure: the OUTPUT values read back.
TEST(DirectSelectOutput, OutputValuesOfAProcedure) {
    TempDatabase db;
    Session s(db.path());
    s.executeOrThrow("CREATE TABLE T(ID INT NOT NULL PRIMARY KEY, Mnoz NUMERIC(19,6) NULL, Kod NVARCHAR(10) NULL)\r"
                     "INSERT INTO T VALUES (1, 2.5, N'Ž1'), (2, NULL, NULL)");
    s.executeOrThrow("CREATE PROCEDURE dbo.Radek @ID INT, @Mnoz NUMERIC(19,6) OUTPUT, @Kod NVARCHAR(10) OUTPUT AS "
                     "SELECT @Mnoz = Mnoz, @Kod = Kod FROM T WHERE ID = @ID");
    for (int id : {1, 2, 3}) {
        const std::string call = "SET NOCOUNT ON DECLARE @m NUMERIC(19,6), @k NVARCHAR(10) EXEC dbo.Radek " +
                                 std::to_string(id) + ", @m OUTPUT, @k OUTPUT SELECT @m, @k";
        EXPECT_EQ(described(s.execute(call)), described(s.execute(call + " FROM (SELECT 1 AS x) d"))) << id;
    }
}

}  // namespace
}  // namespace tsql::test
