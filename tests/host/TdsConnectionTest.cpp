// The host's connection to a database server gives what the embedded engine gives: the same batch
// on the same file, once embedded and once through tsqld, yields the same typed result sets, the
// same messages with their numbers, and one session across batches.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "TsqldServer.h"
#include "core/EmbeddedConnection.h"
#include "core/TdsConnection.h"
#include "tsql/tsql.h"

#ifdef TSQLD_PATH

namespace {

class TdsConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        file_ = dir_.filePath("server.db").toStdString();
        embedded_ = host::EmbeddedConnection::open(file_);
        server_ = std::make_unique<TsqldServer>(TSQLD_PATH, file_);
        host::ServerLogin login = host::ServerLogin::fromAddress(server_->address());
        login.password = "x";
        tds_ = std::make_unique<host::TdsConnection>(login);
    }

    // db-lib does not tell a national text column from another: every text column arrives as
    // NVARCHAR, which the host treats alike.
    static std::string typeName(tsql::TypeId id) {
        switch (id) {
            case tsql::TypeId::Char:
            case tsql::TypeId::VarChar:
            case tsql::TypeId::NChar:
            case tsql::TypeId::NVarChar:
                return "text";
            default:
                return std::to_string(static_cast<int>(id));
        }
    }

    // Every item of the result as one line: result sets with their column types, messages with
    // number, severity, state, procedure and line.
    static std::vector<std::string> lines(const tsql::BatchResult& result) {
        std::vector<std::string> out;
        for (const auto& item : result.items) {
            if (const auto* rows = std::get_if<tsql::ResultSet>(&item)) {
                std::string header = "columns";
                for (const tsql::Column& c : rows->columns) {
                    header += " " + c.name + ":" + typeName(c.type.id) + "(" +
                              std::to_string(c.type.precision) + "," + std::to_string(c.type.scale) + ")";
                }
                out.push_back(header);
                for (const auto& row : rows->rows) {
                    std::string line = "row";
                    for (const tsql::Value& v : row) {
                        line += " [" + tsql::renderValue(v) + "]";
                    }
                    out.push_back(line);
                }
            } else if (const auto* m = std::get_if<tsql::Message>(&item)) {
                out.push_back("message " + std::to_string(m->number) + " " + std::to_string(m->severity) +
                              " " + std::to_string(m->state) + " " + m->procedure + " " +
                              std::to_string(m->line) + " " + m->text);
            }
        }
        return out;
    }

    void expectSame(const std::string& batch) {
        EXPECT_EQ(lines(tds_->execute(batch)), lines(embedded_->execute(batch))) << batch;
    }

    QTemporaryDir dir_;
    std::string file_;
    std::unique_ptr<host::EmbeddedConnection> embedded_;
    std::unique_ptr<TsqldServer> server_;
    std::unique_ptr<host::TdsConnection> tds_;
};

TEST_F(TdsConnectionTest, ValuesComeTypedAsTheEngineTypesThem) {
    expectSame(
        "SELECT CAST(7 AS TINYINT) AS t, CAST(-2 AS SMALLINT) AS s, 3 AS i, CAST(4000000000 AS BIGINT) AS b,"
        " CAST(1 AS BIT) AS bit, CAST(12.5 AS NUMERIC(19,6)) AS n, CAST(2.25 AS MONEY) AS m,"
        " CAST(1.5 AS FLOAT) AS f, CAST(0.5 AS REAL) AS r");
    // decimals and money beyond a double's 15 digits arrive with every digit
    expectSame(
        "SELECT CAST('1234567890123456789012345678.0123456789' AS DECIMAL(38,10)) AS d,"
        " CAST('-99999999999999999999999999999999999999' AS DECIMAL(38,0)) AS d2,"
        " CAST(922337203685477.5807 AS MONEY) AS mmax, CAST(-922337203685477.5808 AS MONEY) AS mmin,"
        " CAST(-214748.3648 AS SMALLMONEY) AS sm, CAST(-0.0001 AS MONEY) AS mneg");
    expectSame(
        "SELECT N'Příliš žluťoučký kůň' AS nv, 'abc' AS v, CAST(N'x' AS NCHAR(3)) AS nc, N'' AS prazdny,"
        " CAST(NULL AS NVARCHAR(10)) AS nic, CAST(NULL AS INT) AS nic2, 0x00FF10 AS bin");
    expectSame(
        "SELECT CAST('2026-03-02 08:00:01.003' AS DATETIME) AS dt, CAST('2026-03-02' AS DATE) AS d,"
        " CAST('08:01:02.1234567' AS TIME) AS tm, CAST('2026-03-02 08:01:02.1234567' AS DATETIME2) AS dt2,"
        " CAST('2026-03-02 08:01:31' AS SMALLDATETIME) AS sdt,"
        " CAST('6F9619FF-8B86-D011-B42D-00C04FC964FF' AS UNIQUEIDENTIFIER) AS g");
    expectSame(
        "SELECT CAST('2026-03-02 08:01:02.1234567 +01:00' AS DATETIMEOFFSET) AS dto,"
        " CAST('2026-03-02 00:30:00.12 -05:30' AS DATETIMEOFFSET(2)) AS dto2,"
        " SWITCHOFFSET(CAST('2026-03-02 08:01:02 +14:00' AS DATETIMEOFFSET(3)), '-14:00') AS dto3,"
        " CAST('2026-03-02 08:01:02.6 +01:00' AS DATETIMEOFFSET(0)) AS dto0,"
        " CAST('2026-03-02 08:01:02.6' AS DATETIME2(0)) AS dt0, CAST(NULL AS DATETIMEOFFSET) AS nic");
}

TEST_F(TdsConnectionTest, MessagesResultSetsAndTheSessionAsOnTheEngine) {
    expectSame(
        "PRINT N'začátek' SELECT 1 AS a SELECT 2 AS b, N'x' AS c RAISERROR(N'Chyba %d', 16, 3, 5) SELECT 3");
    expectSame("SELECT 1/0");
    expectSame("SELECT * FROM NeniTabulka");
    expectSame("IF OBJECT_ID('dbo.p_Test') IS NOT NULL DROP PROCEDURE dbo.p_Test");
    embedded_->execute("CREATE PROCEDURE dbo.p_Test AS BEGIN\r  RAISERROR(N'Z procedury', 16, 2)\rEND");
    expectSame("EXEC dbo.p_Test");
    // Temporary tables live from one batch to the next on the server's session.
    ASSERT_TRUE(
        lines(tds_->execute("CREATE TABLE #Oznacene(ID INT) INSERT INTO #Oznacene VALUES (5)")).empty());
    EXPECT_EQ(lines(tds_->execute("SELECT ID FROM #Oznacene")),
              (std::vector<std::string>{"columns ID:" + typeName(tsql::TypeId::Int) + "(0,0)", "row [5]"}));
}

TEST_F(TdsConnectionTest, ANewSessionAfterABrokenLinkHasTheTemporaryTablesAgain) {
    ASSERT_FALSE(tds_->execute("CREATE TABLE #Oznacene(ID INT) INSERT INTO #Oznacene VALUES (5)").hasError());
    server_->kill();
    server_->start();
    // The table is there again, empty: what it held went with the old session.
    tsql::BatchResult after = tds_->execute("SELECT COUNT(*) FROM #Oznacene");
    ASSERT_FALSE(after.hasError()) << lines(after).front();
    EXPECT_EQ(lines(after).back(), "row [0]");
}

TEST(TemporaryTablesTest, DefinitionsFollowTheBatchesInOrder) {
    host::TemporaryTables tables;
    tables.note(
        "IF OBJECT_ID('tempdb..#TabOznaceneZaznamy') IS NOT NULL DROP TABLE #TabOznaceneZaznamy\r"
        "CREATE TABLE #TabOznaceneZaznamy(ID INT)");
    tables.note(
        "CREATE TABLE dbo.#Gen (ID int IDENTITY NOT NULL, Sklad nvarchar(30) DEFAULT ('a)b'), "
        "Mnoz numeric(19,6)) CREATE TABLE Trvala(ID INT) create table #Docasna(x int)");
    tables.note("Drop Table #Docasna");
    EXPECT_EQ(
        tables.restoreBatch(),
        "IF OBJECT_ID(N'tempdb..#taboznacenezaznamy') IS NULL CREATE TABLE #TabOznaceneZaznamy(ID INT)\r"
        "IF OBJECT_ID(N'tempdb..#gen') IS NULL CREATE TABLE #Gen (ID int IDENTITY NOT NULL, Sklad "
        "nvarchar(30) DEFAULT ('a)b'), Mnoz numeric(19,6))\r");
}

}  // namespace

#endif
