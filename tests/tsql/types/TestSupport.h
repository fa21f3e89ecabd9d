// Helpers shared by the types layer tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tsql/tsql.h"

namespace tsql::test {

// Runs f and returns the number of the SqlError it throws (0 when it throws none).
inline int errorNumber(const std::function<void()>& f, std::string* text = nullptr) {
    try {
        f();
    } catch (const SqlError& e) {
        if (text) {
            *text = e.what();
        }
        EXPECT_EQ(e.severity(), 16);
        return e.number();
    }
    return 0;
}

inline Value varchar(std::string s) { return Value::text(std::move(s), TypeId::VarChar); }
inline Value nvarchar(std::string s) { return Value::text(std::move(s), TypeId::NVarChar); }
inline Value dateTime(std::string storage) { return Value({TypeId::DateTime}, std::move(storage)); }

}  // namespace tsql::test
