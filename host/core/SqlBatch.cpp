#include "core/SqlBatch.h"

#include "core/HostError.h"

namespace host {

tsql::BatchResult SqlBatch::run(tsql::Session& session, std::string_view batch) {
    tsql::BatchResult result;
    try {
        result = session.execute(batch);
    } catch (const tsql::SqlError& e) {
        throw HostError(e.what());
    }
    if (result.hasError()) {
        throw HostError(errorText(result));
    }
    return result;
}

tsql::ResultSet SqlBatch::query(tsql::Session& session, std::string_view batch) {
    tsql::BatchResult result = run(session, batch);
    std::vector<const tsql::ResultSet*> sets = result.resultSets();
    return sets.empty() ? tsql::ResultSet{} : *sets.front();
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
