#pragma once
// Runs a batch on the host connection as a SQL Server client call does: the whole batch runs, and
// the call fails afterwards when the batch raised an error of severity 11 or more.

#include <string>
#include <string_view>

#include "core/Connection.h"

namespace host {

class SqlBatch {
  public:
    // Returns what the batch produced; throws HostError with errorText() when it failed.
    static tsql::BatchResult run(Connection& connection, std::string_view batch);
    static tsql::BatchResult run(tsql::Session& session, std::string_view batch);

    // The first result set of the batch (empty when it produced none); throws as run() does.
    static tsql::ResultSet query(Connection& connection, std::string_view batch);
    static tsql::ResultSet query(tsql::Session& session, std::string_view batch);
    // query() of a batch that reads many rows once (Connection::executeScan).
    static tsql::ResultSet scanQuery(Connection& connection, std::string_view batch);

    // The texts of the batch's errors in the order they were raised, one per line, as the
    // client shows them; empty when the batch raised none.
    static std::string errorText(const tsql::BatchResult& result);
};

}  // namespace host
