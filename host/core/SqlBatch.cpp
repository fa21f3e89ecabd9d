#include "core/SqlBatch.h"

#include "core/EmbeddedConnection.h"
#include "core/HostError.h"

namespace host {

namespace {

tsql::BatchResult checked(tsql::BatchResult result) {
    if (result.hasError()) {
        throw HostError(SqlBatch::errorText(result));
    }
    return result;
}

tsql::ResultSet firstSet(const tsql::BatchResult& result) {
    std::vector<const tsql::ResultSet*> sets = result.resultSets();
    return sets.empty() ? tsql::ResultSet{} : *sets.front();
}

}  // namespace

tsql::BatchResult SqlBatch::run(Connection& connection, std::string_view batch) {
    return checked(connection.execute(batch));
}

tsql::BatchResult SqlBatch::run(tsql::Session& session, std::string_view batch) {
    EmbeddedConnection connection(session);
    return run(connection, batch);
}

tsql::ResultSet SqlBatch::query(Connection& connection, std::string_view batch) {
    return firstSet(run(connection, batch));
}

tsql::ResultSet SqlBatch::scanQuery(Connection& connection, std::string_view batch) {
    return firstSet(checked(connection.executeScan(batch)));
}

tsql::ResultSet SqlBatch::query(tsql::Session& session, std::string_view batch) {
    EmbeddedConnection connection(session);
    return query(connection, batch);
}

std::string SqlBatch::errorText(const tsql::BatchResult& result) {
    std::string text;
    for (const tsql::Message* message : result.messages()) {
        if (!message->isError()) {
            continue;
        }
        if (!text.empty()) {
            text += '\n';
        }
        text += message->text;
    }
    return text;
}

}  // namespace host
