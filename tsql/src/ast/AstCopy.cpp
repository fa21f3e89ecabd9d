// Deep copies of expressions, queries and table sources, for statements the engine builds from
// the parts of another (MERGE runs as the INSERT, UPDATE and DELETE it stands for).
#include "ast/Ast.h"

namespace tsql {

namespace {

std::vector<OrderItem> copyOrder(const std::vector<OrderItem>& items) {
    std::vector<OrderItem> out;
    for (const OrderItem& o : items) {
        out.push_back({copyExpr(o.expr.get()), o.descending});
    }
    return out;
}

std::vector<ExprPtr> copyExprs(const std::vector<ExprPtr>& exprs) {
    std::vector<ExprPtr> out;
    for (const auto& e : exprs) {
        out.push_back(copyExpr(e.get()));
    }
    return out;
}

}  // namespace

ExprPtr copyExpr(const Expr* e) {
    if (!e) {
        return nullptr;
    }
    auto c = std::make_unique<Expr>();
    c->kind = e->kind;
    c->line = e->line;
    c->op = e->op;
    c->parts = e->parts;
    c->literal = e->literal;
    c->args = copyExprs(e->args);
    c->query = copySelect(e->query.get());
    c->castType = e->castType;
    c->negated = e->negated;
    c->star = e->star;
    c->distinct = e->distinct;
    c->withinGroup = e->withinGroup;
    c->caseOperand = copyExpr(e->caseOperand.get());
    c->caseElse = copyExpr(e->caseElse.get());
    if (e->over) {
        c->over = std::make_unique<WindowSpec>();
        c->over->partitionBy = copyExprs(e->over->partitionBy);
        c->over->orderBy = copyOrder(e->over->orderBy);
        c->over->frameUnit = e->over->frameUnit;
        c->over->frameStart = e->over->frameStart;
        c->over->frameEnd = e->over->frameEnd;
    }
    c->parameter = e->parameter;
    return c;
}

SelectItem copySelectItem(const SelectItem& item) {
    SelectItem c;
    c.expr = copyExpr(item.expr.get());
    c.alias = item.alias;
    c.star = item.star;
    c.starQualifier = item.starQualifier;
    c.assignVariable = item.assignVariable;
    c.assignOp = item.assignOp;
    return c;
}

SelectPtr copySelect(const SelectStmt* s) {
    if (!s) {
        return nullptr;
    }
    auto c = std::make_unique<SelectStmt>();
    c->line = s->line;
    c->with = copyCommonTables(s->with);
    c->maxRecursion = s->maxRecursion;
    c->distinct = s->distinct;
    c->top = copyExpr(s->top.get());
    c->topPercent = s->topPercent;
    for (const SelectItem& item : s->items) {
        c->items.push_back(copySelectItem(item));
    }
    c->into = s->into;
    for (const auto& f : s->from) {
        c->from.push_back(copyTableRef(f.get()));
    }
    c->where = copyExpr(s->where.get());
    c->groupBy = copyExprs(s->groupBy);
    c->having = copyExpr(s->having.get());
    for (const auto& u : s->unions) {
        c->unions.push_back({u.all, u.op, copySelect(u.select.get())});
    }
    c->orderBy = copyOrder(s->orderBy);
    c->offset = copyExpr(s->offset.get());
    c->fetch = copyExpr(s->fetch.get());
    return c;
}

TableRefPtr copyTableRef(const TableRef* t) {
    if (!t) {
        return nullptr;
    }
    auto c = std::make_unique<TableRef>();
    c->kind = t->kind;
    c->line = t->line;
    c->parts = t->parts;
    c->alias = t->alias;
    c->columnAliases = t->columnAliases;
    c->query = copySelect(t->query.get());
    c->joinType = t->joinType;
    c->left = copyTableRef(t->left.get());
    c->right = copyTableRef(t->right.get());
    c->on = copyExpr(t->on.get());
    for (const auto& row : t->rows) {
        c->rows.push_back(copyExprs(row));
    }
    c->args = copyExprs(t->args);
    c->jsonColumns = t->jsonColumns;
    return c;
}

std::vector<CommonTable> copyCommonTables(const std::vector<CommonTable>& with) {
    std::vector<CommonTable> copies;
    for (const CommonTable& c : with) {
        CommonTable copy;
        copy.name = c.name;
        copy.columns = c.columns;
        copy.query = copySelect(c.query.get());
        copy.maxRecursion = c.maxRecursion;
        copies.push_back(std::move(copy));
    }
    return copies;
}

}  // namespace tsql
