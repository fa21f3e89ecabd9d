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

constexpr const char* kCursor = R"(
SET NOCOUNT ON
DECLARE @m NUMERIC(19,6), @sum NUMERIC(19,6) = 0
DECLARE c CURSOR LOCAL FAST_FORWARD FOR SELECT Mnoz FROM Bench WHERE ID <= 100 ORDER BY ID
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

constexpr const char* kRepeated = R"(
SET NOCOUNT ON
DECLARE @n INT, @k NVARCHAR(20)
SELECT @n = COUNT(*) FROM Bench B INNER JOIN Ceny C ON C.Kod = B.Kod WHERE B.ID BETWEEN 10 AND 20
SELECT TOP 1 @k = Kod FROM Bench WHERE ID = 15
IF @n > 0 SELECT @n, @k, ISNULL(CONVERT(NVARCHAR(30), GETDATE(), 120), N'')
ELSE SELECT 0, N'', N''
)";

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

void TsqlWorkload::insertRow() {
    ensureOk(session_.execute("INSERT INTO Bench(Kod, Mnoz, Datum) VALUES(N'K1', 2.5, GETDATE())"));
}

double TsqlWorkload::cursorSum() {
    last_ = session_.execute(kCursor);
    return onlyResult(last_).rows[0][0].asDouble();
}

double TsqlWorkload::procedureOutput(int id) {
    last_ = session_.execute("SET NOCOUNT ON DECLARE @m NUMERIC(19,6) EXEC dbo.MnozRadku " +
                             std::to_string(id) + ", @m OUTPUT SELECT @m");
    return onlyResult(last_).rows[0][0].asDouble();
}

void TsqlWorkload::updateWithJoin() {
    ensureOk(
        session_.execute("UPDATE X SET Mnoz = X.Mnoz + C.Cena FROM Bench X INNER JOIN Ceny C ON C.Kod = "
                         "X.Kod WHERE X.ID <= 100"));
}

std::string TsqlWorkload::selectByKey(int id) {
    last_ = session_.execute("SELECT Kod FROM Bench WHERE ID=" + std::to_string(id));
    return onlyResult(last_).rows[0][0].asText();
}

void TsqlWorkload::repeatedBatch() {
    onlyResult(last_ = session_.execute(kRepeated));
}

void TsqlWorkload::distinctBatch(long serial) {
    onlyResult(last_ = session_.execute("-- " + std::to_string(serial) + kRepeated));
}

}  // namespace tsqlbench
