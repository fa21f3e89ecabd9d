// Moving values between SQLite and the engine's typed Value.
#pragma once

#include <sqlite3.h>

#include "tsql/value.h"

namespace tsql {

// A SQLite value read back with its static T-SQL type (storage fixed up where SQLite changed it).
Value valueFromSqlite(sqlite3_value* v, const TypeInfo& type);
Value columnValue(sqlite3_stmt* stmt, int column, const TypeInfo& type);
void bindValue(sqlite3_stmt* stmt, int index, const Value& v);
void resultValue(sqlite3_context* ctx, const Value& v);

}  // namespace tsql
