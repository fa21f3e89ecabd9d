// The application-defined SQLite functions and the "TSQL" collation that carry T-SQL semantics
// into the translated statements.
#pragma once

#include <sqlite3.h>

namespace tsql {

class SessionImpl;

void registerFunctions(sqlite3* db, SessionImpl* session);

}  // namespace tsql
