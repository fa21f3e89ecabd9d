// The benchmark's small workload, done once through tsql and once directly on SQLite.
#pragma once

#include <string>

namespace tsqlbench {

// Each operation does the same work on the same data in both implementations:
//   a table Bench(ID identity key, Kod text, Mnoz numeric, Datum datetime) of kSeedRows rows and
//   a table Ceny(Kod key, Cena numeric) of kPriceRows rows.
class Workload {
  public:
    static constexpr int kSeedRows = 1000;
    static constexpr int kPriceRows = 10;
    static constexpr int kCursorRows = 100;

    virtual ~Workload() = default;
    virtual void insertRow() = 0;                 // one INSERT of a new row
    virtual double cursorSum() = 0;               // walk kCursorRows rows, summing Mnoz
    virtual double procedureOutput(int id) = 0;   // a procedure returning Mnoz of row id via OUTPUT
    virtual void updateWithJoin() = 0;            // UPDATE ... FROM Bench JOIN Ceny for 100 rows
    virtual std::string selectByKey(int id) = 0;  // SELECT Kod of row id
};

}  // namespace tsqlbench
