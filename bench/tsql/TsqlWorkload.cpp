#include "TsqlWorkload.h"

#include <stdexcept>

namespace tsqlbench {
namespace {

constexpr const char* kSchema = R"(
CREATE TABLE Bench(ID INT IDENTITY(1,1) NOT NULL PRIMARY KEY, Kod NVARCHAR(20) NOT NULL,
                   Mnoz NUMERIC(19,6) NOT NULL DEFAULT 0, Datum DATETIME NULL)
CREATE TABLE Ceny(Kod NVARCHAR(20) NOT NULL PRIMARY KEY, Cena NUMERIC(19,6) NOT NULL)
)";

constexpr const char* kProcedure = R"(
CREATE PROCEDURE dbo.MnozRadku @ID INT, @Mnoz NUMERIC(19,6) OUTPUT AS
SELECT @Mnoz = Mnoz FROM Bench WHERE ID = @ID
)";

constexpr const char* kSeed = R"(
SET NOCOUNT ON
DECLARE @i INT = 0
WHILE @i < 1000
BEGIN
  INSERT INTO Bench(Kod, Mnoz, Datum) VALUES(N'K' + CAST(@i % 10 AS NVARCHAR(5)), @i * 0.5, GETDATE())
  SET @i = @i + 1
END
SET @i = 0
WHILE @i < 10
BEGIN
  INSERT INTO Ceny(Kod, Cena) VALUES(N'K' + CAST(@i AS NVARCHAR(5)), @i * 0.25)
  SET @i = @i + 1
END
)";

constexpr const char* kCursorHead = R"(
SET NOCOUNT ON
DECLARE @m NUMERIC(19,6), @sum NUMERIC(19,6) = 0
DECLARE c CURSOR LOCAL FAST_FORWARD FOR SELECT Mnoz FROM Bench WHERE ID BETWEEN )";
constexpr const char* kCursorTail = R"( ORDER BY ID
OPEN c
FETCH NEXT FROM c INTO @m
WHILE @@FETCH_STATUS = 0
BEGIN
  SET @sum = @sum + @m
  FETCH NEXT FROM c INTO @m
END
CLOSE c
DEALLOCATE c
SELECT @sum
)";

// A batch in the manner of the terminal's: declarations, lookups by IDs written into the text, a
// condition and one result.
std::string mixedBatch(int key) {
    const std::string k = std::to_string(key);
    return "SET NOCOUNT ON\r"
           "DECLARE @n INT, @k NVARCHAR(20)\r"
           "SELECT @n = COUNT(*) FROM Bench B INNER JOIN Ceny C ON C.Kod = B.Kod WHERE B.ID BETWEEN " +
           k + " AND " + std::to_string(key + 10) +
           "\r"
           "SELECT TOP 1 @k = Kod FROM Bench WHERE ID = " +
           std::to_string(key + 5) +
           "\r"
           "IF @n > 0 SELECT @n, @k, ISNULL(CONVERT(NVARCHAR(30), GETDATE(), 120), N'')\r"
           "ELSE SELECT 0, N'', N''";
}

void ensureOk(const tsql::BatchResult& r) {
    if (const tsql::Message* e = r.firstError()) {
        throw std::runtime_error("benchmark batch failed: " + e->text);
    }
}

}  // namespace

TsqlWorkload::TsqlWorkload(const std::string& path) : session_(path) {
    ensureOk(session_.execute(kSchema));
    ensureOk(session_.execute(kProcedure));
    ensureOk(session_.execute(kSeed));
}

const tsql::ResultSet& TsqlWorkload::onlyResult(const tsql::BatchResult& r) {
    ensureOk(r);
    auto sets = r.resultSets();
    if (sets.empty() || sets.front()->rows.empty()) {
        throw std::runtime_error("benchmark batch returned no row");
    }
    return *sets.front();
}

void TsqlWorkload::insertRow(int key) {
    ensureOk(session_.execute("INSERT INTO Bench(Kod, Mnoz, Datum) VALUES(N'K" + std::to_string(key % 10) +
                              "', " + std::to_string(key) + ".5, GETDATE())"));
}

double TsqlWorkload::cursorSum(int key) {
    last_ = session_.execute(kCursorHead + std::to_string(key) + " AND " +
                             std::to_string(key + kCursorRows - 1) + kCursorTail);
    return onlyResult(last_).rows[0][0].asNumber();
}

double TsqlWorkload::procedureOutput(int key) {
    last_ = session_.execute("SET NOCOUNT ON DECLARE @m NUMERIC(19,6) EXEC dbo.MnozRadku " +
                             std::to_string(key) + ", @m OUTPUT SELECT @m");
    return onlyResult(last_).rows[0][0].asNumber();
}

void TsqlWorkload::updateWithJoin(int key) {
    ensureOk(session_.execute(
        "UPDATE X SET Mnoz = X.Mnoz + C.Cena FROM Bench X INNER JOIN Ceny C ON C.Kod = X.Kod WHERE X.ID "
        "BETWEEN " +
        std::to_string(key) + " AND " + std::to_string(key + 99)));
}

std::string TsqlWorkload::selectByKey(int key) {
    last_ = session_.execute("SELECT Kod FROM Bench WHERE ID=" + std::to_string(key));
    return onlyResult(last_).rows[0][0].asText();
}

void TsqlWorkload::mixed(int key) {
    onlyResult(last_ = session_.execute(mixedBatch(key)));
}

}  // namespace tsqlbench
