// Definitions of tables, columns, constraints and indexes as the catalog keeps them.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "ast/ObjectRef.h"
#include "tsql/value.h"
#include "types/Collation.h"

namespace tsql {

struct ColumnDef {
    std::string name;
    TypeInfo type;
    bool nullable = true;
    bool identity = false;
    std::int64_t seed = 1;
    std::int64_t increment = 1;
    std::string defaultText;  // T-SQL expression, empty when none
    std::string defaultName;
    std::string computedText;  // T-SQL expression of a computed column
    CollationId collation = kDefaultCollation;  // of a string column
    bool isComputed() const { return !computedText.empty(); }
};

struct ConstraintDef {
    std::string name;
    std::string kind;  // PRIMARY KEY, UNIQUE, CHECK, FOREIGN KEY
    std::vector<std::string> columns;
    std::string checkText;
    std::string refTable;
    std::vector<std::string> refColumns;
    std::string onDelete;  // CASCADE, SET NULL, SET DEFAULT; empty: NO ACTION
    std::string onUpdate;
    bool disabled = false;   // ALTER TABLE ... NOCHECK CONSTRAINT
    bool untrusted = false;  // the rows already there were not checked (WITH NOCHECK)
    std::int64_t objectId = 0;
};

struct IndexDef {
    std::string name;
    std::vector<std::string> columns;
    bool unique = false;
};

struct TableDef {
    std::string name;
    std::string schema;  // as the schema spells itself; empty for dbo
    bool temporary = false;
    std::int64_t objectId = 0;
    std::string created;  // creation time as DATETIME text
    std::vector<ColumnDef> columns;
    std::vector<ConstraintDef> constraints;
    std::vector<IndexDef> indexes;

    const ColumnDef* findColumn(std::string_view name) const;
    int columnIndex(std::string_view name) const;  // -1 when missing
    const ColumnDef* identityColumn() const;
    // The column a new table stores as SQLite's row id: an integer IDENTITY that is the whole
    // primary key (one B-tree for the row and its key instead of two). Tables made before keep a
    // unique index over the column; both forms behave alike.
    const ColumnDef* rowidKey() const;
    // The engine's one-string name of the table (see ObjectRef.h) and its schema's name.
    std::string ref() const { return objectRef(schema, name); }
    std::string schemaName() const { return schema.empty() ? "dbo" : schema; }
    // The SQLite name of the table, quoted and with its schema ("main"."t" / "temp"."#t").
    std::string sqliteName() const;
    // The table's name in SQLite: names SQLite or the engine keep for themselves get a prefix; a
    // table outside dbo is "__tsql_s<length of the schema's name>_<schema>.<name>", which no
    // name of dbo becomes.
    std::string storageName() const;
};

struct Batch;

// A view or a stored procedure: its T-SQL text.
struct ModuleDef {
    std::string name;
    std::string schema;  // empty for dbo
    char type = 'P';  // 'V' view, 'P' procedure, 'T' trigger, 'F' / 'I' / 'M' scalar, inline, multi-statement function
    std::int64_t objectId = 0;
    std::string definition;
    std::string created;
    // A trigger: the table it is on, the statements that fire it ('I', 'U', 'D'), AFTER or
    // INSTEAD OF, and whether DISABLE TRIGGER switched it off.
    std::string table;
    std::string events;
    bool insteadOf = false;
    bool disabled = false;
    bool quotedIdentifier = true;  // SET QUOTED_IDENTIFIER when it was created: its text is read so
    std::string ref() const { return objectRef(schema, name); }
    std::string schemaName() const { return schema.empty() ? "dbo" : schema; }
    // Its definition parsed, once it has run in this session (a reload of the catalog makes new
    // definitions, with none).
    mutable std::shared_ptr<Batch> parsed;
    bool firesOn(char event) const { return !disabled && events.find(event) != std::string::npos; }
    // The type a stored code (typeCode()) stands for.
    static char typeOfCode(std::string_view code) {
        if (code == "TF") {
            return 'M';
        }
        return code.empty() ? 'P' : code[0];
    }
    // The type sys.objects shows ("TR" for a trigger, "FN", "IF", "TF" for functions).
    std::string typeCode() const {
        switch (type) {
            case 'T':
                return "TR";
            case 'F':
                return "FN";
            case 'I':
                return "IF";
            case 'M':
                return "TF";
            default:
                return std::string(1, type);
        }
    }
};

// A schema: the four every database has (dbo 1, guest 2, INFORMATION_SCHEMA 3, sys 4) and those
// CREATE SCHEMA made (from 5 on).
struct SchemaDef {
    std::int64_t id = 1;
    std::string name;
    std::string owner = "dbo";
};

// Identifier comparison (case-insensitive, as the default collation).
bool sameName(std::string_view a, std::string_view b);
// "name" quoted for SQLite.
std::string quoteIdentifier(std::string_view name);
// 'text' quoted for SQL (T-SQL and SQLite share the doubled apostrophe).
std::string quoteString(std::string_view text);

}  // namespace tsql
