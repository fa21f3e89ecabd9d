// Runs the records of data files against sessions on one database file and reports mismatches.
#pragma once

#include <map>
#include <memory>
#include <ostream>
#include <string>

#include "DataFile.h"
#include "tsql/tsql.h"

namespace tsqltest {

class DataFileRunner {
  public:
    // The runner names the database "testdb" and the host "TESTHOST"; the login is "sa".
    DataFileRunner(std::string databasePath, std::ostream& report);

    // Returns the number of records that did not behave as the file expects.
    int run(const DataFile& file);

  private:
    bool runRecord(const Record& r);
    bool checkStatementOk(const Record& r, const tsql::BatchResult& result);
    bool checkStatementError(const Record& r, const tsql::BatchResult& result);
    bool checkQuery(const Record& r, const tsql::BatchResult& result);
    bool checkBatch(const Record& r, const tsql::BatchResult& result);
    void setClock(const Record& r);

    tsql::Session& current();
    void openSession(const std::string& name);
    void fail(const Record& r, const std::string& why, const std::vector<std::string>& actual = {});

    std::string databasePath_;
    std::ostream& report_;
    std::string fileName_;
    std::shared_ptr<const tsql::Clock> clock_;
    std::map<std::string, std::unique_ptr<tsql::Session>> sessions_;
    std::map<std::string, std::string> logins_;
    std::string currentName_ = "main";
};

}  // namespace tsqltest
