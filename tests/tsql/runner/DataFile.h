// Parsed form of one SQL behaviour data file (the format is described in main.cpp).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tsqltest {

enum class RecordKind { StatementOk, StatementError, Query, Batch, Clock, Session, Reconnect, Login };

struct Record {
    RecordKind kind = RecordKind::StatementOk;
    int line = 0;                       // line of the record's header in the file
    std::vector<std::string> options;   // words after the kind: rowsort, header, counts, cr, crlf
    std::string argument;               // error pattern, clock text, session or login name
    std::string sql;                    // the batch, lines joined by the chosen line break
    std::vector<std::string> expected;  // lines after "----"
    bool hasExpected = false;

    bool hasOption(std::string_view option) const;
};

class DataFile {
  public:
    // Throws std::runtime_error naming the file and line of a malformed record.
    static DataFile parse(std::string_view text, const std::string& name);

    const std::string& name() const { return name_; }
    const std::vector<Record>& records() const { return records_; }

  private:
    std::string name_;
    std::vector<Record> records_;
};

}  // namespace tsqltest
