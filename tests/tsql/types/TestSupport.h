// Helpers shared by the types layer tests.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tsql/tsql.h"

namespace tsql::test {

// Runs f and returns the number of the SqlError it throws (0 when it throws none); errors of the
// types layer are of severity 16 unless `severity` says otherwise.
inline int errorNumber(const std::function<void()>& f, std::string* text = nullptr, int severity = 16) {
    try {
        f();
    } catch (const SqlError& e) {
        if (text) {
            *text = e.what();
        }
        EXPECT_EQ(e.severity(), severity) << e.what();
        EXPECT_EQ(e.message().state, 1);
        return e.number();
    }
    return 0;
}

// Out of line: inlined into large case tables they trip a false -Wmaybe-uninitialized of GCC 12.
[[gnu::noinline]] inline Value varchar(std::string s) {
    return Value::text(std::move(s), TypeId::VarChar);
}
[[gnu::noinline]] inline Value nvarchar(std::string s) {
    return Value::text(std::move(s), TypeId::NVarChar);
}
[[gnu::noinline]] inline Value dateTime(std::string storage) {
    return Value({TypeId::DateTime}, std::move(storage));
}

}  // namespace tsql::test
