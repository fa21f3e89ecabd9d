// Helpers shared by the engine tests: a temporary database file and result accessors.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "tsql/tsql.h"

namespace tsql::test {

// A database file in a fresh temporary folder, removed with the fixture.
class TempDatabase {
  public:
    TempDatabase() {
        dir_ = std::filesystem::temp_directory_path() /
               ("tsql-engine-" + std::to_string(::getpid()) + "-" + std::to_string(counter_++));
        std::filesystem::create_directories(dir_);
    }
    ~TempDatabase() {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::string path() const { return (dir_ / "testdb.db").string(); }

  private:
    static inline int counter_ = 0;
    std::filesystem::path dir_;
};

// The single value of the first result set.
inline Value scalar(const BatchResult& r) {
    auto sets = r.resultSets();
    if (sets.empty() || sets[0]->rows.empty()) {
        ADD_FAILURE() << "no result row";
        return Value::null();
    }
    return sets[0]->rows[0][0];
}

inline std::string scalarText(Session& s, const std::string& batch) {
    return renderValue(scalar(s.executeOrThrow(batch)));
}

}  // namespace tsql::test
