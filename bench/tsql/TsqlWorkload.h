// The workload as T-SQL batches through tsql::Session.
#pragma once

#include <memory>

#include "Workload.h"
#include "tsql/tsql.h"

namespace tsqlbench {

class TsqlWorkload : public Workload {
  public:
    explicit TsqlWorkload(const std::string& path);

    void insertRow() override;
    double cursorSum() override;
    double procedureOutput(int id) override;
    void updateWithJoin() override;
    std::string selectByKey(int id) override;

    // The same batch text again and again, or a new text every time (no cache can help).
    void repeatedBatch();
    void distinctBatch(long serial);

  private:
    const tsql::ResultSet& onlyResult(const tsql::BatchResult& r);

    tsql::Session session_;
    tsql::BatchResult last_;
};

}  // namespace tsqlbench
