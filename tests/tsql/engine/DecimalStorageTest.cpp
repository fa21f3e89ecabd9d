// Database files written before decimals were kept exactly hold every NUMERIC/MONEY value as a
// double, long values already rounded to one. Such a file must read as it did, and long values
// written into it now must sort, compare and add up among the old ones by their value.
#include <sqlite3.h>

#include "EngineTestSupport.h"
#include "exec/SqliteFunctions.h"

namespace tsql::test {
namespace {

// Rows as an older build wrote them: plain doubles in the REAL columns.
void writeAsAnOlderBuild(const std::string& path, const char* sql) {
    sqlite3* raw = nullptr;
    ASSERT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    char* error = nullptr;
    EXPECT_EQ(sqlite3_exec(raw, sql, nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "");
    sqlite3_free(error);
    sqlite3_close(raw);
}

std::vector<std::string> column(Session& s, const std::string& batch) {
    std::vector<std::string> out;
    BatchResult r = s.executeOrThrow(batch);
    for (const auto& row : r.resultSets().at(0)->rows) {
        out.push_back(renderValue(row[0]));
    }
    return out;
}

TEST(DecimalStorage, AnOlderFileReadsAsBeforeAndTakesExactValues) {
    TempDatabase db;
    {
        Session s(db.path());
        s.executeOrThrow("CREATE TABLE Stav(ID INT PRIMARY KEY, Mnozstvi NUMERIC(19,6), Castka MONEY)");
    }
    // 2: a 19-digit amount an older build kept as the nearest double (1234567890123.1235)
    writeAsAnOlderBuild(db.path(),
                        "INSERT INTO Stav VALUES(1, 12.5, 0.1), (2, 1234567890123.123457, 922337203685477.6),"
                        " (3, 0.3, -5)");

    Session s(db.path());
    EXPECT_EQ(column(s, "SELECT Mnozstvi FROM Stav ORDER BY ID"),
              (std::vector<std::string>{"12.500000", "1234567890123.123500", "0.300000"}));
    EXPECT_EQ(column(s, "SELECT Castka FROM Stav ORDER BY ID"),
              (std::vector<std::string>{"0.1000", "922337203685477.6000", "-5.0000"}));
    // the old values are found by what they read as
    EXPECT_EQ(scalarText(s, "SELECT ID FROM Stav WHERE Castka = 922337203685477.6"), "2");
    EXPECT_EQ(scalarText(s, "SELECT ID FROM Stav WHERE Mnozstvi = 1234567890123.1235"), "2");

    // new long values go in exactly, next to the old doubles
    s.executeOrThrow("INSERT INTO Stav VALUES(4, 1234567890123.123457, 922337203685477.5807),"
                     " (5, 1234567890123.123501, -922337203685477.5808)");
    EXPECT_EQ(column(s, "SELECT ID FROM Stav ORDER BY Mnozstvi"),
              (std::vector<std::string>{"3", "1", "4", "2", "5"}));
    EXPECT_EQ(column(s, "SELECT ID FROM Stav WHERE Castka > 922337203685477.5 ORDER BY Castka DESC"),
              (std::vector<std::string>{"2", "4"}));
    EXPECT_EQ(scalarText(s, "SELECT SUM(Mnozstvi) FROM Stav WHERE ID IN (2, 4, 5)"), "3703703670369.370458");
    EXPECT_EQ(scalarText(s, "SELECT MAX(Mnozstvi) - MIN(Mnozstvi) FROM Stav WHERE ID IN (2, 4, 5)"), "0.000044");
    EXPECT_EQ(scalarText(s, "SELECT Castka FROM Stav WHERE ID = 4"), "922337203685477.5807");

    // and an older build's way to read them (the double) still answers for every value
    writeAsAnOlderBuild(db.path(), "UPDATE Stav SET Castka = 1.5 WHERE ID = 1");
    EXPECT_EQ(scalarText(s, "SELECT Castka FROM Stav WHERE ID = 1"), "1.5000");
}

// The plan SQLite makes for a translated statement, on a connection with the engine's functions.
std::string planOf(const std::string& path, const std::string& sql) {
    sqlite3* raw = nullptr;
    EXPECT_EQ(sqlite3_open(path.c_str(), &raw), SQLITE_OK);
    registerFunctions(raw, nullptr);
    sqlite3_stmt* st = nullptr;
    EXPECT_EQ(sqlite3_prepare_v2(raw, ("EXPLAIN QUERY PLAN " + sql).c_str(), -1, &st, nullptr), SQLITE_OK)
        << sqlite3_errmsg(raw);
    std::string plan;
    while (st && sqlite3_step(st) == SQLITE_ROW) {
        plan += reinterpret_cast<const char*>(sqlite3_column_text(st, 3));
        plan += "\n";
    }
    sqlite3_finalize(st);
    sqlite3_close(raw);
    return plan;
}

// Ranges over a column that may hold decimal keys are still sought in its index, also for a
// variable's bound, and find exactly the right rows.
TEST(DecimalStorage, AnIndexServesRangesOverLongDecimals) {
    TempDatabase db;
    Session s(db.path());
    s.executeOrThrow("CREATE TABLE P(ID INT PRIMARY KEY, Mnozstvi NUMERIC(19,6)) CREATE INDEX IX_P ON P(Mnozstvi)");
    s.executeOrThrow("INSERT INTO P VALUES(1, 5), (2, 1234567890123.123456), (3, 1234567890123.123457),"
                     " (4, 1234567890123.5), (5, -1234567890123.123457)");
    struct Case {
        const char* where;
        const char* ids;
    };
    const Case cases[] = {{"Mnozstvi > 1234567890123.123456", "3,4"},
                          {"Mnozstvi >= 1234567890123.123456", "2,3,4"},
                          {"Mnozstvi < 1234567890123.123457", "1,2,5"},
                          {"1234567890123.123457 <= Mnozstvi", "3,4"},
                          {"Mnozstvi <= @v", "1,2,3,5"},
                          {"Mnozstvi > @v", "4"}};
    for (const Case& c : cases) {
        std::string ids;
        for (const std::string& id :
             column(s, std::string("DECLARE @v NUMERIC(19,6) = 1234567890123.123457 SELECT ID FROM P WHERE ") +
                           c.where + " ORDER BY ID")) {
            ids += (ids.empty() ? "" : ",") + id;
        }
        EXPECT_EQ(ids, c.ids) << c.where;
        std::string plain = std::string("DECLARE @v NUMERIC(19,6) = 1 SELECT ID FROM P WHERE ") + c.where;
        s.executeOrThrow(plain);
        std::string plan = planOf(db.path(), s.lastTranslation().back());
        EXPECT_NE(plan.find("SEARCH P USING INDEX tsqlix_P_IX_P (Mnozstvi"),
                  std::string::npos)
            << c.where << ": " << s.lastTranslation().back() << "\n" << plan;
    }
}

}  // namespace
}  // namespace tsql::test
