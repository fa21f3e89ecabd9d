#include "catalog/Catalog.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <limits>
#include <set>
#include <stdexcept>

#include "exec/Errors.h"
#include "exec/SqliteUtil.h"
#include "parser/Parser.h"
#include "types/Collation.h"
#include "types/TypeSystem.h"

namespace tsql {

namespace {
// The schema version other sessions look at before every batch: SQLite's user version in the
// file's header, which a read transaction has at hand without searching a table. The row in
// __tsql_meta counts along with it for files and engines that read the version from there.
constexpr const char* kStoredVersionSql = "PRAGMA main.user_version";
// The first line of a stored module that was created with QUOTED_IDENTIFIER OFF.
constexpr std::string_view kQuotedIdentifierOff = "SET QUOTED_IDENTIFIER OFF";
}  // namespace

namespace {

const char* const kCreateStorage =
    "CREATE TABLE IF NOT EXISTS main.__tsql_objects(id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
    "type TEXT NOT NULL, parent_id INTEGER NOT NULL DEFAULT 0, definition TEXT, created TEXT);"
    "CREATE TABLE IF NOT EXISTS main.__tsql_identity(object_id INTEGER PRIMARY KEY, current INTEGER);"
    "CREATE TABLE IF NOT EXISTS main.__tsql_meta(key TEXT PRIMARY KEY, value INTEGER);"
    "INSERT OR IGNORE INTO main.__tsql_meta(key, value) VALUES('schema_version', 1);"
    "INSERT OR IGNORE INTO main.__tsql_meta(key, value) VALUES('text_order', 2);";

// The order the default collation gives texts: 2 is the Czech alphabet (č after c, ch after h).
// Indexes made by an older engine, which sorted č with c and ch with c, are rebuilt once.
constexpr const char* kTextOrderSql = "SELECT value FROM main.__tsql_meta WHERE key='text_order'";
constexpr const char* kReorderIndexes =
    "BEGIN IMMEDIATE;"
    "REINDEX TSQL;"
    "INSERT OR REPLACE INTO main.__tsql_meta(key, value) VALUES('text_order', 2);"
    "COMMIT;";

// [name] as T-SQL writes a delimited identifier.
std::string bracket(std::string_view n) {
    std::string r = "[";
    for (char c : n) {
        r += c;
        if (c == ']') {
            r += ']';
        }
    }
    return r + "]";
}

// A reference as T-SQL writes it: [schema].[name], or [name] in dbo.
std::string bracketRef(std::string_view ref) {
    return refSchema(ref).empty() ? bracket(ref) : bracket(refSchema(ref)) + "." + bracket(refName(ref));
}

std::string hex16(std::uint64_t v) {
    char buf[20];
    std::snprintf(buf, sizeof buf, "%016llX", static_cast<unsigned long long>(v));
    return buf;
}

std::string shortName(std::string_view name) {
    std::string s(name.substr(0, 8));
    return s;
}

}  // namespace

// The map key of an object reference: its name's key, after its schema's key outside dbo.
std::string catalogKey(std::string_view ref) {
    std::string_view schema = refSchema(ref);
    if (schema.empty()) {
        return nameKey(ref);
    }
    return nameKey(schema) + kSchemaSeparator + nameKey(refName(ref));
}

std::string nameKey(std::string_view name) {
    std::string key(name);
    for (char& c : key) {
        if (static_cast<unsigned char>(c) >= 0x80) {
            return collationKey(name);
        }
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return key;
}

void Catalog::open(sqlite3* db) {
    versionRead_ = nullptr;
    statements_.clear();
    db_ = db;
    // An existing database is only read here: opening must not wait for another session's writes.
    bool present = false;
    {
        Statement3 s(db_,
                     "SELECT count(*) FROM main.sqlite_master WHERE name IN ('__tsql_objects', "
                     "'__tsql_identity', '__tsql_meta')");
        present = s.step() && sqlite3_column_int(s.get(), 0) == 3;
    }
    for (int attempt = 0; !present; ++attempt) {
        try {
            execSql(db_, kCreateStorage);
            break;
        } catch (const std::runtime_error&) {
            if (attempt > 5) {
                throw;
            }
        }
    }
    reorderOldIndexes();
    load();
}

void Catalog::reorderOldIndexes() {
    if (sqlite3_db_readonly(db_, "main") == 1) {
        return;  // a file that may not be written keeps its indexes (and opens as before)
    }
    for (int attempt = 0;; ++attempt) {
        {
            Statement3 s(db_, kTextOrderSql);
            if (s.step() && sqlite3_column_int64(s.get(), 0) >= 2) {
                return;
            }
        }
        try {
            execSql(db_, kReorderIndexes);
            return;
        } catch (const std::runtime_error&) {
            if (!sqlite3_get_autocommit(db_)) {
                execSql(db_, "ROLLBACK");
            }
            if (attempt > 5) {
                throw;
            }
        }
    }
}

void Catalog::releaseVersionRead() {
    if (heldVersionRead_) {
        heldVersionRead_->reset();
        heldVersionRead_ = nullptr;
    }
}

std::int64_t Catalog::storedVersion() const {
    auto s = statements_.use(db_, kStoredVersionSql);
    return s->step() ? sqlite3_column_int64(s->get(), 0) : 0;
}

void Catalog::bumpStoredVersion() {
    // Under the write lock the UPDATE takes, so that two sessions never count to the same number.
    execSql(db_, "SAVEPOINT tsql_version");
    try {
        execSql(db_, "UPDATE main.__tsql_meta SET value=value+1 WHERE key='schema_version'");
        const std::int64_t next = storedVersion() % std::numeric_limits<std::int32_t>::max() + 1;
        execSql(db_, "PRAGMA main.user_version=" + std::to_string(next) + "; RELEASE tsql_version");
        loadedStoredVersion_ = next;
    } catch (...) {
        try {
            execSql(db_, "ROLLBACK TO tsql_version; RELEASE tsql_version");
        } catch (const std::exception&) {
            // SQLite ended the transaction itself; the error that did it is the one to report.
        }
        throw;
    }
    ++version_;
    ++permanentVersion_;
}

bool Catalog::refreshIfChanged() {
    releaseVersionRead();
    if (!versionRead_) {
        versionRead_ = &statements_.statement(db_, kStoredVersionSql);
    }
    Statement3& read = *versionRead_;
    const std::int64_t stored = read.step() ? sqlite3_column_int64(read.get(), 0) : 0;
    heldVersionRead_ = &read;
    if (stored == loadedStoredVersion_) {
        return false;
    }
    releaseVersionRead();
    load();
    ++version_;
    return true;
}

void Catalog::reloadAfterRollback() {
    load();
    std::set<std::string> present;
    Statement3 s(db_, "SELECT name FROM temp.sqlite_master WHERE type='table'");
    while (s.step()) {
        present.insert(s.columnText(0));
    }
    std::erase_if(tempTables_, [&](const auto& entry) { return !present.count(entry.second.name); });
    ++version_;
}

// Reads every definition; the catalog changes only when all of them were read.
void Catalog::load() {
    std::int64_t version = storedVersion();
    std::map<std::string, TableDef> tables;
    std::map<std::string, ModuleDef> modules;
    std::map<std::string, std::int64_t> constraintIds;  // key: the table's id and the name
    {
        Statement3 s(db_, "SELECT name, id, parent_id FROM main.__tsql_objects WHERE parent_id<>0");
        while (s.step()) {
            constraintIds[std::to_string(sqlite3_column_int64(s.get(), 2)) + " " + nameKey(s.columnText(0))] =
                sqlite3_column_int64(s.get(), 1);
        }
    }
    std::vector<SchemaDef> schemas;
    std::map<std::int64_t, std::string> objectSchemas;  // objects outside dbo: id -> schema
    {
        Statement3 present(db_, "SELECT count(*) FROM main.sqlite_master WHERE name='__tsql_schemas'");
        schemaStorage_ = present.step() && sqlite3_column_int(present.get(), 0) > 0;
    }
    if (schemaStorage_) {
        Statement3 s(db_, "SELECT id, name, owner FROM main.__tsql_schemas ORDER BY id");
        while (s.step()) {
            schemas.push_back({sqlite3_column_int64(s.get(), 0), s.columnText(1), s.columnText(2)});
        }
        Statement3 o(db_,
                     "SELECT o.object_id, s.name FROM main.__tsql_object_schemas o JOIN main.__tsql_schemas s "
                     "ON s.id = o.schema_id");
        while (o.step()) {
            objectSchemas[sqlite3_column_int64(o.get(), 0)] = o.columnText(1);
        }
    }
    Statement3 s(db_,
                 "SELECT id, name, type, definition, created FROM main.__tsql_objects WHERE parent_id=0");
    while (s.step()) {
        std::int64_t id = sqlite3_column_int64(s.get(), 0);
        std::string name = s.columnText(1);
        std::string type = s.columnText(2);
        std::string def = s.columnText(3);
        std::string created = s.columnText(4);
        auto inSchema = objectSchemas.find(id);
        std::string schema = inSchema == objectSchemas.end() ? std::string() : inSchema->second;
        if (type == "U") {
            Batch batch = parseBatch(def);
            TableDef t = fromCreateStatement(*batch.statements.at(0), name, false);
            t.schema = schema;
            t.objectId = id;
            t.created = created;
            for (std::size_t i = 1; i < batch.statements.size(); ++i) {
                const Statement& ix = *batch.statements[i];
                if (ix.kind == StatementKind::AlterTable) {  // a key switched off or not checked
                    bool off = ix.optionValue == "NOCHECK CONSTRAINT";
                    for (auto& k : t.constraints) {
                        for (const auto& n : ix.switchedConstraints) {
                            if (sameName(k.name, n)) {
                                k.disabled = k.disabled || off;
                                k.untrusted = true;
                            }
                        }
                    }
                    continue;
                }
                t.indexes.push_back(IndexDef{ix.indexName, ix.columns, ix.unique});
            }
            for (auto& c : t.constraints) {
                auto it = constraintIds.find(std::to_string(id) + " " + nameKey(c.name));
                c.objectId = it == constraintIds.end() ? 0 : it->second;
            }
            tables[catalogKey(t.ref())] = std::move(t);
        } else {
            ModuleDef m;
            m.name = name;
            m.schema = schema;
            m.type = ModuleDef::typeOfCode(type);
            m.objectId = id;
            m.definition = def;
            m.created = created;
            if (m.definition.starts_with(kQuotedIdentifierOff) &&
                m.definition.size() > kQuotedIdentifierOff.size() &&
                m.definition[kQuotedIdentifierOff.size()] == '\n') {
                m.quotedIdentifier = false;
                m.definition.erase(0, kQuotedIdentifierOff.size() + 1);
            }
            if (m.type == 'T') {
                readTriggerDefinition(m);
            }
            modules[catalogKey(m.ref())] = std::move(m);
        }
    }
    tables_ = std::move(tables);
    modules_ = std::move(modules);
    userSchemas_ = std::move(schemas);
    countTriggers();
    loadedStoredVersion_ = version;
    ++permanentVersion_;
}

std::string Catalog::nowText() const {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S.000", &tm);
    return buf;
}

const TableDef* Catalog::findTable(std::string_view name) const {
    const auto& map = !name.empty() && name[0] == '#' ? tempTables_ : tables_;
    auto it = map.find(catalogKey(name));
    return it == map.end() ? nullptr : &it->second;
}

const ModuleDef* Catalog::findModule(std::string_view name) const {
    auto it = modules_.find(catalogKey(name));
    return it == modules_.end() ? nullptr : &it->second;
}

bool Catalog::objectExists(std::string_view name) const {
    return findTable(name) != nullptr || findModule(name) != nullptr || objectId(name).has_value();
}

std::optional<std::int64_t> Catalog::objectId(std::string_view name, std::string_view type) const {
    auto typeIs = [&](std::string_view t) { return type.empty() || sameName(type, t); };
    if (const TableDef* t = findTable(name)) {
        if (typeIs("U")) {
            return t->objectId;
        }
        return std::nullopt;
    }
    if (const ModuleDef* m = findModule(name)) {
        if (typeIs(m->typeCode())) {
            return m->objectId;
        }
        return std::nullopt;
    }
    for (const auto* map : {&tables_, &tempTables_}) {
        for (const auto& [key, t] : *map) {
            for (const auto& c : t.constraints) {
                if (sameName(c.name, name)) {
                    std::string k = c.kind == "PRIMARY KEY" ? "PK"
                                    : c.kind == "UNIQUE"    ? "UQ"
                                    : c.kind == "CHECK"     ? "C"
                                                            : "F";
                    if (typeIs(k)) {
                        return c.objectId;
                    }
                }
            }
            for (const auto& col : t.columns) {
                if (!col.defaultName.empty() && sameName(col.defaultName, name) && typeIs("D")) {
                    return t.objectId * 1000 + t.columnIndex(col.name) + 1;
                }
            }
        }
    }
    return std::nullopt;
}

std::optional<std::string> Catalog::objectName(std::int64_t id) const {
    std::optional<std::string> ref = objectRefById(id);
    return ref ? std::optional<std::string>(std::string(refName(*ref))) : std::nullopt;
}

std::optional<std::string> Catalog::objectRefById(std::int64_t id) const {
    for (const auto* map : {&tables_, &tempTables_}) {
        for (const auto& [key, t] : *map) {
            if (t.objectId == id) {
                return t.ref();
            }
            for (const auto& c : t.constraints) {
                if (c.objectId == id) {
                    return c.name;
                }
            }
        }
    }
    for (const auto& [key, m] : modules_) {
        if (m.objectId == id) {
            return m.ref();
        }
    }
    return std::nullopt;
}

std::int64_t Catalog::newObjectId(bool temporary) {
    if (temporary) {
        return nextTempId_ -= 16;
    }
    // Constraints of a new table take the ids right after it (createTable), and are stored,
    // so the next object starts after them.
    Statement3 s(db_, "SELECT coalesce(max(id), 1000) + 1 FROM main.__tsql_objects");
    s.step();
    return sqlite3_column_int64(s.get(), 0);
}

void Catalog::saveTable(const TableDef& t) {
    std::string text = definitionText(t);
    Statement3 ins(
        db_,
        "INSERT OR REPLACE INTO main.__tsql_objects(id, name, type, parent_id, definition, created) "
        "VALUES(?, ?, ?, ?, ?, ?)");
    ins.bindInt(1, t.objectId);
    ins.bindText(2, t.name);
    ins.bindText(3, "U");
    ins.bindInt(4, 0);
    ins.bindText(5, text);
    ins.bindText(6, t.created);
    ins.step();
    saveObjectSchema(t.objectId, t.schema);
    execSql(db_, "DELETE FROM main.__tsql_objects WHERE parent_id=" + std::to_string(t.objectId));
    for (const auto& c : t.constraints) {
        ins.reset();
        ins.bindInt(1, c.objectId);
        ins.bindText(2, c.name);
        ins.bindText(3, c.kind == "PRIMARY KEY" ? "PK"
                        : c.kind == "UNIQUE"    ? "UQ"
                        : c.kind == "CHECK"     ? "C"
                                                : "F");
        ins.bindInt(4, t.objectId);
        ins.bindNull(5);
        ins.bindText(6, t.created);
        ins.step();
    }
}

void Catalog::createTable(TableDef def) {
    if (def.created.empty()) {
        def.created = nowText();
    }
    std::int64_t next = def.objectId + 1;
    for (auto& c : def.constraints) {
        if (c.objectId == 0) {
            c.objectId = next++;
        }
    }
    if (def.temporary) {
        tempIdentity_[def.objectId] = std::nullopt;
        tempTables_[catalogKey(def.name)] = std::move(def);
        ++version_;
        return;
    }
    saveTable(def);
    tables_[catalogKey(def.ref())] = std::move(def);
    bumpStoredVersion();
}

void Catalog::replaceTable(const TableDef& def) {
    TableDef copy = def;
    std::int64_t next = copy.temporary ? 0 : newObjectId(false);
    for (auto& c : copy.constraints) {
        if (c.objectId == 0) {
            c.objectId = copy.temporary ? newObjectId(true) : next++;
        }
    }
    if (copy.temporary) {
        tempTables_[catalogKey(copy.name)] = std::move(copy);
        ++version_;
        return;
    }
    saveTable(copy);
    tables_[catalogKey(copy.ref())] = std::move(copy);
    bumpStoredVersion();
}

void Catalog::deleteObjectRows(std::int64_t id) {
    std::string ids = std::to_string(id);
    execSql(db_, "DELETE FROM main.__tsql_objects WHERE id=" + ids + " OR parent_id=" + ids +
                     "; DELETE FROM main.__tsql_identity WHERE object_id=" + ids);
    if (schemaStorage_) {
        execSql(db_, "DELETE FROM main.__tsql_object_schemas WHERE object_id=" + ids);
    }
}

void Catalog::dropTable(std::string_view name) {
    const TableDef* t = findTable(name);
    if (!t) {
        return;
    }
    if (t->temporary) {
        tempIdentity_.erase(t->objectId);
        tempTables_.erase(catalogKey(name));
        ++version_;
        return;
    }
    // Its triggers go with it.
    for (const ModuleDef* trigger : triggersOn(t->ref())) {
        deleteObjectRows(trigger->objectId);
        modules_.erase(catalogKey(trigger->ref()));
    }
    countTriggers();
    deleteObjectRows(t->objectId);
    tables_.erase(catalogKey(name));
    bumpStoredVersion();
}

void Catalog::createModule(ModuleDef def) {
    def.parsed.reset();  // a definition changed from a copy of the old one is parsed anew
    if (def.created.empty()) {
        def.created = nowText();
    }
    Statement3 ins(
        db_,
        "INSERT OR REPLACE INTO main.__tsql_objects(id, name, type, parent_id, definition, created) "
        "VALUES(?, ?, ?, 0, ?, ?)");
    ins.bindInt(1, def.objectId);
    ins.bindText(2, def.name);
    ins.bindText(3, def.typeCode());
    // A module made with QUOTED_IDENTIFIER OFF is kept after a line that says so; a disabled
    // trigger after the DISABLE TRIGGER that switched it off.
    std::string stored = def.definition;
    if (def.disabled) {
        stored = "DISABLE TRIGGER " + bracket(def.name) + " ON " + bracketRef(def.table) + "\n" + stored;
    }
    if (!def.quotedIdentifier) {
        stored = std::string(kQuotedIdentifierOff) + "\n" + stored;
    }
    ins.bindText(4, stored);
    ins.bindText(5, def.created);
    ins.step();
    saveObjectSchema(def.objectId, def.schema);
    modules_[catalogKey(def.ref())] = std::move(def);
    countTriggers();
    bumpStoredVersion();
}

// A stored trigger: its table, events and switch from its text.
void Catalog::readTriggerDefinition(ModuleDef& m) {
    Batch batch = parseBatch(m.definition, m.quotedIdentifier);
    m.disabled = batch.statements.size() > 1 && batch.statements[0]->kind == StatementKind::SwitchTrigger;
    if (m.disabled) {
        m.definition.erase(0, m.definition.find('\n') + 1);
    }
    const Statement& create = *batch.statements.back();
    m.table = objectRef(m.schema, refName(objectRef(create.triggerTable)));  // its table is in its schema
    m.events = create.triggerEvents;
    m.insteadOf = create.insteadOf;
}

std::vector<const ModuleDef*> Catalog::triggersOn(std::string_view table) const {
    std::vector<const ModuleDef*> r;
    if (triggerCount_ == 0) {
        return r;
    }
    const std::string tableKey = catalogKey(table);
    for (const auto& [key, m] : modules_) {
        if (m.type == 'T' && catalogKey(m.table) == tableKey) {
            r.push_back(&m);
        }
    }
    return r;
}

void Catalog::countTriggers() {
    triggerCount_ = 0;
    for (const auto& [key, m] : modules_) {
        triggerCount_ += m.type == 'T';
    }
}

void Catalog::replaceModule(const ModuleDef& def) {
    createModule(def);
}

void Catalog::dropModule(std::string_view name) {
    const ModuleDef* m = findModule(name);
    if (!m) {
        return;
    }
    if (m->type == 'V') {  // a view's triggers go with it
        for (const ModuleDef* trigger : triggersOn(m->name)) {
            deleteObjectRows(trigger->objectId);
            modules_.erase(nameKey(trigger->name));
        }
    }
    deleteObjectRows(m->objectId);
    modules_.erase(catalogKey(name));
    countTriggers();
    bumpStoredVersion();
}

namespace {

const std::vector<SchemaDef>& builtinSchemas() {
    static const std::vector<SchemaDef> schemas = {
        {1, "dbo", "dbo"}, {2, "guest", "guest"}, {3, "INFORMATION_SCHEMA", "INFORMATION_SCHEMA"}, {4, "sys", "sys"}};
    return schemas;
}

}  // namespace

const SchemaDef* Catalog::findSchema(std::string_view name) const {
    for (const auto* list : {&builtinSchemas(), &userSchemas_}) {
        for (const SchemaDef& s : *list) {
            if (sameName(s.name, name)) {
                return &s;
            }
        }
    }
    return nullptr;
}

const SchemaDef* Catalog::schemaById(std::int64_t id) const {
    for (const auto* list : {&builtinSchemas(), &userSchemas_}) {
        for (const SchemaDef& s : *list) {
            if (s.id == id) {
                return &s;
            }
        }
    }
    return nullptr;
}

std::vector<SchemaDef> Catalog::schemas() const {
    std::vector<SchemaDef> r = builtinSchemas();
    r.insert(r.end(), userSchemas_.begin(), userSchemas_.end());
    return r;
}

std::int64_t Catalog::schemaIdOf(std::string_view schema) const {
    const SchemaDef* s = schema.empty() ? nullptr : findSchema(schema);
    return s ? s->id : 1;
}

void Catalog::createSchema(const std::string& name, const std::string& owner) {
    execSql(db_,
            "CREATE TABLE IF NOT EXISTS main.__tsql_schemas(id INTEGER PRIMARY KEY, name TEXT NOT NULL, "
            "owner TEXT NOT NULL);"
            "CREATE TABLE IF NOT EXISTS main.__tsql_object_schemas(object_id INTEGER PRIMARY KEY, "
            "schema_id INTEGER NOT NULL)");
    schemaStorage_ = true;
    std::int64_t id = 5;
    for (const SchemaDef& s : userSchemas_) {
        id = std::max(id, s.id + 1);
    }
    Statement3 ins(db_, "INSERT INTO main.__tsql_schemas(id, name, owner) VALUES(?, ?, ?)");
    ins.bindInt(1, id);
    ins.bindText(2, name);
    ins.bindText(3, owner);
    ins.step();
    userSchemas_.push_back({id, name, owner});
    bumpStoredVersion();
}

bool Catalog::schemaHoldsObjects(std::string_view name) const {
    for (const auto& [key, t] : tables_) {
        if (sameName(t.schema, name)) {
            return true;
        }
    }
    for (const auto& [key, m] : modules_) {
        if (sameName(m.schema, name)) {
            return true;
        }
    }
    return false;
}

void Catalog::dropSchema(std::string_view name) {
    const SchemaDef* s = findSchema(name);
    if (!s || s->id <= 4) {
        return;
    }
    execSql(db_, "DELETE FROM main.__tsql_schemas WHERE id=" + std::to_string(s->id));
    std::erase_if(userSchemas_, [&](const SchemaDef& d) { return d.id == s->id; });
    bumpStoredVersion();
}

void Catalog::saveObjectSchema(std::int64_t id, const std::string& schema) {
    if (schema.empty()) {
        if (schemaStorage_) {
            execSql(db_, "DELETE FROM main.__tsql_object_schemas WHERE object_id=" + std::to_string(id));
        }
        return;
    }
    Statement3 ins(db_, "INSERT OR REPLACE INTO main.__tsql_object_schemas(object_id, schema_id) VALUES(?, ?)");
    ins.bindInt(1, id);
    ins.bindInt(2, schemaIdOf(schema));
    ins.step();
}

void Catalog::moveTable(std::string_view ref, const std::string& schema) {
    auto it = tables_.find(catalogKey(ref));
    if (it == tables_.end()) {
        return;
    }
    TableDef t = std::move(it->second);
    tables_.erase(it);
    const std::string oldRef = t.ref();
    t.schema = schema;
    saveTable(t);
    const std::string newRef = t.ref();
    tables_[catalogKey(newRef)] = std::move(t);
    for (auto& [key, other] : tables_) {  // keys that reference it follow it
        bool references = false;
        for (auto& k : other.constraints) {
            if (k.kind == "FOREIGN KEY" && sameRef(k.refTable, oldRef)) {
                k.refTable = newRef;
                references = true;
            }
        }
        if (references) {
            saveTable(other);
        }
    }
    std::vector<std::string> triggers;  // a trigger is in its table's schema
    for (const ModuleDef* trigger : triggersOn(oldRef)) {
        triggers.push_back(trigger->ref());
    }
    for (const auto& trigger : triggers) {
        moveModule(trigger, schema, newRef);
    }
    bumpStoredVersion();
}

void Catalog::moveModule(std::string_view ref, const std::string& schema, const std::string& table) {
    auto it = modules_.find(catalogKey(ref));
    if (it == modules_.end()) {
        return;
    }
    ModuleDef m = std::move(it->second);
    modules_.erase(it);
    m.schema = schema;
    m.parsed.reset();  // its plans named the objects of its old schema
    if (!table.empty()) {
        m.table = table;
    }
    createModule(std::move(m));
}

std::optional<std::int64_t> Catalog::identityCurrent(const TableDef& t) const {
    if (t.temporary) {
        auto it = tempIdentity_.find(t.objectId);
        return it == tempIdentity_.end() ? std::nullopt : it->second;
    }
    auto s = statements_.use(db_, "SELECT current FROM main.__tsql_identity WHERE object_id=?");
    s->bindInt(1, t.objectId);
    if (s->step() && sqlite3_column_type(s->get(), 0) != SQLITE_NULL) {
        return sqlite3_column_int64(s->get(), 0);
    }
    return std::nullopt;
}

void Catalog::setIdentityCurrent(const TableDef& t, std::optional<std::int64_t> value) {
    if (t.temporary) {
        tempIdentity_[t.objectId] = value;
        return;
    }
    auto s =
        statements_.use(db_, "INSERT OR REPLACE INTO main.__tsql_identity(object_id, current) VALUES(?, ?)");
    s->bindInt(1, t.objectId);
    if (value) {
        s->bindInt(2, *value);
    } else {
        s->bindNull(2);
    }
    s->step();
}

std::vector<const TableDef*> Catalog::tables(bool temporary) const {
    std::vector<const TableDef*> r;
    for (const auto& [k, t] : temporary ? tempTables_ : tables_) {
        r.push_back(&t);
    }
    return r;
}

std::vector<const ModuleDef*> Catalog::modules() const {
    std::vector<const ModuleDef*> r;
    for (const auto& [k, m] : modules_) {
        r.push_back(&m);
    }
    return r;
}

std::string Catalog::definitionText(const TableDef& t) {
    std::string s = "CREATE TABLE " + bracket(t.name) + " (";
    bool first = true;
    for (const auto& c : t.columns) {
        s += first ? "\n  " : ",\n  ";
        first = false;
        s += bracket(c.name);
        if (c.isComputed()) {
            s += " AS " + c.computedText;
            continue;
        }
        s += " " + typeToSql(c.type);
        if (c.collation != kDefaultCollation) {
            s += " COLLATE " + std::string(collation(c.collation).name);
        }
        if (c.identity) {
            s += " IDENTITY(" + std::to_string(c.seed) + "," + std::to_string(c.increment) + ")";
        }
        s += c.nullable ? " NULL" : " NOT NULL";
        if (!c.defaultText.empty()) {
            s += " CONSTRAINT " + bracket(c.defaultName) + " DEFAULT " + c.defaultText;
        }
    }
    for (const auto& k : t.constraints) {
        s += ",\n  CONSTRAINT " + bracket(k.name) + " " + k.kind;
        if (k.kind == "CHECK") {
            s += " (" + k.checkText + ")";
            continue;
        }
        s += " (";
        for (std::size_t i = 0; i < k.columns.size(); ++i) {
            s += (i ? ", " : "") + bracket(k.columns[i]);
        }
        s += ")";
        if (k.kind == "FOREIGN KEY") {
            s += " REFERENCES " + bracketRef(k.refTable);
            if (!k.refColumns.empty()) {
                s += " (";
                for (std::size_t i = 0; i < k.refColumns.size(); ++i) {
                    s += (i ? ", " : "") + bracket(k.refColumns[i]);
                }
                s += ")";
            }
            if (!k.onDelete.empty()) {
                s += " ON DELETE " + k.onDelete;
            }
            if (!k.onUpdate.empty()) {
                s += " ON UPDATE " + k.onUpdate;
            }
        }
    }
    s += "\n)";
    for (const auto& ix : t.indexes) {
        s += "\nCREATE " + std::string(ix.unique ? "UNIQUE " : "") + "INDEX " + bracket(ix.name) + " ON " +
             bracket(t.name) + " (";
        for (std::size_t i = 0; i < ix.columns.size(); ++i) {
            s += (i ? ", " : "") + bracket(ix.columns[i]);
        }
        s += ")";
    }
    for (const auto& k : t.constraints) {
        if (k.disabled) {
            s += "\nALTER TABLE " + bracket(t.name) + " NOCHECK CONSTRAINT " + bracket(k.name);
        } else if (k.untrusted) {
            s += "\nALTER TABLE " + bracket(t.name) + " WITH NOCHECK CHECK CONSTRAINT " + bracket(k.name);
        }
    }
    return s;
}

TableDef Catalog::fromTableVariable(const std::vector<ColumnSpec>& columns,
                                    const std::vector<ConstraintSpec>& constraints, std::string name) {
    Statement fake;
    fake.kind = StatementKind::CreateTable;
    for (const auto& c : columns) {
        ColumnSpec copy;
        copy.name = c.name;
        copy.type = c.type;
        copy.hasType = c.hasType;
        copy.nullable = c.nullable;
        copy.identity = c.identity;
        copy.seed = c.seed;
        copy.increment = c.increment;
        copy.defaultText = c.defaultText;
        copy.computedText = c.computedText;
        copy.collation = c.collation;
        fake.columnSpecs.push_back(std::move(copy));
    }
    fake.constraints = constraints;
    return fromCreateStatement(fake, std::move(name), true);
}

TableDef Catalog::fromCreateStatement(const Statement& s, std::string name, bool temporary,
                                      const TableDef* existing) {
    TableDef t;
    t.name = refName(name);
    t.schema = refSchema(name);
    t.temporary = temporary;
    std::string base = t.name;
    if (temporary) {
        base = base.substr(1);
    }
    std::uint64_t salt = std::hash<std::string>{}(name);  // the reference: a name of dbo is its own
    int serial = 0;
    for (const auto& spec : s.columnSpecs) {
        ColumnDef c;
        c.name = spec.name;
        if (spec.hasType) {
            c.type = declarationDefaults(spec.type);
        }
        c.identity = spec.identity;
        c.seed = spec.seed;
        c.increment = spec.increment;
        c.nullable = spec.nullable.value_or(!spec.identity);
        c.defaultText = spec.defaultText;
        c.defaultName = spec.defaultName;
        if (!c.defaultText.empty() && c.defaultName.empty()) {
            c.defaultName =
                "DF__" + shortName(base) + "__" + shortName(c.name) + "__" + hex16(salt + ++serial).substr(8);
        }
        c.computedText = spec.computedText;
        if (!spec.collation.empty()) {
            c.collation = collationNamed(spec.collation);
            if (!isStringType(c.type.id)) {
                raiseError(447, "Expression type " + typeName(c.type.id) + " is invalid for COLLATE clause.");
            }
        }
        if (c.isComputed()) {
            c.nullable = true;
        }
        for (const auto& other : t.columns) {
            if (sameName(other.name, c.name)) {
                raiseError(2705, "Column names in each table must be unique. Column name '" + c.name +
                                     "' in table '" + t.name + "' is specified more than once.");
            }
        }
        t.columns.push_back(std::move(c));
    }
    // ALTER TABLE ADD: constraints may name the table's existing columns; their defaults are
    // set by the caller.
    auto existingColumn = [&](std::string_view col) {
        return existing != nullptr && t.columnIndex(col) < 0 && existing->columnIndex(col) >= 0;
    };
    for (const auto& spec : s.constraints) {
        if (spec.kind == "DEFAULT") {
            if (existingColumn(spec.forColumn)) {
                continue;
            }
            int i = t.columnIndex(spec.forColumn);
            if (i < 0) {
                raiseError(1752, "Column '" + spec.forColumn + "' in table '" + t.name +
                                     "' is invalid for creating a default constraint.");
            }
            auto& col = t.columns[static_cast<std::size_t>(i)];
            col.defaultText = spec.checkText;
            col.defaultName = spec.name.empty() ? "DF__" + shortName(base) + "__" + shortName(col.name) +
                                                      "__" + hex16(salt + ++serial).substr(8)
                                                : spec.name;
            continue;
        }
        ConstraintDef c;
        c.kind = spec.kind;
        c.columns = spec.columns;
        c.checkText = spec.checkText;
        c.refTable = spec.refTable;
        c.refColumns = spec.refColumns;
        c.onDelete = spec.onDelete;
        c.onUpdate = spec.onUpdate;
        c.name = spec.name;
        if (c.name.empty()) {
            std::string prefix = c.kind == "PRIMARY KEY" ? "PK"
                                 : c.kind == "UNIQUE"    ? "UQ"
                                 : c.kind == "CHECK"     ? "CK"
                                                         : "FK";
            c.name = prefix + "__" + shortName(base) + "__" + hex16(salt * 31 + ++serial);
        }
        for (const auto& col : c.columns) {
            if (t.columnIndex(col) < 0 && !existingColumn(col)) {
                raiseError(1911, "Column name '" + col + "' does not exist in the target table or view.");
            }
        }
        if (c.kind == "PRIMARY KEY") {
            for (const auto& other : t.constraints) {
                if (other.kind == "PRIMARY KEY") {
                    raiseError(8110,
                               "Cannot add multiple PRIMARY KEY constraints to table '" + t.name + "'.");
                }
            }
            for (const auto& col : c.columns) {
                if (int i = t.columnIndex(col); i >= 0) {
                    t.columns[static_cast<std::size_t>(i)].nullable = false;
                }
            }
        }
        t.constraints.push_back(std::move(c));
    }
    return t;
}

}  // namespace tsql
