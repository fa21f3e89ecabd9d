// INSERT, UPDATE and DELETE through a view over one table: the statement is written again against
// the view's table. A view column that is a column of the table takes the change; one the view
// works out (an expression, a constant) takes none (4406), but may stand in conditions and values,
// where it is the view's expression again. UPDATE and DELETE change only the rows the view shows.
#include <functional>

#include "exec/Errors.h"
#include "exec/Interpreter.h"

namespace tsql {

namespace {

struct ViewColumn {
    std::string name;
    std::shared_ptr<Expr> expr;  // over the table, named as the statement names the view
    std::string column;          // the table's column it is, or "" when worked out
};

struct ViewShape {
    const TableDef* table = nullptr;
    std::vector<std::string> tableParts;  // the table's name, with its schema
    std::string qualifier;                // how the statement names the view (and now the table)
    std::shared_ptr<Expr> where;
    std::vector<ViewColumn> columns;
};

// A copy of an expression of the view's query with its table named `to` instead of `from` (or
// without a name).
std::shared_ptr<Expr> renamed(const Expr* e, const std::string& from, const std::string& to) {
    std::shared_ptr<Expr> copy(copyExpr(e).release());
    std::function<void(Expr&)> walk = [&](Expr& x) {
        if (x.kind == ExprKind::Column && (x.parts.size() == 1 || (x.parts.size() == 2 && sameName(x.parts[0], from)))) {
            x.parts = {to, x.parts.back()};
        }
        for (auto& a : x.args) {
            if (a) {
                walk(*a);
            }
        }
        if (x.caseOperand) {
            walk(*x.caseOperand);
        }
        if (x.caseElse) {
            walk(*x.caseElse);
        }
    };
    if (copy) {
        walk(*copy);
    }
    return copy;
}

// The FROM item that names the view a statement changes: the target's alias, or its name.
TableRef* viewRef(std::vector<TableRefPtr>& from, const std::string& target) {
    std::function<TableRef*(TableRef*)> find = [&](TableRef* t) -> TableRef* {
        if (!t) {
            return nullptr;
        }
        if (t->kind == TableRef::Kind::Join) {
            TableRef* l = find(t->left.get());
            return l ? l : find(t->right.get());
        }
        bool named = t->kind == TableRef::Kind::Named &&
                     (sameName(t->alias, target) || (t->alias.empty() && sameName(t->parts.back(), target)));
        return named ? t : nullptr;
    };
    for (auto& f : from) {
        if (TableRef* t = find(f.get())) {
            return t;
        }
    }
    return nullptr;
}

bool sameAlias(const std::vector<std::string>& parts, const std::string& alias) {
    return parts.size() == 2 && sameName(parts[0], alias);
}

const ViewColumn* findColumn(const ViewShape& v, const std::string& name) {
    for (const auto& c : v.columns) {
        if (sameName(c.name, name)) {
            return &c;
        }
    }
    return nullptr;
}

// The statement's references to the view's columns (qualified with `qualifier`, or bare ones in
// the statement itself) become the view's expressions over its table.
void rewrite(ExprPtr& e, const ViewShape& v, const std::string& qualifier, bool bareToo) {
    if (!e) {
        return;
    }
    if (e->kind == ExprKind::Column && (sameAlias(e->parts, qualifier) || (bareToo && e->parts.size() == 1))) {
        if (const ViewColumn* c = findColumn(v, e->parts.back())) {
            e = copyExpr(c->expr.get());
            return;
        }
    }
    for (auto& a : e->args) {
        rewrite(a, v, qualifier, bareToo);
    }
    rewrite(e->caseOperand, v, qualifier, bareToo);
    rewrite(e->caseElse, v, qualifier, bareToo);
    if (e->query) {  // a subquery reaches the view's columns only by their qualifier
        for (auto& item : e->query->items) {
            rewrite(item.expr, v, qualifier, false);
        }
        rewrite(e->query->where, v, qualifier, false);
    }
}

[[noreturn]] void refuseDerived(const std::string& view) {
    raiseError(4406, "Update or insert of view or function '" + view +
                         "' failed because it contains a derived or constant field.");
}

// Whether a view's column is worked out by a subquery or a user function (which may read data).
bool readsData(const Expr* e) {
    if (!e) {
        return false;
    }
    if (e->query || (e->kind == ExprKind::Function && e->parts.size() > 1)) {
        return true;
    }
    for (const auto& a : e->args) {
        if (readsData(a.get())) {
            return true;
        }
    }
    return readsData(e->caseOperand.get()) || readsData(e->caseElse.get());
}

// A view column in OUTPUT, seen in the row image `image` (inserted or deleted): the table's column
// it is, or the view's expression over that image for a column the view works out.
ExprPtr imageColumn(const ViewColumn& c, const ViewShape& v, const std::string& image) {
    if (!c.column.empty()) {
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Column;
        e->parts = {image, c.column};
        return e;
    }
    if (readsData(c.expr.get())) {
        raiseError(4186, "Column '" + image + "." + c.name +
                             "' cannot be referenced in the OUTPUT clause because the column definition contains a "
                             "subquery or references a function that performs user or system data access. A "
                             "function is assumed by default to perform data access if it is not schemabound. "
                             "Consider removing the subquery or function from the column definition or removing "
                             "the column from the OUTPUT clause.");
    }
    return copyExpr(renamed(c.expr.get(), v.qualifier, image).get());
}

// OUTPUT inserted.x / deleted.x of a view column, and inserted.* / deleted.* as the view's columns.
void outputThroughView(const Statement& st, Statement& out, const ViewShape& v) {
    out.outputInto = st.outputInto;
    out.outputIntoColumns = st.outputIntoColumns;
    std::function<void(ExprPtr&)> map = [&](ExprPtr& e) {
        if (!e) {
            return;
        }
        if (e->kind == ExprKind::Column && e->parts.size() == 2 &&
            (sameName(e->parts[0], "inserted") || sameName(e->parts[0], "deleted"))) {
            if (const ViewColumn* c = findColumn(v, e->parts[1])) {
                std::string image = sameName(e->parts[0], "inserted") ? "inserted" : "deleted";
                e = imageColumn(*c, v, image);
            }
            return;
        }
        for (auto& a : e->args) {
            map(a);
        }
        map(e->caseOperand);
        map(e->caseElse);
    };
    for (const SelectItem& item : st.output) {
        if (item.star) {
            if (!item.starQualifier.empty() && !sameName(item.starQualifier, "inserted") &&
                !sameName(item.starQualifier, "deleted")) {
                continue;
            }
            std::string image = item.starQualifier.empty() ? (st.kind == StatementKind::Delete ? "deleted" : "inserted")
                                : sameName(item.starQualifier, "inserted") ? "inserted"
                                                                            : "deleted";
            for (const auto& c : v.columns) {
                SelectItem one;
                one.expr = imageColumn(c, v, image);
                one.alias = c.name;
                out.output.push_back(std::move(one));
            }
            continue;
        }
        SelectItem one = copySelectItem(item);
        if (one.alias.empty() && one.expr && one.expr->kind == ExprKind::Column) {
            one.alias = one.expr->parts.back();
        }
        map(one.expr);
        out.output.push_back(std::move(one));
    }
}


StatementPtr insertThroughView(const Statement& st, const std::string& viewName, const ViewShape& v) {
    auto out = std::make_unique<Statement>();
    out->kind = StatementKind::Insert;
    out->line = st.line;
    out->text = st.text;
    out->target = v.tableParts;
    std::vector<std::string> names = st.columns;
    if (names.empty() && !st.defaultValues) {
        for (const auto& c : v.columns) {
            names.push_back(c.name);
        }
    }
    for (const auto& n : names) {
        const ViewColumn* c = findColumn(v, n);
        if (!c) {
            raiseError(207, "Invalid column name '" + n + "'.");
        }
        if (c->column.empty()) {
            refuseDerived(viewName);
        }
        out->columns.push_back(c->column);
    }
    out->defaultValues = st.defaultValues;
    out->top = copyExpr(st.top.get());
    for (const auto& row : st.rows) {
        std::vector<ExprPtr> copy;
        for (const auto& e : row) {
            copy.push_back(copyExpr(e.get()));
        }
        out->rows.push_back(std::move(copy));
    }
    out->select = copySelect(st.select.get());
    outputThroughView(st, *out, v);
    return out;
}

StatementPtr changeThroughView(const Statement& st, const std::string& viewName, const ViewShape& v,
                               std::vector<TableRefPtr> from) {
    const std::string& qualifier = v.qualifier;
    // Bare names are the view's columns while the view is all the statement reads.
    const bool alone = st.from.empty() || (st.from.size() == 1 && st.from[0]->kind == TableRef::Kind::Named);
    auto out = std::make_unique<Statement>();
    out->kind = st.kind;
    out->line = st.line;
    out->text = st.text;
    out->top = copyExpr(st.top.get());
    // UPDATE name SET ... FROM table AS name WHERE ...: the view's expressions name the table so.
    out->target = {qualifier};
    out->from = std::move(from);
    for (const SetClause& set : st.sets) {
        SetClause copy;
        copy.variable = set.variable;
        copy.op = set.op;
        copy.value = copyExpr(set.value.get());
        rewrite(copy.value, v, qualifier, alone);
        if (!set.column.empty()) {
            const ViewColumn* c = findColumn(v, set.column.back());
            if (!c) {
                raiseError(207, "Invalid column name '" + set.column.back() + "'.");
            }
            if (c->column.empty()) {
                refuseDerived(viewName);
            }
            copy.column = {c->column};
        }
        out->sets.push_back(std::move(copy));
    }
    ExprPtr where = copyExpr(st.where.get());
    rewrite(where, v, qualifier, alone);
    ExprPtr shown = copyExpr(v.where.get());
    if (where && shown) {
        auto both = std::make_unique<Expr>();
        both->kind = ExprKind::And;
        both->args.push_back(std::move(where));
        both->args.push_back(std::move(shown));
        out->where = std::move(both);
    } else {
        out->where = where ? std::move(where) : std::move(shown);
    }
    outputThroughView(st, *out, v);
    return out;
}

// The view's place in FROM is its table's, under the same name.
std::vector<TableRefPtr> viewFrom(std::vector<TableRefPtr> from, TableRef* ref, const ViewShape& v) {
    if (ref) {
        ref->parts = v.tableParts;
        ref->alias = v.qualifier;
        std::function<void(TableRef*)> conditions = [&](TableRef* t) {
            if (t && t->kind == TableRef::Kind::Join) {
                rewrite(t->on, v, v.qualifier, false);
                conditions(t->left.get());
                conditions(t->right.get());
            }
        };
        for (auto& f : from) {
            conditions(f.get());
        }
    } else {
        auto table = std::make_unique<TableRef>();
        table->parts = v.tableParts;
        table->alias = v.qualifier;
        from.push_back(std::move(table));
    }
    return from;
}

}  // namespace

StatementPtr Interpreter::throughView(const Statement& st) {
    if (st.target.empty() || st.insertExec) {
        return nullptr;
    }
    std::vector<TableRefPtr> from;
    for (const auto& f : st.from) {
        from.push_back(copyTableRef(f.get()));
    }
    TableRef* ref = from.empty() ? nullptr : viewRef(from, st.target.back());
    if (!from.empty() && !ref) {
        return nullptr;
    }
    const std::vector<std::string>& viewParts = ref ? ref->parts : st.target;
    const ModuleDef* view = s_.catalog().findModule(s_.resolveRef(viewParts));
    if (!view || view->type != 'V') {
        return nullptr;
    }
    std::shared_ptr<Batch> parsed = s_.parseModule(*view);
    const Statement& def = *parsed->statements.at(0);
    const SelectStmt& q = *def.select;
    bool oneTable = q.unions.empty() && q.groupBy.empty() && !q.having && !q.distinct && !q.top &&
                    q.from.size() == 1 && q.from[0]->kind == TableRef::Kind::Named;
    ViewShape v;
    if (oneTable) {
        ModuleSchemaScope viewSchema(s_, view->schema);
        v.table = s_.catalog().findTable(s_.resolveRef(q.from[0]->parts));
    }
    if (!v.table || v.table->temporary) {
        return nullptr;  // the translator says why it cannot be changed
    }
    v.tableParts = {v.table->schemaName(), v.table->name};
    v.qualifier = st.target.back();
    const std::string inView = q.from[0]->alias.empty() ? q.from[0]->parts.back() : q.from[0]->alias;
    v.where = renamed(q.where.get(), inView, v.qualifier);
    for (const SelectItem& item : q.items) {
        if (item.star) {
            for (const ColumnDef& c : v.table->columns) {
                auto column = std::make_shared<Expr>();
                column->kind = ExprKind::Column;
                column->parts = {v.qualifier, c.name};
                v.columns.push_back({c.name, column, c.name});
            }
            continue;
        }
        std::string name = item.alias;
        if (name.empty() && item.expr->kind == ExprKind::Column) {
            name = item.expr->parts.back();
        }
        bool plain = item.expr->kind == ExprKind::Column &&
                     (item.expr->parts.size() == 1 || sameAlias(item.expr->parts, inView));
        v.columns.push_back({name, renamed(item.expr.get(), inView, v.qualifier), plain ? item.expr->parts.back() : ""});
    }
    for (std::size_t i = 0; i < def.columns.size() && i < v.columns.size(); ++i) {
        v.columns[i].name = def.columns[i];
    }
    StatementPtr out;
    if (st.kind == StatementKind::Insert) {
        out = insertThroughView(st, view->name, v);
    } else {
        out = changeThroughView(st, view->name, v, viewFrom(std::move(from), ref, v));
    }
    if (def.viewCheckOption && st.kind != StatementKind::Delete && q.where) {
        out->checkCondition = copyExpr(renamed(q.where.get(), inView, "inserted").get());
    }
    return out;
}

}  // namespace tsql
