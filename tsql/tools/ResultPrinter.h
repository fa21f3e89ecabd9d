// Writes what a batch produced, as sqlcmd does or as tab-separated lines.
#pragma once

#include <ostream>

#include "tsql/tsql.h"

namespace tsqlshell {

class ResultPrinter {
  public:
    ResultPrinter(std::ostream& out, bool tsv) : out_(out), tsv_(tsv) {}

    void print(const tsql::BatchResult& result);

  private:
    void printAligned(const tsql::ResultSet& rs);
    void printTsv(const tsql::ResultSet& rs);
    void printMessage(const tsql::Message& m);
    void printRowCount(const tsql::RowCount& c);

    std::ostream& out_;
    bool tsv_;
};

}  // namespace tsqlshell
