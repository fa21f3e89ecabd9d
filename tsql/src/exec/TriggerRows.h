// The rows a statement changes in a table that has triggers, for the trigger's `inserted` and
// `deleted` tables.
//
// A table with triggers gets temporary SQLite triggers on this connection that copy every row the
// statement inserts, deletes or updates (old and new row) into two capture tables of the
// connection. When the statement has run, the captured rows move into a fresh pair of temporary
// tables with the table's columns, which the trigger body reads as `inserted` and `deleted`; so a
// nested statement on the same table captures its own rows.
#pragma once

#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "catalog/TableDef.h"

namespace tsql {

class SessionImpl;

class TriggerRows {
  public:
    explicit TriggerRows(SessionImpl& session) : s_(session) {}

    struct Tables {
        std::string inserted, deleted;  // temporary table names of the catalog
    };

    // Before a statement on `t`: its capture in place and empty.
    void prepare(const TableDef& t);
    // After it: the captured rows as a new pair of tables; the capture is empty again.
    Tables take(const TableDef& t);
    // The same for a statement that is taken back (INSTEAD OF): the rows are read, `takeBack` runs,
    // and the tables are made after it.
    Tables takeAcross(const TableDef& t, const std::function<void()>& takeBack);
    // A pair of empty tables with the columns of `shape` (the rows of a view's INSTEAD OF trigger).
    Tables emptyTables(const TableDef& shape) { return createTables(shape); }
    void release(const Tables& tables);
    // How many rows an event changed: `deleted`'s for a DELETE, `inserted`'s otherwise.
    long long rowCount(const Tables& tables, char event);
    // Drops the capture (before a table is rebuilt); the next statement makes it again.
    void dropCapture();

  private:
    std::string captureName(const TableDef& t, char kind) const;
    Tables createTables(const TableDef& t);

    SessionImpl& s_;
    std::set<std::int64_t> built_;  // tables whose capture exists, for this catalog version
    std::uint64_t builtFor_ = 0;
    int serial_ = 0;
};

}  // namespace tsql
