// The engine's catalog: T-SQL definitions of tables, views and procedures.
//
// Permanent objects live in the engine table __tsql_objects of the database file (a table row
// holds its canonical CREATE TABLE text); temporary objects (#t) live only in this session's
// memory, as their SQLite tables live in the connection's temp schema. A schema version kept in
// the file (its header's user version, and __tsql_meta) tells other sessions when to reload.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <sqlite3.h>

#include "ast/Ast.h"
#include "catalog/TableDef.h"
#include "exec/StatementCache.h"

namespace tsql {

class Catalog {
  public:
    // Creates the engine tables when missing and loads every definition.
    void open(sqlite3* db);
    // Reloads when another session changed the schema; true when it did. The read of the stored
    // version stays open until releaseVersionRead(), so that a query right after it reads in the
    // same snapshot of the file instead of taking the file's locks once more.
    bool refreshIfChanged();
    void releaseVersionRead();
    // Bumps the version for plans of this session (temp objects, any change).
    void touch() { ++version_; }
    // After a rollback: definitions whose storage is gone are forgotten, the file's reloaded.
    void reloadAfterRollback();
    std::uint64_t version() const { return version_; }
    // Changes only with the permanent tables (not with temporary objects).
    std::uint64_t permanentVersion() const { return permanentVersion_; }

    // By reference (ObjectRef.h); '#' names search the temp tables.
    const TableDef* findTable(std::string_view name) const;
    const ModuleDef* findModule(std::string_view name) const;
    bool objectExists(std::string_view name) const;
    // OBJECT_ID: the object's id (tables, views, procedures, constraints), type filter optional.
    std::optional<std::int64_t> objectId(std::string_view name, std::string_view type = {}) const;
    std::optional<std::string> objectName(std::int64_t id) const;
    // The reference of a table, view, procedure, function or trigger (a constraint: its name).
    std::optional<std::string> objectRefById(std::int64_t id) const;

    void createTable(TableDef def);  // stores it (permanent ones in the file)
    void replaceTable(const TableDef& def);
    void dropTable(std::string_view name);
    void createModule(ModuleDef def);
    void replaceModule(const ModuleDef& def);
    void dropModule(std::string_view name);
    std::int64_t newObjectId(bool temporary);

    // Identity counters: the last value given (nothing when no row was ever inserted).
    std::optional<std::int64_t> identityCurrent(const TableDef& t) const;
    void setIdentityCurrent(const TableDef& t, std::optional<std::int64_t> value);

    // Schemas: the database's four and those CREATE SCHEMA made, by name (case-insensitive) or id.
    const SchemaDef* findSchema(std::string_view name) const;
    const SchemaDef* schemaById(std::int64_t id) const;
    std::vector<SchemaDef> schemas() const;
    std::int64_t schemaIdOf(std::string_view schema) const;  // empty: dbo
    void createSchema(const std::string& name, const std::string& owner);
    void dropSchema(std::string_view name);
    bool schemaHoldsObjects(std::string_view name) const;
    // ALTER SCHEMA ... TRANSFER: the object, found by its reference, now in `schema`.
    void moveTable(std::string_view ref, const std::string& schema);
    void moveModule(std::string_view ref, const std::string& schema, const std::string& table = {});

    std::vector<const TableDef*> tables(bool temporary = false) const;
    std::vector<const ModuleDef*> modules() const;
    // The triggers on a table (none without a lookup while the database has no trigger).
    std::vector<const ModuleDef*> triggersOn(std::string_view table) const;
    bool hasTriggers() const { return triggerCount_ > 0; }

    // Canonical CREATE TABLE text of a definition, and the definition a CREATE TABLE gives (for
    // ALTER TABLE ADD: what it adds to `existing`).
    static std::string definitionText(const TableDef& t);
    // `name`: the table's reference (ObjectRef.h).
    static TableDef fromCreateStatement(const Statement& s, std::string name, bool temporary,
                                        const TableDef* existing = nullptr);
    // The definition of a table variable (DECLARE @t TABLE (...), a function's RETURNS @t TABLE).
    static TableDef fromTableVariable(const std::vector<ColumnSpec>& columns,
                                      const std::vector<ConstraintSpec>& constraints, std::string name);

  private:
    void load();
    void reorderOldIndexes();
    void saveTable(const TableDef& t);
    void deleteObjectRows(std::int64_t id);
    void saveObjectSchema(std::int64_t id, const std::string& schema);
    static void readTriggerDefinition(ModuleDef& m);
    void countTriggers();
    void bumpStoredVersion();
    std::int64_t storedVersion() const;
    std::string nowText() const;

    sqlite3* db_ = nullptr;
    mutable StatementCache statements_;
    Statement3* versionRead_ = nullptr;  // in statements_
    Statement3* heldVersionRead_ = nullptr;
    std::uint64_t version_ = 1;
    std::uint64_t permanentVersion_ = 1;
    std::int64_t loadedStoredVersion_ = -1;
    std::map<std::string, TableDef> tables_;  // key: folded name
    std::map<std::string, TableDef> tempTables_;
    std::map<std::string, ModuleDef> modules_;
    std::size_t triggerCount_ = 0;
    std::vector<SchemaDef> userSchemas_;
    bool schemaStorage_ = false;  // the file has the tables of schemas (made by the first CREATE SCHEMA)
    std::map<std::int64_t, std::optional<std::int64_t>> tempIdentity_;
    std::int64_t nextTempId_ = -1000;
};

// The folded form of a name used as a map key.
std::string nameKey(std::string_view name);
// The same of an object reference.
std::string catalogKey(std::string_view ref);
// Whether two references name one object.
inline bool sameRef(std::string_view a, std::string_view b) { return catalogKey(a) == catalogKey(b); }

}  // namespace tsql
