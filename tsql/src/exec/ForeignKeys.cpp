#include "exec/ForeignKeys.h"

#include <algorithm>
#include <functional>
#include <set>

#include "codegen/Translator.h"
#include "exec/Errors.h"
#include "exec/SessionImpl.h"
#include "exec/ValueBinding.h"
#include "types/TypeSystem.h"

namespace tsql {

namespace {

const char* const kTriggerPrefix = "tsql_fk_";

std::vector<std::string> primaryKeyOf(const TableDef& t) {
    for (const auto& c : t.constraints) {
        if (c.kind == "PRIMARY KEY") {
            return c.columns;
        }
    }
    return {};
}

bool sameColumnSet(const std::vector<std::string>& a, const std::vector<std::string>& b) {
    if (a.size() != b.size()) {
        return false;
    }
    std::set<std::string> x, y;
    for (const auto& n : a) {
        x.insert(nameKey(n));
    }
    for (const auto& n : b) {
        y.insert(nameKey(n));
    }
    return x == y;
}

// "a.c1 = b.k1 AND a.c2 = b.k2", text keys under their columns' collation.
std::string matchKeys(const std::string& left, const std::vector<std::string>& leftColumns,
                      const std::string& right, const std::vector<std::string>& rightColumns,
                      const std::vector<std::string>& collate) {
    std::string s;
    for (std::size_t i = 0; i < leftColumns.size(); ++i) {
        s += (i ? " AND " : "") + left + quoteIdentifier(leftColumns[i]) + " = " + right +
             quoteIdentifier(rightColumns[i]) + collate[i];
    }
    return s;
}

std::string allNotNull(const std::string& prefix, const std::vector<std::string>& columns) {
    std::string s;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        s += (i ? " AND " : "") + prefix + quoteIdentifier(columns[i]) + " IS NOT NULL";
    }
    return s;
}

std::string anyChanged(const std::vector<std::string>& columns) {
    std::string s;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        std::string c = quoteIdentifier(columns[i]);
        s += (i ? " OR " : "") + std::string("OLD.") + c + " IS NOT NEW." + c;
    }
    return "(" + s + ")";
}

std::string columnList(const std::vector<std::string>& columns) {
    std::string s;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        s += (i ? ", " : "") + quoteIdentifier(columns[i]);
    }
    return s;
}

std::string values(const std::string& prefix, const std::vector<std::string>& columns) {
    std::string s;
    for (const auto& c : columns) {
        s += ", " + prefix + quoteIdentifier(c);
    }
    return s;
}

// SET DEFAULT takes a constant default (a number or a quoted string, in parentheses or not);
// a column without one gets NULL, as in SQL Server.
std::string constantDefault(const ColumnDef* c) {
    if (!c || c->defaultText.empty()) {
        return "NULL";
    }
    std::string t = c->defaultText;
    while (t.size() >= 2 && t.front() == '(' && t.back() == ')') {
        t = t.substr(1, t.size() - 2);
    }
    if (!t.empty() && (t[0] == 'N' || t[0] == 'n') && t.size() > 1 && t[1] == '\'') {
        t.erase(0, 1);
    }
    bool number = !t.empty() && t.find_first_not_of("+-.0123456789") == std::string::npos;
    bool quoted = t.size() >= 2 && t.front() == '\'' && t.back() == '\'';
    return number || quoted ? t : "NULL";
}


}  // namespace

// ---------------------------------------------------------------- statements

void ForeignKeys::beginStatement() {
    if (depth_++ == 0) {
        notes_.clear();
        ensureTriggers();
    }
}

void ForeignKeys::endStatement() {
    if (--depth_ > 0) {
        return;
    }
    checkNoted();
}

void ForeignKeys::checkNoted() {
    std::vector<Note> notes = std::move(notes_);
    notes_.clear();
    for (const auto& n : notes) {
        if (n.key < keys_.size() && stillBroken(keys_[n.key], n.values)) {
            raiseConflict(keys_[n.key], n.kind);
        }
    }
}

std::vector<ForeignKeys::Cascaded> ForeignKeys::cascadesFrom(const std::string& table, char event) const {
    std::vector<Cascaded> reached;
    std::set<std::pair<std::string, char>> seen{{catalogKey(table), event}};
    std::function<void(const std::string&, char)> follow = [&](const std::string& parent, char what) {
        for (const TableDef* child : s_.catalog().tables(false)) {
            for (const auto& fk : child->constraints) {
                const std::string& action = what == 'D' ? fk.onDelete : fk.onUpdate;
                if (fk.kind != "FOREIGN KEY" || fk.disabled || action.empty() || !sameRef(fk.refTable, parent)) {
                    continue;
                }
                char there = what == 'D' && action == "CASCADE" ? 'D' : 'U';
                if (!seen.insert({catalogKey(child->ref()), there}).second) {
                    continue;  // a table the chain has reached already (a key on itself, a cycle)
                }
                reached.push_back(Cascaded{child->ref(), there, there == 'U' ? fk.columns : std::vector<std::string>{}});
                follow(child->ref(), there);
            }
        }
    };
    follow(table, event);
    return reached;
}

void ForeignKeys::abandonStatement() {
    if (--depth_ == 0) {
        notes_.clear();
    }
}

void ForeignKeys::note(std::size_t key, char kind, std::vector<Value> values) {
    if (notes_.size() < 10000) {  // one broken row is enough to fail the statement
        notes_.push_back(Note{key, kind, std::move(values)});
    }
}

bool ForeignKeys::stillBroken(const Key& k, const std::vector<Value>& vals) const {
    std::string where;
    std::string parentWhere;
    for (std::size_t i = 0; i < k.childColumns.size(); ++i) {
        std::string p = "?" + std::to_string(i + 1) + k.collate[i];
        where += (i ? " AND " : "") + quoteIdentifier(k.childColumns[i]) + " = " + p;
        parentWhere += (i ? " AND " : "") + quoteIdentifier(k.parentColumns[i]) + " = " + p;
    }
    Statement3 q(s_.db(), "SELECT EXISTS(SELECT 1 FROM " + k.childSql + " WHERE " + where +
                              ") AND NOT EXISTS(SELECT 1 FROM " + k.parentSql + " WHERE " + parentWhere + ")");
    for (std::size_t i = 0; i < vals.size(); ++i) {
        bindValue(q.get(), static_cast<int>(i + 1), vals[i]);
    }
    return q.step() && sqlite3_column_int(q.get(), 0) != 0;
}

void ForeignKeys::raiseConflict(const Key& k, char kind) const {
    bool referencing = kind == 'i' || kind == 'u' || kind == 'a';
    std::string verb = kind == 'i' ? "INSERT" : kind == 'd' ? "DELETE" : kind == 'a' ? "ALTER TABLE" : "UPDATE";
    const std::string& table = referencing ? k.parent : k.child;
    const std::string& column = referencing ? k.parentColumns.front() : k.childColumns.front();
    raiseError(547,
               "The " + verb + " statement conflicted with the " + (referencing ? "FOREIGN KEY" : "REFERENCE") +
                   " constraint \"" + k.name + "\". The conflict occurred in database \"" + s_.databaseName() +
                   "\", table \"" + qualifiedName(table) + "\", column '" + column + "'.",
               16, 0);
}

// ---------------------------------------------------------------- triggers

ForeignKeys::Key ForeignKeys::describe(const TableDef& child, const ConstraintDef& fk,
                                       const TableDef& parent) const {
    Key k;
    k.name = fk.name;
    k.child = child.ref();
    k.parent = parent.ref();
    k.childSql = child.sqliteName();
    k.childBare = quoteIdentifier(child.storageName());
    k.parentSql = parent.sqliteName();
    k.childColumns = fk.columns;
    k.parentColumns = fk.refColumns.empty() ? primaryKeyOf(parent) : fk.refColumns;
    for (const auto& c : k.childColumns) {
        const ColumnDef* col = child.findColumn(c);
        k.collate.push_back(col && isStringType(col->type.id) ? collateClause(col->collation) : "");
    }
    return k;
}

std::vector<ForeignKeys::Key> ForeignKeys::currentKeys() const {
    std::vector<Key> keys;
    for (const TableDef* child : s_.catalog().tables(false)) {
        for (const auto& fk : child->constraints) {
            if (fk.kind != "FOREIGN KEY" || fk.disabled) {
                continue;
            }
            const TableDef* parent = s_.catalog().findTable(fk.refTable);
            if (!parent || parent->temporary) {
                continue;
            }
            Key k = describe(*child, fk, *parent);
            if (k.parentColumns.size() == k.childColumns.size() && !k.childColumns.empty()) {
                keys.push_back(std::move(k));
            }
        }
    }
    return keys;
}

std::vector<std::string> ForeignKeys::triggerSql(const Key& k, std::size_t index, const ConstraintDef& fk,
                                                 const TableDef& child) const {
    std::string id = std::to_string(index);
    auto name = [&](const char* what) { return quoteIdentifier(kTriggerPrefix + id + "_" + what); };
    auto noteCall = [&](char kind, const std::string& prefix, const std::vector<std::string>& cols) {
        return "SELECT tsql_fk_note(" + id + ", '" + std::string(1, kind) + "'" + values(prefix, cols) + ");";
    };
    std::string parentHas = "EXISTS (SELECT 1 FROM " + k.parentSql + " AS p WHERE " +
                            matchKeys("p.", k.parentColumns, "NEW.", k.childColumns, k.collate) + ")";
    auto childRows = [&](const std::string& prefix) {
        return matchKeys("", k.childColumns, prefix, k.parentColumns, k.collate);
    };
    std::vector<std::string> sql;
    sql.push_back("CREATE TEMP TRIGGER " + name("ins") + " AFTER INSERT ON " + k.childSql + " WHEN " +
                  allNotNull("NEW.", k.childColumns) + " AND NOT " + parentHas + " BEGIN " +
                  noteCall('i', "NEW.", k.childColumns) + " END");
    sql.push_back("CREATE TEMP TRIGGER " + name("upd") + " AFTER UPDATE OF " + columnList(k.childColumns) +
                  " ON " + k.childSql + " WHEN " + allNotNull("NEW.", k.childColumns) + " AND NOT " +
                  parentHas + " BEGIN " + noteCall('u', "NEW.", k.childColumns) + " END");
    auto referencedAction = [&](const std::string& action, const char* what, char kind, const std::string& when,
                                const std::string& newPrefix) {
        // A trigger's own writes name their table without its schema.
        std::string body;
        std::string target = "UPDATE " + k.childBare + " SET ";
        if (action == "CASCADE" && kind == 'd') {
            body = "DELETE FROM " + k.childBare + " WHERE " + childRows("OLD.") + ";";
        } else if (action == "CASCADE" || action == "SET NULL" || action == "SET DEFAULT") {
            for (std::size_t i = 0; i < k.childColumns.size(); ++i) {
                std::string value = action == "CASCADE"    ? newPrefix + quoteIdentifier(k.parentColumns[i])
                                    : action == "SET NULL" ? "NULL"
                                                           : constantDefault(child.findColumn(k.childColumns[i]));
                target += (i ? ", " : "") + quoteIdentifier(k.childColumns[i]) + " = " + value;
            }
            body = target + " WHERE " + childRows("OLD.") + ";";
        } else {
            std::string referenced = "EXISTS (SELECT 1 FROM " + k.childSql + " WHERE " + childRows("OLD.") + ")";
            return "CREATE TEMP TRIGGER " + name(what) + " AFTER " + (kind == 'd' ? "DELETE" : "UPDATE OF " + columnList(k.parentColumns)) +
                   " ON " + k.parentSql + " WHEN " + when + referenced + " BEGIN " +
                   noteCall(kind, "OLD.", k.parentColumns) + " END";
        }
        return "CREATE TEMP TRIGGER " + name(what) + " AFTER " +
               (kind == 'd' ? "DELETE" : "UPDATE OF " + columnList(k.parentColumns)) + " ON " + k.parentSql +
               (when.empty() ? "" : " WHEN " + when.substr(0, when.size() - 5)) + " BEGIN " + body + " END";
    };
    sql.push_back(referencedAction(fk.onDelete, "del", 'd', "", ""));
    sql.push_back(referencedAction(fk.onUpdate, "key", 'v', anyChanged(k.parentColumns) + " AND ", "NEW."));
    return sql;
}

void ForeignKeys::ensureTriggers() {
    if (builtFor_ == s_.catalog().permanentVersion()) {
        return;
    }
    std::vector<Key> keys = currentKeys();
    std::vector<std::string> sql;
    for (std::size_t i = 0; i < keys.size(); ++i) {
        const TableDef* child = s_.catalog().findTable(keys[i].child);
        for (const auto& fk : child->constraints) {
            if (sameName(fk.name, keys[i].name)) {
                for (auto& t : triggerSql(keys[i], i, fk, *child)) {
                    sql.push_back(std::move(t));
                }
            }
        }
    }
    std::size_t present = 0;
    {
        Statement3 q(s_.db(), "SELECT count(*) FROM temp.sqlite_master WHERE type='trigger' AND name LIKE 'tsql\\_fk\\_%' ESCAPE '\\'");
        if (q.step()) {
            present = static_cast<std::size_t>(sqlite3_column_int64(q.get(), 0));
        }
    }
    if (sql != builtSql_ || present != sql.size()) {
        dropTriggers();
        for (const auto& t : sql) {
            execSql(s_.db(), t);
        }
        builtSql_ = std::move(sql);
    }
    keys_ = std::move(keys);
    builtFor_ = s_.catalog().permanentVersion();
}

void ForeignKeys::dropTriggers() {
    std::vector<std::string> names;
    {
        Statement3 q(s_.db(),
                     "SELECT name FROM temp.sqlite_master WHERE type='trigger' AND name LIKE 'tsql\\_fk\\_%' ESCAPE '\\'");
        while (q.step()) {
            names.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(q.get(), 0)));
        }
    }
    for (const auto& n : names) {
        execSql(s_.db(), "DROP TRIGGER IF EXISTS temp." + quoteIdentifier(n));
    }
    builtSql_.clear();
    builtFor_ = 0;
}

// ---------------------------------------------------------------- DDL

void ForeignKeys::validateNewKey(const TableDef& child, const ConstraintDef& fk, const TableDef* self) const {
    if (child.temporary) {
        return;  // not enforced on temporary tables
    }
    const TableDef* parent = self && sameRef(fk.refTable, self->ref()) ? self : s_.catalog().findTable(fk.refTable);
    if (!parent) {
        raiseError(1767, "Foreign key '" + fk.name + "' references invalid table '" + fk.refTable + "'.");
    }
    std::vector<std::string> referenced = fk.refColumns.empty() ? primaryKeyOf(*parent) : fk.refColumns;
    if (referenced.size() != fk.columns.size() && !referenced.empty()) {
        raiseError(8139, "Number of referencing columns in foreign key differs from number of referenced "
                         "columns, table '" + qualifiedName(child.ref()) + "'.");
    }
    bool candidate = false;
    for (const auto& c : parent->constraints) {
        candidate = candidate || ((c.kind == "PRIMARY KEY" || c.kind == "UNIQUE") && sameColumnSet(c.columns, referenced));
    }
    for (const auto& ix : parent->indexes) {
        candidate = candidate || (ix.unique && sameColumnSet(ix.columns, referenced));
    }
    if (!candidate) {
        raiseError(1776, "There are no primary or candidate keys in the referenced table '" +
                             qualifiedName(parent->ref()) + "' that match the referencing column list in the foreign key '" +
                             fk.name + "'.");
    }
    for (std::size_t i = 0; i < fk.columns.size() && i < referenced.size(); ++i) {
        const ColumnDef* mine = child.findColumn(fk.columns[i]);
        const ColumnDef* theirs = parent->findColumn(referenced[i]);
        if (mine && theirs && isStringType(mine->type.id) && isStringType(theirs->type.id) &&
            mine->collation != theirs->collation) {
            raiseError(1757, "Column '" + displayName(parent->name) + "." + theirs->name +
                                 "' is not of same collation as referencing column '" + displayName(child.name) + "." +
                                 mine->name + "' in foreign key '" + fk.name + "'.");
        }
    }
}

void ForeignKeys::checkExistingRows(const TableDef& child, const ConstraintDef& fk) {
    const TableDef* parent = s_.catalog().findTable(fk.refTable);
    if (child.temporary || !parent) {
        return;
    }
    Key k = describe(child, fk, *parent);
    Statement3 q(s_.db(), "SELECT 1 FROM " + k.childSql + " AS c WHERE " + allNotNull("c.", k.childColumns) +
                              " AND NOT EXISTS (SELECT 1 FROM " + k.parentSql + " AS p WHERE " +
                              matchKeys("p.", k.parentColumns, "c.", k.childColumns, k.collate) + ") LIMIT 1");
    if (q.step()) {
        raiseConflict(k, 'a');
    }
}

bool ForeignKeys::referencedByAnother(const TableDef& t) const {
    if (t.temporary) {
        return false;
    }
    for (const TableDef* other : s_.catalog().tables(false)) {
        if (sameRef(other->ref(), t.ref())) {
            continue;  // a key of the table on itself does not count
        }
        for (const auto& fk : other->constraints) {
            if (fk.kind == "FOREIGN KEY" && sameRef(fk.refTable, t.ref())) {
                return true;
            }
        }
    }
    return false;
}

void ForeignKeys::refuseDropOfReferenced(const TableDef& t) const {
    if (referencedByAnother(t)) {
        raiseError(3726, "Could not drop object '" + qualifiedName(t.ref()) +
                             "' because it is referenced by a FOREIGN KEY constraint.");
    }
}

void ForeignKeys::refuseTruncateOfReferenced(const TableDef& t) const {
    if (referencedByAnother(t)) {
        raiseError(4712, "Cannot truncate table '" + qualifiedName(t.ref()) +
                             "' because it is being referenced by a FOREIGN KEY constraint.");
    }
}

}  // namespace tsql
