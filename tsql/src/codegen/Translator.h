// Binder and SQLite code generation: resolves names against the catalog and the variables,
// infers the T-SQL type of every expression and writes one SQLite statement per T-SQL statement.
#pragma once

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ast/Ast.h"
#include "catalog/TableDef.h"
#include "exec/SessionImpl.h"

namespace tsql {

// A translated expression with its T-SQL type.
struct Sql {
    std::string text;
    TypeInfo type;
    bool isLiteral = false;
    Value literal{};
    bool isAggregate = false;
    CollationOf collation{};  // of a string expression
};

struct SourceColumn {
    std::string name;
    TypeInfo type;
    std::string sqlName;  // the column's name in SQLite when it differs from `name`
    CollationOf collation{kDefaultCollation, CollationLabel::Implicit};
};

// " COLLATE <the SQLite collation of id>".
std::string collateClause(CollationId id);
// The COLLATE clause values of a type compare under in keys, comparisons and DISTINCT: a text's
// collation `id`, the instant of a DATETIMEOFFSET (whatever its offset); none for other types.
std::string keyCollateClause(const TypeInfo& type, CollationId id);

// A table, view or derived table visible in a query.
struct Source {
    std::string alias;      // the name queries use (alias or table name)
    std::string sqlAlias;   // the qualifier in SQLite ("" for an unqualified context)
    std::string tableName;  // the table or view name, also usable as a qualifier
    std::vector<SourceColumn> columns;
    const TableDef* table = nullptr;
};

struct Scope {
    std::vector<Source> sources;
    const Scope* outer = nullptr;
    const std::vector<std::pair<std::string, TypeInfo>>* outputAliases = nullptr;  // for ORDER BY
};

struct TranslatedQuery {
    std::string sql;
    std::vector<Column> columns;
    std::vector<std::string> assignTargets;
    std::vector<std::string> assignOps;
    bool liveAssignments = false;  // the SELECT assigns its variables itself, row by row
    bool singleRow = false;        // at most one row whatever the data (no FROM, or an aggregate of all rows)
    bool packed = false;           // the columns come packed in groups (allowWideResult)
    std::vector<CollationOf> collations;  // of the columns, where known

    CollationOf collationAt(std::size_t i) const { return i < collations.size() ? collations[i] : CollationOf{}; }
    // The collation a reference to column i has (a column of a derived table or view).
    CollationOf referenceCollation(std::size_t i) const;
};

struct TranslatedDml {
    std::string sql;
    std::string targetTable;
    bool usesIdentity = false;
    bool explicitIdentity = false;
    std::string source;                // INSERT: the rows as a query (to find a duplicate key)
    std::vector<std::string> columns;  // INSERT: target columns in the order of `source`
    std::string targetRows;            // UPDATE: a query of the rowids of the rows it changes
    // OUTPUT: the columns of the rows it gives, and for deleted.* of an UPDATE the query of the
    // rows before the change (rowid first, then every column of the table).
    std::vector<Column> outputColumns;
    std::string oldRowsSql;
    std::vector<Column> oldRowsColumns;
    bool checkColumn = false;  // the last column OUTPUT gives is the view's CHECK OPTION (1: met)
    // UPDATE and DELETE with FROM: its other tables, which OUTPUT may name, and the clause from FROM
    // on that finds the rows (the target under `targetSqlAlias`).
    std::vector<Source> fromSources;
    std::string fromRows;
    std::string targetSqlAlias;
    std::string with;  // WITH ... its SQL starts with (and the query of the rows before it)
};

class Translator {
  public:
    // A column of a table as a source column: a computed one has the type of its expression.
    SourceColumn tableColumn(const TableDef& table, const ColumnDef& c);
    Translator(SessionImpl& session, std::vector<ParamRef>& params) : session_(session), params_(params) {}

    TranslatedQuery select(const SelectStmt& s, const Scope* outer = nullptr);
    // The outermost query may give more columns than SQLite does, packed (its reader unpacks).
    void allowWideResult() { wideResult_ = true; }
    // SELECT of standalone expressions (SET, IF, PRINT, EXEC arguments...).
    TranslatedQuery expressions(const std::vector<const Expr*>& exprs);
    TranslatedDml insert(const Statement& s, const TranslatedQuery* execResult = nullptr);
    TranslatedDml update(const Statement& s) { return withCommonTables(s, [&] { return updateRows(s); }); }
    TranslatedDml remove(const Statement& s) { return withCommonTables(s, [&] { return removeRows(s); }); }
    // The OUTPUT clause of a translated INSERT, UPDATE or DELETE as its RETURNING clause.
    void output(const Statement& s, TranslatedDml& d);
    // Expression over one table's columns, unqualified (CHECK, computed columns, defaults).
    Sql tableExpression(const std::string& text, const TableDef& table);
    static std::string affinity(const TypeInfo& t, CollationId collation = kDefaultCollation);
    static std::string decimalSql(const Decimal& d);
    // SQLite DDL of a table definition.
    std::string createTableSql(const TableDef& t);
    std::string refuseNullRowid(const std::string& value, const ColumnDef& c, const TableDef& t);
    std::string uniqueIndexSql(const TableDef& t, const std::string& sqliteIndexName,
                               const std::vector<std::string>& columns);

    Sql expr(const Expr& e, const Scope& scope);
    Sql convert(Sql e, const TypeInfo& target, bool explicitCast, int style = -1, bool tryCast = false);
    Sql assignToColumn(Sql e, const ColumnDef& col, const std::string& table);

  private:
    Sql literal(const Value& v);
    Sql column(const Expr& e, const Scope& scope);
    Sql variable(const std::string& name);
    Sql globalVariable(const std::string& name);
    Sql sessionParam(const std::string& name, TypeInfo type);
    Sql unary(const Expr& e, const Scope& scope);
    Sql binary(const Expr& e, const Scope& scope);
    Sql binaryOp(const std::string& op, Sql a, Sql b);
    Sql compare(const Expr& e, const Scope& scope);
    Sql like(const Expr& e, const Scope& scope);
    Sql inList(const Expr& e, const Scope& scope);
    Sql inQuery(const Expr& e, const Scope& scope);
    Sql between(const Expr& e, const Scope& scope);
    Sql subquery(const Expr& e, const Scope& scope, bool exists);
    void noteOuterReference(const Scope* s);
    static std::string oneRow(const TranslatedQuery& q);
    Sql function(const Expr& e, const Scope& scope);
    Sql aggregate(const Expr& e, const Scope& scope);
    Sql stringAgg(const Expr& e, const Scope& scope);
    Sql window(const Expr& e, const Scope& scope);
    std::string overClause(const Expr& e, const Scope& scope, bool& anyAggregate);
    std::string offsetFetch(const SelectStmt& s, const Scope& scope);
    Sql builtin(const Expr& e, const Scope& scope);
    Sql userFunction(const Expr& e, const Scope& scope);
    Sql castExpr(const Expr& e, const Scope& scope);
    Sql caseExpr(const Expr& e, const Scope& scope);
    std::pair<Sql, Sql> comparable(Sql a, Sql b);
    std::string textCollate(const Sql& s);
    static std::string textCollate(const Sql& s, CollationId id);
    Sql collate(const Expr& e, const Scope& scope);
    std::string orderedTerm(const Sql& s);
    std::string decimalRange(const Sql& column, const Sql& bound, const std::string& op);

    std::string fromClause(const std::vector<TableRefPtr>& from, Scope& scope);
    std::string tableRef(const TableRef& t, Scope& scope);
    std::string namedSource(const TableRef& t, Scope& scope);
    std::string helpCollations(const TableRef& t, Scope& scope);
    static bool isBuiltinRowSource(const TableRef& t);
    std::string builtinRowSource(const TableRef& t, const Scope& argScope, Scope& scope);
    TranslatedQuery forJson(const SelectStmt& s, TranslatedQuery rows);
    std::string openJsonSource(const TableRef& t, const Scope& argScope, Scope& scope);
    std::string functionSource(const TableRef& t, Scope& scope, const Scope* argScope = nullptr);
    std::string tableFunctionSource(const TableRef& t, const ModuleDef& m, const Statement& def,
                                    const Scope& argScope, Scope& scope);
    std::string applyJoin(const TableRef& t, Scope& scope);
    std::vector<Sql> functionArguments(const std::vector<ExprPtr>& args, const Statement& def, const ModuleDef& m,
                                       const std::string& called, const Scope& scope);
    struct Grouping {
        bool grouped = false;             // GROUP BY, an aggregate in the list, or HAVING
        std::vector<std::string> groups;  // SQL of each GROUP BY expression
    };
    void checkOrderByGrouping(const Grouping& grouping, const Expr& e, const Sql& ordered);
    TranslatedQuery orderedLiveAssignment(const SelectStmt& s, const Scope& scope, const std::string& from);
    void checkGrouping(const SelectStmt& s, const Scope& scope, const std::vector<Sql>& items,
                       const Grouping& grouping);
    TranslatedQuery selectCore(const SelectStmt& s, const Scope* outer, bool forUnion,
                               bool positional = false);
    std::string param(ParamRef p);
    std::string paramAt(std::size_t level, ParamRef p);
    std::string argumentAt(std::size_t level, std::string outerSql);
    std::string detachedReference(const Scope* s, std::string sql);
    Sql detachedSubquery(const Expr& e, const Scope& scope, bool exists);
    const TableDef& targetTable(const std::vector<std::string>& parts);
    TranslatedDml updateRows(const Statement& s);
    TranslatedDml removeRows(const Statement& s);
    // UPDATE and DELETE after WITH: its common tables in scope while it is translated, and before
    // its SQL.
    TranslatedDml withCommonTables(const Statement& s, const std::function<TranslatedDml()>& body);
    void keepFromTables(TranslatedDml& out, const Scope& scope, const Source& target, std::string rows);
    TypeInfo fromColumnType(const TranslatedDml& d, const std::string& qualifiedText) const;
    std::string defaultFor(const ColumnDef& c, const TableDef& t);

    SessionImpl& session_;
    std::vector<ParamRef>& params_;
    // OUTPUT of an UPDATE or DELETE with FROM: the columns of FROM's other tables it names, read
    // with the rows before the statement, after the target's `outputFromBase_` columns.
    std::vector<std::string> outputFromColumns_;
    std::size_t outputFromBase_ = 0;
    // The common tables in scope: name, translation, definition and the query scope around it.
    struct CommonTableSql {
        std::string name;
        TranslatedQuery q;
        const CommonTable* def = nullptr;
        const Scope* outer = nullptr;
    };
    std::vector<CommonTableSql> ctes_;
    std::string commonTable(const CommonTable& c, const Scope* outer);
    std::string recursiveCommonTable(const CommonTable& c, const Scope* outer);
    std::string commonTablesAgain();
    // Arguments of inline function calls, translated where the call stands, and the number of
    // detached statements around it; the function's query names them as variables "\x01<n>".
    struct BoundArgument {
        Sql sql;
        std::size_t level = 0;
    };
    std::vector<BoundArgument> boundArguments_;
    int applySources_ = 0;  // names the row sources of APPLYs of several tables
    Sql boundArgument(const std::string& name);
    std::set<std::string> liveVariables_;
    bool positionalOutput_ = false;
    bool wideResult_ = false;
    bool windowsAllowed_ = false;  // translating a select list or ORDER BY, where OVER may stand
    bool windowArgument_ = false;  // translating the argument of an aggregate with OVER
    bool keyedAggregate_ = false;  // MIN/MAX over decimal keys: its OVER goes inside tsql_decimal_value
    int depth_ = 0;
    // Scalar subqueries nest in the SQL of one statement only so deep before SQLite's parser
    // overflows: `subqueryHeight_` counts the levels of the one being translated, and a deep one
    // that does not refer to the outer query runs as a statement of its own.
    int subqueryHeight_ = 0;
    struct OuterWatch {
        const Scope* boundary;  // the scope outside the subquery
        bool referenced = false;
    };
    std::vector<OuterWatch> outerWatches_;
    // Subqueries nested deeper still, correlated or not, are written as calls of tsql_subquery,
    // which runs the subquery as a statement of its own: `inlineDepth_` counts the subqueries
    // around the one being translated in the SQL being written, `nestingDepth_` those in the query.
    int inlineDepth_ = 0;
    int nestingDepth_ = 0;
    struct Detached {
        const Scope* boundary;          // the scope outside the subquery
        std::vector<std::string> args;  // SQL of the enclosing statement for each parameter ?n
    };
    std::vector<Detached> detached_;  // innermost last
    // A statement of its own inside the one being translated (a deep subquery, the right side of
    // an APPLY) while it lives: the columns of `boundary` and of the scopes outside it, and the
    // variables, become its arguments.
    class DetachedLevel {
      public:
        DetachedLevel(Translator& t, const Scope* boundary);
        ~DetachedLevel();
        DetachedLevel(const DetachedLevel&) = delete;
        DetachedLevel& operator=(const DetachedLevel&) = delete;
        std::vector<std::string> takeArguments();

      private:
        Translator& t_;
        int inlineAbove_, heightAbove_;
    };
    // One more level of subquery while it lives (191 past SQL Server's 32); detach(): too deep to
    // stay inline.
    class Nesting {
      public:
        explicit Nesting(Translator& t);
        ~Nesting();
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        bool detach() const;

      private:
        Translator& t_;
    };
};

// T-SQL type of a storage value without a static type (an expression of unknown type).
Value normalizeStorage(Value v);

}  // namespace tsql
