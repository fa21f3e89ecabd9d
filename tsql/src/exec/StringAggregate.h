// The STRING_AGG aggregate as an SQLite function.
#pragma once

#include <sqlite3.h>

namespace tsql {

class SessionImpl;

void registerStringAggregate(sqlite3* db, SessionImpl* session);

}  // namespace tsql
