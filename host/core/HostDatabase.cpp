#include "core/HostDatabase.h"

#include "core/HostError.h"
#include "core/SqlBatch.h"
#include "tsql/tsql.h"

namespace host {

void HostDatabase::createSchema(tsql::Session& session) {
    runScripts(session, EmbeddedScripts::schema());
}

void HostDatabase::loadDemoData(tsql::Session& session) {
    runScripts(session, EmbeddedScripts::demo());
}

void HostDatabase::runScripts(tsql::Session& session, const std::vector<EmbeddedScript>& scripts) {
    for (const EmbeddedScript& script : scripts) {
        runScript(session, script);
    }
}

void HostDatabase::runScript(tsql::Session& session, const EmbeddedScript& script) {
    for (const tsql::ScriptBatch& batch : tsql::splitBatches(script.text)) {
        tsql::BatchResult result;
        try {
            result = session.execute(batch.text);
        } catch (const tsql::SqlError& e) {
            throw HostError(std::string("Skript ") + script.name + ", řádek " +
                            std::to_string(batch.firstLine) + ": " + e.what());
        }
        if (const tsql::Message* error = result.firstError()) {
            int line = batch.firstLine + error->line - 1;
            throw HostError(std::string("Skript ") + script.name + ", řádek " + std::to_string(line) + ": " +
                            SqlBatch::errorText(result));
        }
    }
}

bool HostDatabase::hasSchema(tsql::Session& session) {
    tsql::BatchResult result = SqlBatch::run(
        session, "SELECT CASE WHEN OBJECT_ID(N'TabHostPrehledy', N'U') IS NULL THEN 0 ELSE 1 END");
    const auto sets = result.resultSets();
    return !sets.empty() && !sets[0]->rows.empty() && sets[0]->rows[0][0].isInteger() &&
           sets[0]->rows[0][0].asInteger() == 1;
}

}  // namespace host
