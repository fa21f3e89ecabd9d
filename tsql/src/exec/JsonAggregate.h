// FOR JSON as an SQLite aggregate over the rows of the query.
#pragma once

#include <sqlite3.h>

namespace tsql {

class SessionImpl;

void registerJsonAggregate(sqlite3* db, SessionImpl* session);

}  // namespace tsql
