#include "exec/RowSource.h"

#include <cstring>
#include <memory>
#include <string_view>
#include <vector>

#include "exec/Errors.h"
#include "exec/Interpreter.h"
#include "exec/SessionImpl.h"
#include "exec/SqliteUtil.h"
#include "exec/ValueBinding.h"
#include "types/Collation.h"
#include "types/Convert.h"
#include "types/Json.h"
#include "types/TypeSystem.h"

namespace tsql {

std::string rowSourceColumn(std::size_t i) {
    return "c" + std::to_string(i);
}

void raiseSplitSeparator() {
    raiseError(214, "Procedure expects parameter 'separator' of type 'nchar(1)/nvarchar(1)'.");
}

namespace {

constexpr int kSpecColumn = kRowSourceColumns;  // the hidden column of the first argument

struct RowsTable : sqlite3_vtab {
    SessionImpl* session = nullptr;
};

struct OwnedValue {
    sqlite3_value* v = nullptr;
    explicit OwnedValue(const sqlite3_value* from) : v(sqlite3_value_dup(from)) {}
    OwnedValue(OwnedValue&& o) noexcept : v(o.v) { o.v = nullptr; }
    OwnedValue& operator=(OwnedValue&& o) noexcept {
        std::swap(v, o.v);
        return *this;
    }
    OwnedValue(const OwnedValue&) = delete;
    OwnedValue& operator=(const OwnedValue&) = delete;
    ~OwnedValue() { sqlite3_value_free(v); }
};

bool sameValue(sqlite3_value* a, sqlite3_value* b) {
    int type = sqlite3_value_type(a);
    if (type != sqlite3_value_type(b)) {
        return false;
    }
    switch (type) {
        case SQLITE_NULL:
            return true;
        case SQLITE_INTEGER:
            return sqlite3_value_int64(a) == sqlite3_value_int64(b);
        case SQLITE_FLOAT:
            return sqlite3_value_double(a) == sqlite3_value_double(b);
        default: {
            int n = sqlite3_value_bytes(a);
            const void* pa = type == SQLITE_BLOB ? sqlite3_value_blob(a) : sqlite3_value_text(a);
            const void* pb = type == SQLITE_BLOB ? sqlite3_value_blob(b) : sqlite3_value_text(b);
            return n == sqlite3_value_bytes(b) && (n == 0 || std::memcmp(pa, pb, static_cast<std::size_t>(n)) == 0);
        }
    }
}

std::string_view textOf(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

struct RowsCursor : sqlite3_vtab_cursor {
    SessionImpl* session = nullptr;
    std::string spec;
    std::vector<OwnedValue> args;
    std::int64_t rowid = 0;
    // A query: its statement, prepared once for the cursor, and whether it stands on a row.
    std::unique_ptr<Statement3> query;
    bool onRow = false;
    // A function: the rows it returned for `args` (a call with the same arguments reads them again).
    bool called = false;
    std::vector<std::vector<Value>> rows;
    std::size_t position = 0;

    bool isQuery() const { return !spec.empty() && spec[0] == 'Q'; }
};

int connect(sqlite3* db, void* aux, int, const char* const*, sqlite3_vtab** out, char**) {
    std::string schema = "CREATE TABLE x(";
    for (int i = 0; i < kRowSourceColumns; ++i) {
        schema += rowSourceColumn(static_cast<std::size_t>(i)) + ", ";
    }
    schema += "spec HIDDEN";
    for (int i = 1; i <= kRowSourceArguments; ++i) {
        schema += ", a" + std::to_string(i) + " HIDDEN";
    }
    schema += ")";
    int rc = sqlite3_declare_vtab(db, schema.c_str());
    if (rc != SQLITE_OK) {
        return rc;
    }
    auto* table = new RowsTable;
    table->session = static_cast<SessionImpl*>(aux);
    *out = table;
    return SQLITE_OK;
}

int disconnect(sqlite3_vtab* table) {
    delete static_cast<RowsTable*>(table);
    return SQLITE_OK;
}

// Every argument must be known when the rows are read: a plan that reads the row source before the
// tables its arguments come from is no plan.
int bestIndex(sqlite3_vtab*, sqlite3_index_info* info) {
    std::vector<int> at(kRowSourceArguments + 1, -1);
    for (int i = 0; i < info->nConstraint; ++i) {
        const auto& c = info->aConstraint[i];
        if (c.iColumn < kSpecColumn || c.op != SQLITE_INDEX_CONSTRAINT_EQ) {
            continue;
        }
        if (!c.usable) {
            return SQLITE_CONSTRAINT;
        }
        at[static_cast<std::size_t>(c.iColumn - kSpecColumn)] = i;
    }
    if (at[0] < 0) {
        return SQLITE_CONSTRAINT;
    }
    int n = 0;
    for (int i : at) {
        if (i >= 0) {
            info->aConstraintUsage[i].argvIndex = ++n;
            info->aConstraintUsage[i].omit = 1;
        }
    }
    info->estimatedCost = 100;
    info->estimatedRows = 100;
    return SQLITE_OK;
}

int open(sqlite3_vtab* table, sqlite3_vtab_cursor** out) {
    auto* cursor = new RowsCursor;
    cursor->session = static_cast<RowsTable*>(table)->session;
    *out = cursor;
    return SQLITE_OK;
}

// A query's statement goes back to the session when its cursor closes, for the next run of the
// statement that reads it (a few of them; the rest are finalized).
void keepIdle(RowsCursor& c) {
    constexpr std::size_t kIdleQueries = 32;
    if (!c.query || !c.isQuery()) {
        return;
    }
    auto& idle = c.session->idleRowQueries;
    if (idle.size() >= kIdleQueries) {
        idle.erase(idle.begin());
    }
    c.query->reset();
    sqlite3_clear_bindings(c.query->get());
    idle.emplace(c.spec, std::move(c.query));
}

int close(sqlite3_vtab_cursor* cursor) {
    auto* c = static_cast<RowsCursor*>(cursor);
    keepIdle(*c);
    delete c;
    return SQLITE_OK;
}

// An error of a query step: the engine's own when a function of the statement raised one.
struct Interrupted {};

[[noreturn]] void raiseQueryError(SessionImpl& session, int rc) {
    std::string msg = sqlite3_errmsg(session.db());
    if (rc == SQLITE_INTERRUPT) {
        throw Interrupted{};
    }
    if (session.pendingError) {
        throw SqlError(*session.pendingError);
    }
    raiseError(50000, "Internal error: the rows of an APPLY could not be read (" + msg + ").");
}

void stepQuery(RowsCursor& c) {
    int rc = sqlite3_step(c.query->get());
    if (rc == SQLITE_ROW) {
        c.onRow = true;
        ++c.rowid;
        return;
    }
    c.onRow = false;
    if (rc != SQLITE_DONE) {
        sqlite3_reset(c.query->get());
        raiseQueryError(*c.session, rc);
    }
}

void filterQuery(RowsCursor& c) {
    if (!c.query) {
        auto& idle = c.session->idleRowQueries;
        if (auto it = idle.find(c.spec); it != idle.end()) {
            c.query = std::move(it->second);
            idle.erase(it);
        }
    }
    if (!c.query) {
        sqlite3_stmt* raw = nullptr;
        std::string_view sql = std::string_view(c.spec).substr(1);
        if (sqlite3_prepare_v2(c.session->db(), sql.data(), static_cast<int>(sql.size()), &raw, nullptr) !=
            SQLITE_OK) {
            std::string msg = sqlite3_errmsg(c.session->db());
            sqlite3_finalize(raw);
            raisePrepareError(msg);
        }
        c.query = std::make_unique<Statement3>(raw);
    }
    sqlite3_stmt* st = c.query->get();
    sqlite3_reset(st);
    for (std::size_t i = 0; i < c.args.size(); ++i) {
        sqlite3_bind_value(st, static_cast<int>(i + 1), c.args[i].v);
    }
    stepQuery(c);
}

// STRING_SPLIT: every piece between separators, empty ones too; no rows for a NULL string.
void filterSplit(RowsCursor& c) {
    c.rows.clear();
    c.called = false;
    sqlite3_value* text = c.args.at(0).v;
    sqlite3_value* separator = c.args.at(1).v;
    std::string_view sep = textOf(separator);
    if (sqlite3_value_type(separator) == SQLITE_NULL || sep.empty() || utf8Length(sep) != 1) {
        raiseSplitSeparator();
    }
    c.called = true;
    if (sqlite3_value_type(text) == SQLITE_NULL) {
        return;
    }
    std::string_view s = textOf(text);
    const TypeId type = sqlite3_value_type(text) == SQLITE_TEXT ? TypeId::NVarChar : TypeId::VarChar;
    for (std::size_t from = 0;;) {
        std::size_t at = s.find(sep, from);
        c.rows.push_back({Value::text(std::string(s.substr(from, at == std::string_view::npos ? at : at - from)), type)});
        if (at == std::string_view::npos) {
            break;
        }
        from = at + sep.size();
    }
}

// One column of OPENJSON's WITH clause: its type, its path and whether it is read AS JSON.
struct JsonColumnSpec {
    TypeInfo type;
    JsonPath path;
    bool asJson = false;
};

std::vector<JsonColumnSpec> jsonColumnSpecs(std::string_view spec) {
    std::vector<JsonColumnSpec> columns;
    while (!spec.empty()) {
        std::size_t end = spec.find('\x1e');
        std::string_view one = spec.substr(0, end);
        std::size_t a = one.find('\x1f');
        std::size_t b = one.find('\x1f', a + 1);
        columns.push_back({decodeType(one.substr(0, a)), parseJsonPath(one.substr(a + 1, b - a - 1)),
                           one.substr(b + 1) == "1"});
        spec = end == std::string_view::npos ? std::string_view() : spec.substr(end + 1);
    }
    return columns;
}

Value jsonColumnValue(const std::string& text, const JsonNode& item, const JsonColumnSpec& column) {
    const JsonNode* n = findJsonPath(item, column.path);
    if (!n) {
        if (column.path.strict) {
            raiseError(13608, "Property cannot be found on the specified JSON path.");
        }
        return Value::null(column.type);
    }
    if (column.asJson) {
        return n->isContainer() ? Value::text(text.substr(n->begin, n->end - n->begin)) : Value::null(column.type);
    }
    if (n->isContainer() || n->kind == JsonNode::Kind::Null) {
        return Value::null(column.type);
    }
    return convertValue(Value::text(n->scalar), column.type);
}

// OPENJSON: no rows for a NULL text or (lax) a path that names nothing.
void filterJson(RowsCursor& c) {
    c.rows.clear();
    c.called = false;
    std::vector<JsonColumnSpec> columns = jsonColumnSpecs(std::string_view(c.spec).substr(1));
    sqlite3_value* json = c.args.at(0).v;
    sqlite3_value* pathArg = c.args.at(1).v;
    if (sqlite3_value_type(json) == SQLITE_NULL || sqlite3_value_type(pathArg) == SQLITE_NULL) {
        c.called = true;
        return;
    }
    std::string text(textOf(json));
    JsonNode root = parseJsonOrRaise(text);
    JsonPath path = parseJsonPath(textOf(pathArg));
    const JsonNode* at = findJsonPath(root, path);
    if (!at) {
        if (path.strict) {
            raiseError(13608, "Property cannot be found on the specified JSON path.");
        }
        c.called = true;
        return;
    }
    if (!at->isContainer()) {
        raiseError(13611, "Value referenced by JSON path is not an array or object and cannot be opened with OPENJSON.");
    }
    if (columns.empty()) {
        for (std::size_t i = 0; i < at->members.size(); ++i) {
            const auto& [key, v] = at->members[i];
            Value value = v.isContainer()              ? Value::text(text.substr(v.begin, v.end - v.begin))
                          : v.kind == JsonNode::Kind::Null ? Value::null()
                                                           : Value::text(v.scalar);
            c.rows.push_back({Value::text(at->kind == JsonNode::Kind::Array ? std::to_string(i) : key), value,
                              Value::integer(static_cast<int>(v.kind))});
        }
    } else {
        // an object at the path is one row; an array one row per item
        std::vector<const JsonNode*> items;
        if (at->kind == JsonNode::Kind::Object) {
            items.push_back(at);
        } else {
            for (const auto& m : at->members) {
                items.push_back(&m.second);
            }
        }
        for (const JsonNode* item : items) {
            std::vector<Value> row;
            for (const JsonColumnSpec& col : columns) {
                row.push_back(jsonColumnValue(text, *item, col));
            }
            c.rows.push_back(std::move(row));
        }
    }
    c.called = true;
}

void filterFunction(RowsCursor& c) {
    if (!c.session->interpreter) {
        raiseError(4121, "User-defined functions run only inside a batch.");
    }
    std::string_view spec = std::string_view(c.spec).substr(1);
    std::size_t slash = spec.find('/');
    std::string_view types = spec.substr(0, slash);
    std::string name(spec.substr(slash + 1));
    std::vector<Value> values;
    std::size_t from = 0;
    for (const OwnedValue& a : c.args) {
        std::size_t bar = types.find('|', from);
        std::string_view code = types.substr(from, bar == std::string_view::npos ? std::string_view::npos : bar - from);
        from = bar == std::string_view::npos ? types.size() : bar + 1;
        values.push_back(valueFromSqlite(a.v, decodeType(code)));
    }
    c.rows = c.session->interpreter->callTableFunction(name, values);
    c.called = true;
}

template <typename F>
int guardedStep(sqlite3_vtab_cursor* cursor, F&& body) {
    auto* c = static_cast<RowsCursor*>(cursor);
    try {
        body(*c);
        return SQLITE_OK;
    } catch (const Interrupted&) {
        return SQLITE_INTERRUPT;
    } catch (...) {
        Message m = messageOfCurrentException();
        sqlite3_free(cursor->pVtab->zErrMsg);
        cursor->pVtab->zErrMsg = sqlite3_mprintf("%s", m.text.c_str());
        c->session->pendingError = std::move(m);
        return SQLITE_ERROR;
    }
}

int filter(sqlite3_vtab_cursor* cursor, int, const char*, int argc, sqlite3_value** argv) {
    return guardedStep(cursor, [&](RowsCursor& c) {
        std::string_view spec = textOf(argv[0]);
        bool same = c.called && spec == c.spec && static_cast<std::size_t>(argc - 1) == c.args.size();
        for (int i = 1; same && i < argc; ++i) {
            same = sameValue(argv[i], c.args[static_cast<std::size_t>(i - 1)].v);
        }
        c.position = 0;
        c.rowid = 0;
        if (same) {
            return;
        }
        if (spec != c.spec) {
            keepIdle(c);
            c.query.reset();
            c.spec = spec;
        }
        c.args.clear();
        for (int i = 1; i < argc; ++i) {
            c.args.emplace_back(argv[i]);
        }
        if (c.isQuery()) {
            filterQuery(c);
        } else if (c.spec == "S") {
            filterSplit(c);
        } else if (c.spec[0] == 'J') {
            filterJson(c);
        } else {
            filterFunction(c);
        }
    });
}

int next(sqlite3_vtab_cursor* cursor) {
    return guardedStep(cursor, [](RowsCursor& c) {
        if (c.isQuery()) {
            stepQuery(c);
        } else {
            ++c.position;
        }
    });
}

int eof(sqlite3_vtab_cursor* cursor) {
    const auto* c = static_cast<RowsCursor*>(cursor);
    return c->isQuery() ? !c->onRow : c->position >= c->rows.size();
}

int column(sqlite3_vtab_cursor* cursor, sqlite3_context* ctx, int i) {
    const auto* c = static_cast<RowsCursor*>(cursor);
    if (i == kSpecColumn) {
        sqlite3_result_text(ctx, c->spec.data(), static_cast<int>(c->spec.size()), SQLITE_TRANSIENT);
        return SQLITE_OK;
    }
    if (i > kSpecColumn) {
        auto arg = static_cast<std::size_t>(i - kSpecColumn - 1);
        if (arg < c->args.size()) {
            sqlite3_result_value(ctx, c->args[arg].v);
        } else {
            sqlite3_result_null(ctx);
        }
        return SQLITE_OK;
    }
    if (c->isQuery()) {
        sqlite3_stmt* st = c->query->get();
        if (i < sqlite3_column_count(st)) {
            sqlite3_result_value(ctx, sqlite3_column_value(st, i));
        } else {
            sqlite3_result_null(ctx);
        }
        return SQLITE_OK;
    }
    const std::vector<Value>& row = c->rows[c->position];
    if (static_cast<std::size_t>(i) < row.size()) {
        resultValue(ctx, row[static_cast<std::size_t>(i)]);
    } else {
        sqlite3_result_null(ctx);
    }
    return SQLITE_OK;
}

int rowid(sqlite3_vtab_cursor* cursor, sqlite3_int64* out) {
    const auto* c = static_cast<RowsCursor*>(cursor);
    *out = c->isQuery() ? c->rowid : static_cast<sqlite3_int64>(c->position + 1);
    return SQLITE_OK;
}

sqlite3_module makeModule() {
    sqlite3_module m{};
    m.iVersion = 0;
    m.xCreate = nullptr;  // eponymous only: no CREATE VIRTUAL TABLE
    m.xConnect = connect;
    m.xBestIndex = bestIndex;
    m.xDisconnect = disconnect;
    m.xDestroy = disconnect;
    m.xOpen = open;
    m.xClose = close;
    m.xFilter = filter;
    m.xNext = next;
    m.xEof = eof;
    m.xColumn = column;
    m.xRowid = rowid;
    return m;
}

const sqlite3_module kModule = makeModule();

}  // namespace

void registerRowSource(sqlite3* db, SessionImpl* session) {
    sqlite3_create_module(db, kRowSourceTable.c_str(), &kModule, session);
}

}  // namespace tsql
