// FOREIGN KEY constraints enforced as SQL Server does: checked per statement, with their
// ON DELETE / ON UPDATE actions.
//
// Every enabled key between permanent tables gets temporary SQLite triggers on this connection:
// the referencing table's INSERT and UPDATE triggers note a row whose key has no referenced row,
// the referenced table's DELETE and UPDATE triggers note a key still referenced (NO ACTION) or
// carry out CASCADE / SET NULL / SET DEFAULT. When the statement has run, every noted key is
// checked again, so that a row the same statement puts right later does not fail it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "catalog/TableDef.h"

namespace tsql {

class SessionImpl;

class ForeignKeys {
  public:
    explicit ForeignKeys(SessionImpl& session) : s_(session) {}

    // Around every write statement (nested ones count as part of the outer one).
    void beginStatement();
    // Raises 547 for the first noted key that is still broken.
    void endStatement();
    void abandonStatement();
    // Checks the keys noted so far now, before the statement's AFTER triggers run: a statement
    // that breaks a key fails without firing them.
    void checkNoted();

    // A table that a DELETE or UPDATE changes through a CASCADE, SET NULL or SET DEFAULT key, with
    // what happens to its rows there ('D' deleted, 'U' updated, and which columns).
    struct Cascaded {
        std::string table;
        char event;
        std::vector<std::string> columns;
    };
    // Every table a DELETE ('D') or UPDATE ('U') of `table` reaches so, chain after chain in the
    // order the actions reach them.
    std::vector<Cascaded> cascadesFrom(const std::string& table, char event) const;

    // Drops the triggers (before a table is rebuilt); the next statement makes them again.
    void dropTriggers();

    // Called by the triggers: key number, kind ('i' insert, 'u' update of the referencing row;
    // 'd' delete, 'v' update of the referenced row) and the key's values.
    void note(std::size_t key, char kind, std::vector<Value> values);

    // A key being created: the referenced table and a primary or unique key of it must exist
    // (1767, 1776, 8139). `self` is the table being created, for a key that references it.
    void validateNewKey(const TableDef& child, const ConstraintDef& fk, const TableDef* self = nullptr) const;
    // ALTER TABLE ... WITH CHECK: the rows already there must satisfy the key.
    void checkExistingRows(const TableDef& child, const ConstraintDef& fk);
    // DROP TABLE: refused with 3726 while another table's key references it.
    void refuseDropOfReferenced(const TableDef& t) const;
    // TRUNCATE TABLE: refused with 4712 likewise.
    void refuseTruncateOfReferenced(const TableDef& t) const;

  private:
    struct Key {
        std::string name;
        std::string child, parent;  // T-SQL names
        std::string childSql, parentSql;
        std::string childBare;  // without its schema
        std::vector<std::string> childColumns, parentColumns;
        std::vector<std::string> collate;  // per key column: its COLLATE clause, empty for no text
    };
    struct Note {
        std::size_t key;
        char kind;
        std::vector<Value> values;
    };

    bool referencedByAnother(const TableDef& t) const;
    void ensureTriggers();
    std::vector<Key> currentKeys() const;
    Key describe(const TableDef& child, const ConstraintDef& fk, const TableDef& parent) const;
    std::vector<std::string> triggerSql(const Key& k, std::size_t index, const ConstraintDef& fk,
                                        const TableDef& child) const;
    bool stillBroken(const Key& k, const std::vector<Value>& values) const;
    [[noreturn]] void raiseConflict(const Key& k, char kind) const;

    SessionImpl& s_;
    int depth_ = 0;
    std::uint64_t builtFor_ = 0;
    std::vector<std::string> builtSql_;
    std::vector<Key> keys_;
    std::vector<Note> notes_;
};

}  // namespace tsql
