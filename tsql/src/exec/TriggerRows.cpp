#include "exec/TriggerRows.h"

#include <vector>

#include "codegen/Translator.h"
#include "exec/SessionImpl.h"

namespace tsql {

namespace {

const char* const kCapturePrefix = "tsql_trcap_";

// The stored (not computed) columns of a table, quoted, each with `prefix`.
std::string storedColumns(const TableDef& t, const std::string& prefix = "") {
    std::string r;
    for (const auto& c : t.columns) {
        if (!c.isComputed()) {
            r += (r.empty() ? "" : ", ") + prefix + quoteIdentifier(c.name);
        }
    }
    return r;
}

}  // namespace

std::string TriggerRows::captureName(const TableDef& t, char kind) const {
    return kCapturePrefix + std::to_string(t.objectId) + "_" + kind;
}

void TriggerRows::prepare(const TableDef& t) {
    if (builtFor_ != s_.catalog().permanentVersion()) {
        dropCapture();
        builtFor_ = s_.catalog().permanentVersion();
    }
    std::string ins = "temp." + quoteIdentifier(captureName(t, 'i'));
    std::string del = "temp." + quoteIdentifier(captureName(t, 'd'));
    if (built_.insert(t.objectId).second) {
        // Untyped columns keep the stored values as they are.
        std::string cols = storedColumns(t);
        std::string table = t.sqliteName();
        std::string name = captureName(t, 't');
        // SQLite takes no schema in a trigger's statements: the names find the temporary tables.
        std::string keepNew =
            "INSERT INTO " + quoteIdentifier(captureName(t, 'i')) + " VALUES(" + storedColumns(t, "NEW.") + ");";
        std::string keepOld =
            "INSERT INTO " + quoteIdentifier(captureName(t, 'd')) + " VALUES(" + storedColumns(t, "OLD.") + ");";
        execSql(s_.db(), "DROP TABLE IF EXISTS " + ins + "; DROP TABLE IF EXISTS " + del + ";" +
                             "CREATE TABLE " + ins + "(" + cols + "); CREATE TABLE " + del + "(" + cols + ");" +
                             "CREATE TEMP TRIGGER " + quoteIdentifier(name + "i") + " AFTER INSERT ON " + table +
                             " BEGIN " + keepNew + " END;" + "CREATE TEMP TRIGGER " + quoteIdentifier(name + "d") +
                             " AFTER DELETE ON " + table + " BEGIN " + keepOld + " END;" +
                             "CREATE TEMP TRIGGER " + quoteIdentifier(name + "u") + " AFTER UPDATE ON " + table +
                             " BEGIN " + keepOld + keepNew + " END;");
    }
    execSql(s_.db(), "DELETE FROM " + ins + "; DELETE FROM " + del);
}

TriggerRows::Tables TriggerRows::createTables(const TableDef& t) {
    Tables r;
    ++serial_;
    for (auto [name, target] : {std::pair{"inserted", &r.inserted}, std::pair{"deleted", &r.deleted}}) {
        TableDef def;
        def.name = "#@" + std::string(name) + "_" + std::to_string(serial_);
        def.temporary = true;
        for (const auto& c : t.columns) {
            ColumnDef copy;
            copy.name = c.name;
            copy.type = c.type;
            copy.computedText = c.computedText;
            def.columns.push_back(std::move(copy));
        }
        def.objectId = s_.catalog().newObjectId(true);
        std::vector<ParamRef> params;
        Translator tr(s_, params);
        execSql(s_.db(), tr.createTableSql(def));
        s_.catalog().createTable(def);
        *target = def.name;
    }
    return r;
}

TriggerRows::Tables TriggerRows::take(const TableDef& t) {
    Tables r = createTables(t);
    std::string cols = storedColumns(t);
    for (auto [kind, name] : {std::pair{'i', &r.inserted}, std::pair{'d', &r.deleted}}) {
        std::string capture = "temp." + quoteIdentifier(captureName(t, kind));
        execSql(s_.db(), "INSERT INTO " + s_.catalog().findTable(*name)->sqliteName() + "(" + cols + ") SELECT " +
                             cols + " FROM " + capture + "; DELETE FROM " + capture);
    }
    return r;
}

TriggerRows::Tables TriggerRows::takeAcross(const TableDef& t, const std::function<void()>& takeBack) {
    struct Rows {
        std::vector<std::vector<sqlite3_value*>> rows;
        ~Rows() {
            for (auto& r : rows) {
                for (sqlite3_value* v : r) {
                    sqlite3_value_free(v);
                }
            }
        }
    } captured[2];
    std::string cols = storedColumns(t);
    const char kinds[2] = {'i', 'd'};
    for (int k = 0; k < 2; ++k) {
        Statement3 q(s_.db(), "SELECT " + cols + " FROM temp." + quoteIdentifier(captureName(t, kinds[k])));
        while (q.step()) {
            std::vector<sqlite3_value*> row;
            for (int c = 0; c < sqlite3_column_count(q.get()); ++c) {
                row.push_back(sqlite3_value_dup(sqlite3_column_value(q.get(), c)));
            }
            captured[k].rows.push_back(std::move(row));
        }
    }
    takeBack();
    Tables r = createTables(t);
    for (int k = 0; k < 2; ++k) {
        const TableDef* into = s_.catalog().findTable(k == 0 ? r.inserted : r.deleted);
        std::string marks;
        for (std::size_t c = 0; c < (captured[k].rows.empty() ? 0 : captured[k].rows[0].size()); ++c) {
            marks += c ? ", ?" : "?";
        }
        if (marks.empty()) {
            continue;
        }
        Statement3 ins(s_.db(), "INSERT INTO " + into->sqliteName() + "(" + cols + ") VALUES(" + marks + ")");
        for (const auto& row : captured[k].rows) {
            ins.reset();
            for (std::size_t c = 0; c < row.size(); ++c) {
                sqlite3_bind_value(ins.get(), static_cast<int>(c + 1), row[c]);
            }
            ins.step();
        }
    }
    return r;
}

void TriggerRows::release(const Tables& tables) {
    for (const std::string* name : {&tables.inserted, &tables.deleted}) {
        if (const TableDef* t = s_.catalog().findTable(*name)) {
            execSql(s_.db(), "DROP TABLE IF EXISTS " + t->sqliteName());
            s_.catalog().dropTable(*name);
        }
    }
}

long long TriggerRows::rowCount(const Tables& tables, char event) {
    const TableDef* t = s_.catalog().findTable(event == 'D' ? tables.deleted : tables.inserted);
    Statement3 q(s_.db(), "SELECT count(*) FROM " + t->sqliteName());
    return q.step() ? sqlite3_column_int64(q.get(), 0) : 0;
}

void TriggerRows::dropCapture() {
    std::vector<std::string> drops;
    {
        Statement3 q(s_.db(), "SELECT type, name FROM temp.sqlite_master WHERE type IN ('trigger', 'table') AND "
                              "name LIKE 'tsql\\_trcap\\_%' ESCAPE '\\'");
        while (q.step()) {
            drops.push_back("DROP " + q.columnText(0) + " IF EXISTS temp." + quoteIdentifier(q.columnText(1)));
        }
    }
    for (const auto& d : drops) {
        execSql(s_.db(), d);
    }
    built_.clear();
}

}  // namespace tsql
