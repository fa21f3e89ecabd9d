// INSTEAD OF triggers on views. A view has no rows of its own to change: the statement is not run.
// Its `inserted` and `deleted` tables are made from what it names instead (the rows it would
// insert; the view's rows it would delete or update, before and with its SET list applied) and the
// trigger runs with them.
#include <iterator>

#include "codegen/Translator.h"
#include "exec/Errors.h"
#include "exec/Interpreter.h"

namespace tsql {

namespace {

TableRefPtr viewRef(const std::vector<std::string>& parts) {
    auto t = std::make_unique<TableRef>();
    t->parts = parts;
    return t;
}

ExprPtr columnOf(const std::string& qualifier, const std::string& column) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Column;
    e->parts = qualifier.empty() ? std::vector<std::string>{column} : std::vector<std::string>{qualifier, column};
    return e;
}

// The name a DML statement's target stands for: an alias of its FROM, or itself.
const TableRef* findAlias(const TableRef* t, const std::string& alias) {
    if (!t) {
        return nullptr;
    }
    if (t->kind == TableRef::Kind::Join) {
        const TableRef* l = findAlias(t->left.get(), alias);
        return l ? l : findAlias(t->right.get(), alias);
    }
    return t->kind == TableRef::Kind::Named && sameName(t->alias, alias) ? t : nullptr;
}

std::string targetName(const Statement& st) {
    for (const auto& f : st.from) {
        if (const TableRef* t = findAlias(f.get(), st.target.back())) {
            return objectRef(t->parts);
        }
    }
    return objectRef(st.target);
}

// SELECT [qualifier.]* FROM <the statement's FROM, or the view> WHERE <its condition>
SelectPtr namedRows(const Statement& st) {
    auto q = std::make_unique<SelectStmt>();
    q->line = st.line;
    SelectItem all;
    all.star = true;
    if (!st.from.empty()) {
        all.starQualifier = st.target.back();
        for (const auto& f : st.from) {
            q->from.push_back(copyTableRef(f.get()));
        }
    } else {
        q->from.push_back(viewRef(st.target));
    }
    q->items.push_back(std::move(all));
    q->where = copyExpr(st.where.get());
    return q;
}

}  // namespace

const ModuleDef* Interpreter::viewWithInsteadOf(const Statement& st, char event) const {
    if (!s_.catalog().hasTriggers() || st.target.empty()) {
        return nullptr;
    }
    const ModuleDef* view = s_.catalog().findModule(targetName(st));
    if (!view || view->type != 'V' || triggersFor(view->ref(), event, true).empty()) {
        return nullptr;
    }
    return view;
}

void Interpreter::insteadOfView(const Statement& st, const ModuleDef& view, char event) {
    if (!st.output.empty()) {
        raiseError(334, "The target table '" + qualifiedName(view.ref()) +
                            "' of the DML statement cannot have any enabled triggers if the statement "
                            "contains an OUTPUT clause without INTO clause.");
    }
    if (st.insertExec) {
        raiseError(8197, "The object '" + view.name + "' does not exist or is invalid for this operation.");
    }
    // The view's columns make the shape of `inserted` and `deleted`.
    TableDef shape;
    shape.name = view.name;
    {
        auto all = std::make_unique<SelectStmt>();
        SelectItem star;
        star.star = true;
        all->items.push_back(std::move(star));
        all->from.push_back(viewRef(view.schema.empty() ? std::vector<std::string>{view.name}
                                                        : std::vector<std::string>{view.schema, view.name}));
        std::vector<ParamRef> params;
        Translator tr(s_, params);
        for (const Column& c : tr.select(*all).columns) {
            ColumnDef col;
            col.name = c.name;
            col.type = c.type;
            shape.columns.push_back(std::move(col));
        }
    }
    Firing firing = firingFor(view.ref(), event);
    TriggerRollbackEnd rollbackEnd{*this};
    long long rows = 0;
    runInStatementTransaction([&] {
        TriggerRows::Tables tables = s_.triggerRows.emptyTables(shape);
        struct Release {
            TriggerRows& r;
            const TriggerRows::Tables& t;
            ~Release() {
                try {
                    r.release(t);
                } catch (const std::exception&) {
                }
            }
        } release{s_.triggerRows, tables};
        if (event != 'I') {
            fillSilently(tables.deleted, {}, namedRows(st));
        }
        if (event == 'I') {
            fillInserted(st, tables.inserted);
        } else if (event == 'U') {
            fillSilently(tables.inserted, {}, updatedRows(st, shape));
        }
        rows = s_.triggerRows.rowCount(tables, event);
        runTriggers(firing.instead, tables, setColumns(st), event, rows);
    });
    rollbackEnd.ok = true;
    s_.rowCount = rows;
    if (!s_.noCount) {
        s_.out->items.emplace_back(RowCount{rows});
    }
}

// The view's rows with the statement's SET list applied: a column it sets takes the new value.
SelectPtr Interpreter::updatedRows(const Statement& st, const TableDef& shape) {
    SelectPtr q = namedRows(st);
    q->items.clear();
    const std::string qualifier = st.from.empty() ? "" : st.target.back();
    for (const ColumnDef& c : shape.columns) {
        SelectItem item;
        item.alias = c.name;
        item.expr = columnOf(qualifier, c.name);
        for (const SetClause& set : st.sets) {
            if (set.column.empty() || !sameName(set.column.back(), c.name)) {
                continue;
            }
            if (!set.variable.empty()) {
                raiseError(8197, "The object '" + shape.name + "' does not exist or is invalid for this operation.");
            }
            ExprPtr value = copyExpr(set.value.get());
            if (set.op != "=") {  // a += 1 is a = a + 1
                auto sum = std::make_unique<Expr>();
                sum->kind = ExprKind::Binary;
                sum->op = set.op.substr(0, 1);
                sum->args.push_back(std::move(item.expr));
                sum->args.push_back(std::move(value));
                value = std::move(sum);
            }
            item.expr = std::move(value);
        }
        q->items.push_back(std::move(item));
    }
    return q;
}

void Interpreter::fillInserted(const Statement& st, const std::string& inserted) {
    Statement ins;
    ins.kind = StatementKind::Insert;
    ins.line = st.line;
    ins.text = st.text;
    ins.target = {inserted};
    ins.columns = st.columns;
    ins.defaultValues = st.defaultValues;
    ins.top = copyExpr(st.top.get());
    for (const auto& row : st.rows) {
        std::vector<ExprPtr> copy;
        for (const auto& v : row) {
            copy.push_back(copyExpr(v.get()));
        }
        ins.rows.push_back(std::move(copy));
    }
    ins.select = copySelect(st.select.get());
    runSilently(ins);
}

void Interpreter::fillSilently(const std::string& table, const std::vector<std::string>& columns, SelectPtr rows) {
    Statement ins;
    ins.kind = StatementKind::Insert;
    ins.line = rows->line;
    ins.target = {table};
    ins.columns = columns;
    ins.select = std::move(rows);
    runSilently(ins);
}

// A statement the engine made runs without its row count.
void Interpreter::runSilently(const Statement& st) {
    BatchResult captured;
    BatchResult* saved = s_.out;
    struct Restore {
        SessionImpl& s;
        BatchResult* saved;
        ~Restore() { s.out = saved; }
    } restore{s_, saved};
    s_.out = &captured;
    dml(st);
    std::erase_if(captured.items, [](const auto& item) { return std::holds_alternative<RowCount>(item); });
    saved->items.insert(saved->items.end(), std::make_move_iterator(captured.items.begin()),
                        std::make_move_iterator(captured.items.end()));
}

}  // namespace tsql
