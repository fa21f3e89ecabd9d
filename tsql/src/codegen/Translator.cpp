#include "codegen/Translator.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <utility>

#include "catalog/SystemViews.h"
#include "exec/Errors.h"
#include "exec/RowSource.h"
#include "parser/Parser.h"
#include "types/Builtins.h"
#include "types/Convert.h"
#include "types/Decimal.h"
#include "types/Operators.h"
#include "types/TypeSystem.h"

namespace tsql {

namespace {

// A subquery that stands for a value gives one column (116).
void requireOneColumn(const TranslatedQuery& q) {
    if (q.columns.size() != 1) {
        raiseError(116,
                   "Only one expression can be specified in the select list when the subquery is not "
                   "introduced with EXISTS.");
    }
}

constexpr int kMaxDepth = 160;

std::string upperAscii(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return r;
}

std::string typeCode(const TypeInfo& t) {
    if (auto packed = packType(t)) {
        return std::to_string(*packed);
    }
    return quoteString(encodeType(t));
}

// The qualifier of `deleted` in the OUTPUT of an UPDATE: its values come from the rows as they were
// before the statement (tsql_output_old).
const std::string kOldRowAlias = std::string("\x01old");
// The qualifier of another table of an UPDATE's or DELETE's FROM in its OUTPUT: the prefix, then the
// table's own qualifier; its values are read with the rows before the statement, too.
const std::string kFromRowAlias = std::string("\x01from:");

std::string qualified(const Source& s, const std::string& column) {
    return s.sqlAlias.empty() ? quoteIdentifier(column)
                              : quoteIdentifier(s.sqlAlias) + "." + quoteIdentifier(column);
}

// A source's column as SQL: by its name in SQLite where that differs.
std::string columnSql(const Source& s, const SourceColumn& c) {
    return qualified(s, c.sqlName.empty() ? c.name : c.sqlName);
}

std::string joinNames(const std::vector<std::string>& parts) {
    std::string r;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        r += (i ? "." : "") + parts[i];
    }
    return r;
}

bool isIntegerFamily(TypeId id) {
    return isIntegerType(id);
}
bool isApproxOrExact(TypeId id) {
    return isNumericType(id) && !isIntegerType(id);
}

[[noreturn]] void invalidObject(const std::vector<std::string>& parts) {
    raiseError(208, "Invalid object name '" + joinNames(parts) + "'.");
}

// Whether values of the type may be stored as ordered decimal keys (more than 15 digits, see
// storedAsDouble): SQLite orders those among its numbers only through tsql_decimal_key.
bool mayHoldDecimalKeys(const TypeInfo& t) {
    return (t.id == TypeId::Numeric && (t.precision == 0 || t.precision > 15)) || t.id == TypeId::Money;
}

// Whether values of `from` are already valid storage of `to` for an implicit conversion.
bool storageCompatible(const TypeInfo& from, const TypeInfo& to) {
    if (from.id == TypeId::Null || from.id == to.id) {
        return true;
    }
    if (isIntegerFamily(from.id) && isIntegerFamily(to.id)) {
        return true;
    }
    if (mayHoldDecimalKeys(from) && !isExactNumericType(to.id)) {
        return false;  // a decimal key is no float
    }
    if (isNumericType(from.id) && isApproxOrExact(to.id)) {
        return true;  // SQLite compares and adds integers and reals alike
    }
    if (isStringType(from.id) && isStringType(to.id)) {
        return true;
    }
    if ((from.id == TypeId::DateTime && to.id == TypeId::SmallDateTime) ||
        (from.id == TypeId::SmallDateTime && to.id == TypeId::DateTime)) {
        return true;
    }
    return isBinaryType(from.id) && isBinaryType(to.id);
}

}  // namespace

std::string Translator::param(ParamRef p) {
    return paramAt(detached_.size(), std::move(p));
}

// A parameter of the statement at `level` (0: the statement itself, n: the n-th detached
// subquery inside it); a detached one gets the value from the statement around it.
std::string Translator::paramAt(std::size_t level, ParamRef p) {
    if (level > 0) {
        return argumentAt(level, paramAt(level - 1, std::move(p)));
    }
    for (std::size_t i = 0; i < params_.size(); ++i) {
        if (params_[i] == p) {
            return "?" + std::to_string(i + 1);
        }
    }
    params_.push_back(std::move(p));
    return "?" + std::to_string(params_.size());
}

std::string Translator::argumentAt(std::size_t level, std::string outerSql) {
    std::vector<std::string>& args = detached_[level - 1].args;
    auto it = std::find(args.begin(), args.end(), outerSql);
    if (it == args.end()) {
        args.push_back(std::move(outerSql));
        it = args.end() - 1;
    }
    return "?" + std::to_string(it - args.begin() + 1);
}

// A column of scope `s` (its SQL `sql` there) as the SQL where it is used: the outermost
// detached subquery that `s` is outside of takes it as an argument, and every one inside that
// from the one around it.
std::string Translator::detachedReference(const Scope* s, std::string sql) {
    for (std::size_t k = 0; k < detached_.size(); ++k) {
        for (const Scope* o = detached_[k].boundary; o; o = o->outer) {
            if (o == s) {
                for (std::size_t level = k + 1; level <= detached_.size(); ++level) {
                    sql = argumentAt(level, std::move(sql));
                }
                return sql;
            }
        }
    }
    return sql;
}

std::string collateClause(CollationId id) {
    return " COLLATE " + std::string(collation(id).sqliteName);
}

CollationOf TranslatedQuery::referenceCollation(std::size_t i) const {
    CollationOf c = collationAt(i);
    if (c.label == CollationLabel::Explicit) {
        c.label = CollationLabel::Implicit;
    }
    return c;
}

std::string Translator::textCollate(const Sql& s) {
    return textCollate(s, s.collation.id);
}

std::string keyCollateClause(const TypeInfo& type, CollationId id) {
    if (isStringType(type.id)) {
        return collateClause(id);
    }
    return type.id == TypeId::DateTimeOffset ? " COLLATE TSQL_INSTANT" : "";
}

std::string Translator::textCollate(const Sql& s, CollationId id) {
    std::string clause = keyCollateClause(s.type, id);
    return clause.empty() ? s.text : "(" + s.text + ")" + clause;
}

namespace {

// The name SQL Server gives a comparison in its collation conflict error.
std::string_view comparisonName(const std::string& op) {
    if (op == "=") {
        return "equal to";
    }
    if (op == "<>" || op == "!=") {
        return "not equal to";
    }
    if (op == "<") {
        return "less than";
    }
    if (op == ">") {
        return "greater than";
    }
    if (op == "<=") {
        return "less than or equal to";
    }
    if (op == ">=") {
        return "greater than or equal to";
    }
    if (op == "!<") {
        return "not less than";
    }
    return op == "!>" ? "not greater than" : "equal to";
}

bool anyString(const Sql& a, const Sql& b) {
    return isStringType(a.type.id) || isStringType(b.type.id);
}

}  // namespace

// The value as SQLite must order it: text under the engine's collation, a decimal that may be a
// key as its key.
std::string Translator::orderedTerm(const Sql& s) {
    if (!mayHoldDecimalKeys(s.type)) {
        return textCollate(s);
    }
    if (s.isLiteral && s.literal.isDecimal()) {
        std::string key = decimalKey(s.literal.asDecimal());
        return literal(Value::binary(Blob(key.begin(), key.end()))).text;
    }
    return "tsql_decimal_key(" + s.text + ")";
}

// ---------------------------------------------------------------- literals and names

// An exact number in SQL text, in the form the engine stores it.
std::string Translator::decimalSql(const Decimal& d) {
    if (!storedAsDouble(d)) {
        static const char* hex = "0123456789ABCDEF";
        std::string t = "X'";
        for (unsigned char b : decimalKey(d)) {
            t += hex[b >> 4];
            t += hex[b & 15];
        }
        return t + "'";
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.17g", decimalToDouble(d));
    std::string t = buf;
    if (t.find_first_of(".eE") == std::string::npos) {
        t += ".0";
    }
    return t[0] == '-' ? "(" + t + ")" : t;
}

Sql Translator::literal(const Value& v) {
    Sql s;
    s.isLiteral = true;
    s.literal = v;
    s.type = v.type();
    if (v.isNull()) {
        s.text = "NULL";
    } else if (v.isInteger()) {
        s.text = std::to_string(v.asInteger());
    } else if (v.isDecimal()) {
        s.text = decimalSql(v.asDecimal());
    } else if (v.isDouble()) {
        double d = v.asDouble();
        if (!std::isfinite(d)) {
            raiseError(8115, "Arithmetic overflow error converting expression to data type float.");
        }
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.17g", d);
        std::string t = buf;
        if (t.find_first_of(".eE") == std::string::npos) {
            t += ".0";
        }
        s.text = t[0] == '-' ? "(" + t + ")" : t;
    } else if (v.isText() && v.asText().find('\0') != std::string::npos) {
        // A NUL would end the SQL text: spell the bytes out.
        static const char* hex = "0123456789ABCDEF";
        std::string t = "CAST(X'";
        for (unsigned char b : v.asText()) {
            t += hex[b >> 4];
            t += hex[b & 15];
        }
        s.text = t + "' AS TEXT)";
    } else if (v.isText()) {
        s.text = quoteString(v.asText());
    } else {
        static const char* hex = "0123456789ABCDEF";
        std::string t = "X'";
        for (std::uint8_t b : v.asBlob()) {
            t += hex[b >> 4];
            t += hex[b & 15];
        }
        s.text = t + "'";
    }
    return s;
}

// An argument of an inline function call where its query names the parameter: its SQL as
// translated at the call, passed on into the detached statements between the two.
Sql Translator::boundArgument(const std::string& name) {
    const BoundArgument& a = boundArguments_.at(std::stoul(name.substr(1)));
    Sql r = a.sql;
    for (std::size_t level = a.level + 1; level <= detached_.size(); ++level) {
        r.text = argumentAt(level, std::move(r.text));
    }
    // It may name columns of the queries around the call: every subquery is taken as correlated.
    for (OuterWatch& w : outerWatches_) {
        w.referenced = true;
    }
    return r;
}

Sql Translator::variable(const std::string& name) {
    if (!name.empty() && name[0] == '\x01') {
        return boundArgument(name);
    }
    const Variable* v = session_.findVariable(name);
    if (!v) {
        raiseError(137, "Must declare the scalar variable \"@" + name + "\".", 15);
    }
    Sql s;
    s.type = v->type;
    if (liveVariables_.count(nameKey(name))) {
        // Assigned row by row in this SELECT: read its current value, not the one bound at the start.
        s.text = "tsql_getvar(" + quoteString(name) + ")";
        return s;
    }
    s.text = param({ParamRef::Kind::Variable, name});
    return s;
}

namespace {

bool mentionsVariable(const Expr& e, const std::set<std::string>& names) {
    return anyExprNode(e, [&](const Expr& x) { return x.kind == ExprKind::Variable && names.count(nameKey(x.op)); });
}

}  // namespace

Sql Translator::sessionParam(const std::string& name, TypeInfo type) {
    Sql s;
    s.type = type;
    s.text = param({ParamRef::Kind::Session, name});
    return s;
}

Sql Translator::globalVariable(const std::string& name) {
    static const std::map<std::string, TypeInfo> known = {{"ROWCOUNT", {TypeId::Int}},
                                                          {"IDENTITY", {TypeId::Numeric, 0, 38, 0}},
                                                          {"TRANCOUNT", {TypeId::Int}},
                                                          {"FETCH_STATUS", {TypeId::Int}},
                                                          {"ERROR", {TypeId::Int}},
                                                          {"SPID", {TypeId::SmallInt}},
                                                          {"VERSION", {TypeId::NVarChar, 300}},
                                                          {"SERVERNAME", {TypeId::NVarChar, 128}},
                                                          {"NESTLEVEL", {TypeId::Int}},
                                                          {"LANGUAGE", {TypeId::NVarChar, 128}},
                                                          {"DATEFIRST", {TypeId::TinyInt}},
                                                          {"MAX_PRECISION", {TypeId::TinyInt}},
                                                          {"PROCID", {TypeId::Int}},
                                                          {"TEXTSIZE", {TypeId::Int}},
                                                          {"LOCK_TIMEOUT", {TypeId::Int}},
                                                          {"OPTIONS", {TypeId::Int}},
                                                          {"SERVICENAME", {TypeId::NVarChar, 128}},
                                                          {"CURSOR_ROWS", {TypeId::Int}}};
    auto it = known.find(name);
    if (it == known.end()) {
        raiseError(137, "Must declare the scalar variable \"@@" + name + "\".", 15);
    }
    return sessionParam("@@" + name, it->second);
}

Sql Translator::column(const Expr& e, const Scope& scope) {
    const std::string& name = e.parts.back();
    std::string qualifier = e.parts.size() >= 2 ? e.parts[e.parts.size() - 2] : "";
    if (name == kRowidColumn) {  // a statement the engine built: the rowid of a table in scope
        for (const Source& src : scope.sources) {
            if (sameName(src.alias, qualifier)) {
                return Sql{qualified(src, "rowid"), {TypeId::BigInt}};
            }
        }
    }
    for (const Scope* s = &scope; s; s = s->outer) {
        const Source* found = nullptr;
        const SourceColumn* foundColumn = nullptr;
        for (const Source& src : s->sources) {
            if (!qualifier.empty() && !sameName(src.alias, qualifier) &&
                !(src.alias == src.tableName && sameName(src.tableName, qualifier))) {
                continue;
            }
            for (const SourceColumn& c : src.columns) {
                if (sameName(c.name, name)) {
                    if (found && qualifier.empty()) {
                        raiseError(209, "Ambiguous column name '" + name + "'.");
                    }
                    if (!found) {
                        found = &src;
                        foundColumn = &c;
                    }
                    break;
                }
            }
        }
        if (found) {
            noteOuterReference(s);
            Sql r;
            r.type = foundColumn->type;
            r.collation = foundColumn->collation;
            if (found->sqlAlias == kOldRowAlias) {
                r.text = "tsql_output_old(rowid, " + std::to_string(foundColumn - found->columns.data()) + ")";
            } else if (found->sqlAlias.rfind(kFromRowAlias, 0) == 0) {
                Source real = *found;
                real.sqlAlias = found->sqlAlias.substr(kFromRowAlias.size());
                std::string text = qualified(real, foundColumn->sqlName.empty() ? foundColumn->name : foundColumn->sqlName);
                auto at = std::find(outputFromColumns_.begin(), outputFromColumns_.end(), text);
                if (at == outputFromColumns_.end()) {
                    at = outputFromColumns_.insert(at, text);
                }
                r.text = "tsql_output_old(rowid, " +
                         std::to_string(outputFromBase_ + static_cast<std::size_t>(at - outputFromColumns_.begin())) + ")";
            } else {
                r.text = columnSql(*found, *foundColumn);
            }
            r.text = detachedReference(s, std::move(r.text));
            return r;
        }
    }
    // A bare name that is no column: a string in double quotes would be QUOTED_IDENTIFIER OFF.
    if (qualifier.empty()) {
        raiseError(207, "Invalid column name '" + name + "'.");
    }
    raiseError(4104, "The multi-part identifier \"" + joinNames(e.parts) + "\" could not be bound.");
}

// ---------------------------------------------------------------- conversions

Sql Translator::convert(Sql e, const TypeInfo& target, bool explicitCast, int style, bool tryCast) {
    if (!explicitCast && storageCompatible(e.type, target)) {
        if (e.type.id != TypeId::Null) {
            e.type = isStringType(e.type.id) && isStringType(target.id) ? e.type : target;
        }
        return e;
    }
    if (explicitCast && e.type == target && !isStringType(target.id)) {
        return e;
    }
    if (e.isLiteral) {
        try {
            Value v =
                explicitCast ? convertValue(e.literal, target, style) : implicitConvert(e.literal, target);
            v.setType(target);
            return literal(v);
        } catch (const SqlError&) {
            if (tryCast) {
                return literal(Value::null(target));
            }
            // Raised when the statement runs, not when it is compiled.
        }
    }
    Sql r;
    r.type = target;
    r.isAggregate = e.isAggregate;
    if (explicitCast) {
        r.text = std::string(tryCast ? "tsql_try_cast(" : "tsql_cast(") + e.text + ", " + typeCode(e.type) +
                 ", " + typeCode(target) + ", " + std::to_string(style) + ")";
    } else {
        r.text = "tsql_implicit(" + e.text + ", " + typeCode(e.type) + ", " + typeCode(target) + ")";
    }
    return r;
}

Sql Translator::assignToColumn(Sql e, const ColumnDef& col, const std::string& table) {
    const TypeInfo& from = e.type;
    const TypeInfo& to = col.type;
    bool plain = from.id == TypeId::Null;
    if (!plain && isIntegerFamily(from.id) && isIntegerFamily(to.id) && to.id != TypeId::Bit &&
        typePrecedence(from.id) <= typePrecedence(to.id) && from.id != TypeId::Bit) {
        plain = true;
    }
    if (!plain && from.id == to.id) {
        if (isStringType(to.id) || isBinaryType(to.id)) {
            plain = to.length == TypeInfo::kMax ||
                    (from.length != TypeInfo::kMax && from.length > 0 && from.length <= to.length);
        } else if (to.id == TypeId::Numeric) {
            plain = from.scale == to.scale && from.precision <= to.precision;
        } else {
            plain = !hasFractionDigits(to.id);  // rounded to the column's fraction digits
        }
    }
    if (!plain && isStringType(from.id) && isStringType(to.id) && to.length == TypeInfo::kMax) {
        plain = true;
    }
    if (plain) {
        return e;
    }
    if (e.isLiteral) {
        try {
            Value v = tsql::assignToColumn(e.literal, to, table, col.name);
            v.setType(to);
            return literal(v);
        } catch (const SqlError&) {
            // Raised when the statement runs.
        }
    }
    Sql r;
    r.type = to;
    r.text = "tsql_assign(" + e.text + ", " + typeCode(from) + ", " + typeCode(to) + ", " +
             quoteString(table) + ", " + quoteString(col.name) + ")";
    return r;
}

std::pair<Sql, Sql> Translator::comparable(Sql a, Sql b) {
    if (a.type.id == TypeId::Null || b.type.id == TypeId::Null) {
        return {a, b};
    }
    TypeInfo ct = comparisonType(a.type, b.type);
    return {convert(std::move(a), ct, false), convert(std::move(b), ct, false)};
}

// ---------------------------------------------------------------- expressions

Sql Translator::expr(const Expr& e, const Scope& scope) {
    if (++depth_ > kMaxDepth * 4) {
        --depth_;
        raiseNestedTooDeeply();
    }
    struct Leave {
        int& d;
        ~Leave() { --d; }
    } leave{depth_};
    switch (e.kind) {
        case ExprKind::Literal:
            if (e.parameter) {
                Sql p;
                p.type = e.literal.type();
                p.text = param({ParamRef::Kind::Literal, "", &e});
                return p;
            }
            return literal(e.literal);
        case ExprKind::Variable:
            return variable(e.op);
        case ExprKind::GlobalVariable:
            return globalVariable(e.op);
        case ExprKind::Column:
            return column(e, scope);
        case ExprKind::Unary:
            return unary(e, scope);
        case ExprKind::Binary:
            return binary(e, scope);
        case ExprKind::Compare:
            return compare(e, scope);
        case ExprKind::And:
        case ExprKind::Or: {
            Sql a = expr(*e.args[0], scope);
            Sql b = expr(*e.args[1], scope);
            Sql r;
            r.type = {TypeId::Bit};
            r.text = "(" + a.text + (e.kind == ExprKind::And ? " AND " : " OR ") + b.text + ")";
            r.isAggregate = a.isAggregate || b.isAggregate;
            return r;
        }
        case ExprKind::Not: {
            Sql a = expr(*e.args[0], scope);
            a.text = "(NOT " + a.text + ")";
            a.type = {TypeId::Bit};
            return a;
        }
        case ExprKind::IsNull: {
            Sql a = expr(*e.args[0], scope);
            a.text = "(" + a.text + (e.negated ? " IS NOT NULL)" : " IS NULL)");
            a.type = {TypeId::Bit};
            a.isLiteral = false;
            return a;
        }
        case ExprKind::Like:
            return like(e, scope);
        case ExprKind::InList:
            return inList(e, scope);
        case ExprKind::InQuery:
            return inQuery(e, scope);
        case ExprKind::Between:
            return between(e, scope);
        case ExprKind::Exists:
            return subquery(e, scope, true);
        case ExprKind::Subquery:
            return subquery(e, scope, false);
        case ExprKind::Function:
            return function(e, scope);
        case ExprKind::Cast:
            return castExpr(e, scope);
        case ExprKind::Case:
            return caseExpr(e, scope);
        case ExprKind::Collate:
            return collate(e, scope);
        case ExprKind::Default:
            raiseError(102, "Incorrect syntax near the keyword 'DEFAULT'.", 15);
    }
    raiseError(102, "Incorrect syntax.", 15);
}

// expr COLLATE name: the expression with an explicit collation.
Sql Translator::collate(const Expr& e, const Scope& scope) {
    Sql a = expr(*e.args[0], scope);
    CollationId id = collationNamed(e.op);
    if (!isStringType(a.type.id)) {
        raiseError(447, "Expression type " + typeName(a.type.id) + " is invalid for COLLATE clause.");
    }
    a.collation = {id, CollationLabel::Explicit};
    a.isLiteral = false;  // keeps its label through folding
    return a;
}

Sql Translator::unary(const Expr& e, const Scope& scope) {
    Sql a = expr(*e.args[0], scope);
    if (e.op == "+") {
        return a;
    }
    if (isStringType(a.type.id)) {
        a = convert(a, {TypeId::Float}, false);
    }
    Sql r;
    r.type = a.type.id == TypeId::Bit || a.type.id == TypeId::TinyInt ? TypeInfo{TypeId::Int} : a.type;
    r.isAggregate = a.isAggregate;
    r.text = "(" + e.op + a.text + ")";
    if (e.op == "-" && mayHoldDecimalKeys(a.type)) {
        if (a.isLiteral && !a.literal.isNull()) {
            Sql folded = literal(negateValue(a.literal));
            folded.type = r.type;
            return folded;
        }
        r.text = "tsql_negate(" + a.text + ", " + typeCode(a.type) + ")";
    }
    return r;
}

Sql Translator::binary(const Expr& e, const Scope& scope) {
    return binaryOp(e.op, expr(*e.args[0], scope), expr(*e.args[1], scope));
}

Sql Translator::binaryOp(const std::string& opText, Sql a, Sql b) {
    char op = opText[0];
    bool aggregate = a.isAggregate || b.isAggregate;
    Sql r;
    r.isAggregate = aggregate;
    bool aText = isStringType(a.type.id) || a.type.id == TypeId::Null;
    bool bText = isStringType(b.type.id) || b.type.id == TypeId::Null;
    if (op == '+' && aText && bText && (a.type.id != TypeId::Null || b.type.id != TypeId::Null)) {
        TypeInfo ta = a.type.id == TypeId::Null ? b.type : a.type;
        TypeInfo tb = b.type.id == TypeId::Null ? a.type : b.type;
        r.type = concatResultType(ta, tb);
        r.text = "(" + a.text + " || " + b.text + ")";
        r.collation = combineCollations(a.collation, b.collation, "add");
        // Without a (MAX) operand the result is cut at 8000 bytes (4000 Unicode characters).
        bool anyMax = ta.length == TypeInfo::kMax || tb.length == TypeInfo::kMax || isLobType(ta.id) ||
                      isLobType(tb.id);
        if (!anyMax && r.type.length == TypeInfo::kMax) {
            int cap = isUnicodeType(r.type.id) ? 4000 : 8000;
            r.type.length = cap;
            r.text = "substr(" + r.text + ", 1, " + std::to_string(cap) + ")";
        }
        return r;
    }
    if (op == '&' || op == '|' || op == '^') {
        // One operand may be binary: it counts as the integer the other operand's type holds.
        if (isBinaryType(a.type.id) != isBinaryType(b.type.id)) {
            Sql& bin = isBinaryType(a.type.id) ? a : b;
            const Sql& other = isBinaryType(a.type.id) ? b : a;
            bin = convert(bin, isIntegerType(other.type.id) ? other.type : TypeInfo{TypeId::Int}, false);
        }
        r.type = arithmeticResultType('+', a.type.id == TypeId::Null ? TypeInfo{TypeId::Int} : a.type,
                                      b.type.id == TypeId::Null ? TypeInfo{TypeId::Int} : b.type);
        if (op == '^') {
            r.text = "((" + a.text + " | " + b.text + ") - (" + a.text + " & " + b.text + "))";
        } else {
            r.text = "(" + a.text + " " + opText + " " + b.text + ")";
        }
        return r;
    }
    TypeInfo ta =
        a.type.id == TypeId::Null ? (b.type.id == TypeId::Null ? TypeInfo{TypeId::Int} : b.type) : a.type;
    TypeInfo tb = b.type.id == TypeId::Null ? ta : b.type;
    r.type = arithmeticResultType(op, ta, tb);
    if (a.isLiteral && b.isLiteral && !a.literal.isNull() && !b.literal.isNull()) {
        try {
            Value v = applyArithmetic(op, a.literal, b.literal);
            Sql folded = literal(v);
            folded.type = r.type;
            return folded;
        } catch (const SqlError&) {
            // Raised when the statement runs.
        }
    }
    bool dates = isDateTimeType(ta.id) || isDateTimeType(tb.id) || isDateTimeType(r.type.id);
    // Integer results go through the types layer for SQL Server's overflow errors (8115), exact
    // numbers for their exact decimal arithmetic.
    if (dates || op == '/' || op == '%' || isStringType(r.type.id) || isExactNumericType(r.type.id)) {
        r.text = "tsql_arith('" + std::string(1, op) + "', " + typeCode(ta) + ", " + typeCode(tb) + ", " +
                 a.text + ", " + b.text + ")";
        return r;
    }
    if (!isNumericType(ta.id) || !isNumericType(tb.id) || mayHoldDecimalKeys(ta) || mayHoldDecimalKeys(tb)) {
        a = convert(a, r.type, false);
        b = convert(b, r.type, false);
    }
    r.text = "(" + a.text + " " + opText + " " + b.text + ")";
    return r;
}

namespace {

// The comparison with its sides swapped: a < b is b > a.
std::string flipped(const std::string& op) {
    return op == "<" ? ">" : op == ">" ? "<" : op == "<=" ? ">=" : op == ">=" ? "<=" : op;
}

}  // namespace

// What an index on `column` can seek for `column op bound` before the exact comparison of keys:
// a double or integer beyond the bound's nearest double cannot pass, and a stored key (a BLOB,
// after all numbers in SQLite's order) is left to the exact comparison.
std::string Translator::decimalRange(const Sql& column, const Sql& bound, const std::string& op) {
    std::string nearest = "tsql_decimal_double(" + bound.text + ")";
    if (bound.isLiteral && !bound.literal.isNull()) {
        nearest = literal(Value::floating(bound.literal.asNumber())).text;
    }
    if (op == ">" || op == ">=") {
        return "(" + column.text + " >= " + nearest + ")";
    }
    return "(" + column.text + " <= " + nearest + " OR " + column.text + " >= X'')";
}

Sql Translator::compare(const Expr& e, const Scope& scope) {
    Sql a = expr(*e.args[0], scope);
    Sql b = expr(*e.args[1], scope);
    bool aggregate = a.isAggregate || b.isAggregate;
    auto [x, y] = comparable(a, b);
    Sql r;
    r.type = {TypeId::Bit};
    r.isAggregate = aggregate;
    // Equal decimals are stored alike, so = and <> need no key unless an integer of more than 15
    // digits meets a decimal key.
    bool ordering = e.op != "=" && e.op != "<>";
    bool mixed = isIntegerType(a.type.id) || isIntegerType(b.type.id);
    if ((mayHoldDecimalKeys(x.type) || mayHoldDecimalKeys(y.type)) && (ordering || mixed)) {
        x.type = y.type = TypeInfo{TypeId::Numeric, 0, 38, 0};
        r.text = "(" + orderedTerm(x) + " " + e.op + " " + orderedTerm(y) + ")";
        bool columnLeft = e.args[0]->kind == ExprKind::Column;
        bool columnRight = e.args[1]->kind == ExprKind::Column;
        const Expr& other = *e.args[columnLeft ? 1 : 0];
        if (ordering && columnLeft != columnRight &&
            (other.kind == ExprKind::Literal || other.kind == ExprKind::Variable)) {
            r.text = "(" + decimalRange(columnLeft ? x : y, columnLeft ? y : x, columnLeft ? e.op : flipped(e.op)) +
                     " AND " + r.text + ")";
        }
        return r;
    }
    std::string left = x.text;
    if (anyString(x, y)) {
        CollationId id = isStringType(x.type.id) && isStringType(y.type.id)
                             ? comparisonCollation(x.collation, y.collation, comparisonName(e.op))
                             : (isStringType(x.type.id) ? x : y).collation.id;
        left = "(" + x.text + ")" + collateClause(id);
    } else if (x.type.id == TypeId::DateTimeOffset) {
        left = textCollate(x);
    }
    r.text = "(" + left + " " + e.op + " " + y.text + ")";
    return r;
}

Sql Translator::like(const Expr& e, const Scope& scope) {
    TypeInfo text{TypeId::NVarChar, 4000};
    Sql a = expr(*e.args[0], scope);
    Sql p = expr(*e.args[1], scope);
    if (!isStringType(a.type.id)) {
        a = convert(a, text, false);
    }
    if (!isStringType(p.type.id)) {
        p = convert(p, text, false);
    }
    Sql r;
    r.type = {TypeId::Bit};
    r.isAggregate = a.isAggregate;
    CollationId id = comparisonCollation(a.collation, p.collation, "like");
    r.text = "tsql_like(" + a.text + ", " + p.text;
    if (e.args.size() > 2) {
        r.text += ", " + expr(*e.args[2], scope).text;
    } else if (id != kDefaultCollation) {
        r.text += ", NULL";
    }
    if (id != kDefaultCollation) {
        r.text += ", " + std::to_string(id);
    }
    r.text += ")";
    if (e.negated) {
        r.text = "(NOT " + r.text + ")";
    }
    return r;
}

Sql Translator::inList(const Expr& e, const Scope& scope) {
    Sql a = expr(*e.args[0], scope);
    std::vector<Sql> items;
    TypeInfo ct = a.type;
    for (std::size_t i = 1; i < e.args.size(); ++i) {
        items.push_back(expr(*e.args[i], scope));
        if (ct.id == TypeId::Null) {
            ct = items.back().type;
        } else if (items.back().type.id != TypeId::Null) {
            ct = comparisonType(ct, items.back().type);
        }
    }
    a = convert(a, ct, false);
    CollationOf tested = a.collation;
    std::string list;
    for (std::size_t i = 0; i < items.size(); ++i) {
        Sql item = convert(items[i], ct, false);
        if (isStringType(ct.id) && isStringType(items[i].type.id)) {
            comparisonCollation(tested, items[i].collation, "equal to");
            tested = combineCollations(tested, items[i].collation, "equal to");
        }
        list += (i ? ", " : "") + item.text;
    }
    Sql r;
    r.type = {TypeId::Bit};
    r.isAggregate = a.isAggregate;
    r.text = "(" + textCollate(a, tested.id) + (e.negated ? " NOT IN (" : " IN (") + list + "))";
    return r;
}

namespace {

// The call that runs a detached subquery's statement with its arguments.
std::string detachedCall(const std::string& sql, const std::vector<std::string>& args) {
    std::string call = "tsql_subquery(" + quoteString(sql);
    for (const std::string& a : args) {
        call += ", " + a;
    }
    return call + ")";
}

}  // namespace

Translator::Nesting::Nesting(Translator& t) : t_(t) {
    constexpr int kMaxNesting = 32;  // SQL Server's limit
    if (t_.nestingDepth_ >= kMaxNesting) {
        raiseNestedTooDeeply();
    }
    ++t_.nestingDepth_;
    ++t_.inlineDepth_;
}

Translator::Nesting::~Nesting() {
    --t_.nestingDepth_;
    --t_.inlineDepth_;
}

bool Translator::Nesting::detach() const {
    constexpr int kDetachDepth = 3;  // what SQLite's parser takes safely of the deepest forms
    return t_.inlineDepth_ > kDetachDepth && t_.ctes_.empty();
}

Sql Translator::inQuery(const Expr& e, const Scope& scope) {
    Sql a = expr(*e.args[0], scope);
    Nesting nest(*this);
    bool detach = nest.detach();
    int inlineAbove = inlineDepth_;
    TranslatedQuery q;
    std::vector<std::string> args;
    if (detach) {
        inlineDepth_ = 1;
        detached_.push_back({&scope, {}});
        try {
            q = select(*e.query, &scope);
        } catch (...) {
            detached_.pop_back();
            inlineDepth_ = inlineAbove;
            throw;
        }
        args = std::move(detached_.back().args);
        detached_.pop_back();
        inlineDepth_ = inlineAbove;
    } else {
        q = select(*e.query, &scope);
    }
    requireOneColumn(q);
    TypeInfo colType = q.columns[0].type;
    if (isStringType(a.type.id) && isStringType(colType.id)) {
        a.collation.id = comparisonCollation(a.collation, q.referenceCollation(0), "equal to");
    }
    if (a.type.id != TypeId::Null && colType.id != TypeId::Null) {
        TypeInfo ct = comparisonType(a.type, colType);
        a = convert(a, ct, false);
        if (!storageCompatible(colType, ct)) {
            q.sql = "SELECT tsql_implicit(\"__c0\", " + typeCode(colType) + ", " + typeCode(ct) + ") FROM (" +
                    q.sql + ") AS \"__in\"";
            q.sql.replace(q.sql.find("\"__c0\""), 6,
                          quoteIdentifier(q.columns[0].name.empty() ? "__c0" : q.columns[0].name));
        }
    }
    Sql r;
    r.type = {TypeId::Bit};
    if (detach) {
        // The tested value goes in as the last argument.
        args.push_back(a.text);
        Sql tested = a;
        tested.text = "?" + std::to_string(args.size());
        std::string sql =
            "SELECT (" + textCollate(tested) + (e.negated ? " NOT IN (" : " IN (") + q.sql + "))";
        r.text = detachedCall(sql, args);
        return r;
    }
    r.text = "(" + textCollate(a) + (e.negated ? " NOT IN (" : " IN (") + q.sql + "))";
    return r;
}

Sql Translator::between(const Expr& e, const Scope& scope) {
    Sql a = expr(*e.args[0], scope);
    Sql lo = expr(*e.args[1], scope);
    Sql hi = expr(*e.args[2], scope);
    auto [a1, lo1] = comparable(a, lo);
    auto [a2, hi1] = comparable(a1, hi);
    auto [lo2, hi2] = comparable(lo1, hi1);
    CollationId id = a2.collation.id;
    if (isStringType(a2.type.id)) {
        CollationOf c = a2.collation;
        for (const Sql* bound : {&lo2, &hi2}) {
            if (isStringType(bound->type.id)) {
                id = comparisonCollation(c, bound->collation, "greater than or equal to");
                c = combineCollations(c, bound->collation, "greater than or equal to");
            }
        }
    }
    Sql r;
    r.type = {TypeId::Bit};
    if (mayHoldDecimalKeys(a2.type) || mayHoldDecimalKeys(lo2.type) || mayHoldDecimalKeys(hi2.type)) {
        a2.type = lo2.type = hi2.type = TypeInfo{TypeId::Numeric, 0, 38, 0};
        r.text = "(" + orderedTerm(a2) + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + orderedTerm(lo2) +
                 " AND " + orderedTerm(hi2) + ")";
        return r;
    }
    r.text = "(" + textCollate(a2, id) + (e.negated ? " NOT BETWEEN " : " BETWEEN ") + lo2.text + " AND " +
             hi2.text + ")";
    return r;
}

// A column found in scope `s`: every subquery being translated whose outer query that is, or
// an outer query of that, refers to its outer query.
void Translator::noteOuterReference(const Scope* s) {
    for (OuterWatch& w : outerWatches_) {
        for (const Scope* o = w.boundary; o && !w.referenced; o = o->outer) {
            w.referenced = o == s;
        }
    }
}

Sql Translator::subquery(const Expr& e, const Scope& scope, bool exists) {
    Nesting nest(*this);
    if (nest.detach()) {
        return detachedSubquery(e, scope, exists);
    }
    constexpr int kInlineHeight = 4;
    int heightAbove = subqueryHeight_;
    subqueryHeight_ = 0;
    outerWatches_.push_back({&scope});
    TranslatedQuery q;
    try {
        q = select(*e.query, &scope);
    } catch (...) {
        outerWatches_.pop_back();
        subqueryHeight_ = heightAbove;
        throw;
    }
    bool correlated = outerWatches_.back().referenced;
    outerWatches_.pop_back();
    int height = subqueryHeight_ + 1;
    subqueryHeight_ = heightAbove;
    Sql r;
    if (exists) {
        r.type = {TypeId::Bit};
        r.text = "EXISTS (" + q.sql + ")";
        subqueryHeight_ = std::max(subqueryHeight_, height);
        return r;
    }
    requireOneColumn(q);
    r.type = q.columns[0].type;
    r.collation = q.referenceCollation(0);
    if (q.singleRow) {
        r.text = "(" + q.sql + ")";
    } else {
        r.text = oneRow(q);
    }
    // (Common tables of the statement are not there for a statement of its own.)
    if (height >= kInlineHeight && !correlated && liveVariables_.empty() && ctes_.empty() && detached_.empty()) {
        r.text = param({ParamRef::Kind::Subquery, "SELECT " + r.text, nullptr, r.type});
        height = 0;
    }
    subqueryHeight_ = std::max(subqueryHeight_, height);
    return r;
}

// A subquery as a call of tsql_subquery: its SQL a statement of its own, the columns of the outer
// queries and the parameters it uses its arguments. (Common tables of the statement are not
// there for a statement of its own: with them it stays inline.)
Translator::DetachedLevel::DetachedLevel(Translator& t, const Scope* boundary)
    : t_(t), inlineAbove_(t.inlineDepth_), heightAbove_(t.subqueryHeight_) {
    t_.inlineDepth_ = 1;
    t_.subqueryHeight_ = 0;
    t_.detached_.push_back({boundary, {}});
}

Translator::DetachedLevel::~DetachedLevel() {
    t_.inlineDepth_ = inlineAbove_;
    t_.subqueryHeight_ = heightAbove_;
    t_.detached_.pop_back();
}

std::vector<std::string> Translator::DetachedLevel::takeArguments() {
    return std::move(t_.detached_.back().args);
}

Sql Translator::detachedSubquery(const Expr& e, const Scope& scope, bool exists) {
    std::string sql;
    std::vector<std::string> args;
    Sql r;
    {
        DetachedLevel level(*this, &scope);
        TranslatedQuery q = select(*e.query, &scope);
        if (exists) {
            r.type = {TypeId::Bit};
            sql = "SELECT EXISTS (" + q.sql + ")";
        } else {
            requireOneColumn(q);
            r.type = q.columns[0].type;
            r.collation = q.referenceCollation(0);
            sql = "SELECT " + (q.singleRow ? "(" + q.sql + ")" : oneRow(q));
        }
        args = level.takeArguments();
    }
    r.text = detachedCall(sql, args);
    return r;
}

// The value of a query that must give at most one row: more is error 512 (the check counts at
// most two rows).
std::string Translator::oneRow(const TranslatedQuery& q) {
    std::string r;
    std::string col = quoteIdentifier(q.columns[0].name.empty() ? "__c0" : q.columns[0].name);
    r = "(SELECT CASE WHEN count(*) > 1 THEN tsql_error(512) ELSE min(" + col + ") END FROM (" + q.sql +
        " LIMIT 2) AS \"__one\")";
    if (q.sql.find(" LIMIT ") != std::string::npos || q.sql.find(" ORDER BY ") != std::string::npos) {
        r = "(SELECT CASE WHEN count(*) > 1 THEN tsql_error(512) ELSE min(" + col +
            ") END FROM (SELECT * FROM (" + q.sql + ") LIMIT 2) AS \"__one\")";
    }
    return r;
}

Sql Translator::caseExpr(const Expr& e, const Scope& scope) {
    std::vector<Sql> results;
    TypeInfo rt{TypeId::Null};
    for (std::size_t i = 1; i < e.args.size(); i += 2) {
        results.push_back(expr(*e.args[i], scope));
    }
    if (e.caseElse) {
        results.push_back(expr(*e.caseElse, scope));
    }
    std::optional<CollationOf> rc;
    for (const Sql& s : results) {
        if (s.type.id == TypeId::Null) {
            continue;
        }
        rt = rt.id == TypeId::Null ? s.type : unionType(rt, s.type);
        if (isStringType(s.type.id)) {
            rc = rc ? combineCollations(*rc, s.collation, "CASE") : s.collation;
        }
    }
    Sql r;
    r.type = rt;
    r.collation = rc.value_or(CollationOf{});
    std::string text = "CASE";
    std::optional<Sql> operand;
    if (e.caseOperand) {
        operand = expr(*e.caseOperand, scope);
        r.isAggregate = operand->isAggregate;
    }
    std::size_t k = 0;
    for (std::size_t i = 0; i + 1 < e.args.size(); i += 2, ++k) {
        Sql when;
        if (operand) {
            Sql w = expr(*e.args[i], scope);
            auto [x, y] = comparable(*operand, w);
            CollationId id = isStringType(x.type.id) && isStringType(y.type.id)
                                 ? comparisonCollation(x.collation, y.collation, "equal to")
                                 : x.collation.id;
            when.text = "(" + textCollate(x, id) + " = " + y.text + ")";
        } else {
            when = expr(*e.args[i], scope);
        }
        Sql then = convert(results[k], rt, false);
        r.isAggregate = r.isAggregate || when.isAggregate || then.isAggregate;
        text += " WHEN " + when.text + " THEN " + then.text;
    }
    if (e.caseElse) {
        Sql other = convert(results.back(), rt, false);
        r.isAggregate = r.isAggregate || other.isAggregate;
        text += " ELSE " + other.text;
    }
    r.text = "(" + text + " END)";
    return r;
}

Sql Translator::castExpr(const Expr& e, const Scope& scope) {
    Sql v = expr(*e.args[0], scope);
    int style = -1;
    if (e.args.size() > 1) {
        Sql st = expr(*e.args[1], scope);
        if (!st.isLiteral || !st.literal.isInteger()) {
            raiseError(8116, "Argument data type for the style argument of the convert function is invalid.");
        }
        style = static_cast<int>(st.literal.asInteger());
    }
    bool tryCast = e.op == "TRY_CAST" || e.op == "TRY_CONVERT";
    TypeInfo target = defaultLengthFor(e.castType);
    Sql r = convert(v, target, true, style, tryCast);
    r.isAggregate = v.isAggregate;
    if (isStringType(v.type.id) && isStringType(target.id)) {
        r.collation = v.collation;
    }
    return r;
}

Sql Translator::aggregate(const Expr& e, const Scope& scope) {
    const std::string& f = e.op;
    Sql r;
    r.isAggregate = true;
    std::string distinct = e.distinct ? "DISTINCT " : "";
    if (e.star) {
        if (f != "COUNT" && f != "COUNT_BIG") {
            raiseError(102, "Incorrect syntax near '*'.", 15);
        }
        r.type = {f == "COUNT" ? TypeId::Int : TypeId::BigInt};
        r.text = "count(*)";
        return r;
    }
    if (e.args.size() != 1) {
        raiseError(174, "The " + upperAscii(f) + " function requires 1 argument(s).");
    }
    const bool windowed = windowArgument_;
    windowArgument_ = false;
    Sql a = expr(*e.args[0], scope);
    if (a.isAggregate && !windowed) {
        raiseError(
            130,
            "Cannot perform an aggregate function on an expression containing an aggregate or a subquery.");
    }
    std::string arg = e.distinct ? textCollate(a) : a.text;
    if (f == "COUNT" || f == "COUNT_BIG") {
        r.type = {f == "COUNT" ? TypeId::Int : TypeId::BigInt};
        r.text = "count(" + distinct + arg + ")";
    } else if (f == "SUM" || f == "AVG") {
        TypeId id = a.type.id;
        if (isStringType(id) || isDateTimeType(id)) {
            raiseError(8117, "Operand data type " + typeName(id) + " is invalid for " +
                                 (f == "SUM" ? "sum" : "avg") + " operator.");
        }
        if (isIntegerType(id) || id == TypeId::Null) {
            r.type = {id == TypeId::BigInt ? TypeId::BigInt : TypeId::Int};
        } else if (id == TypeId::Numeric) {
            r.type = {TypeId::Numeric, 0, 38, f == "AVG" ? std::max(6, a.type.scale) : a.type.scale};
        } else if (id == TypeId::Money || id == TypeId::SmallMoney) {
            r.type = {TypeId::Money};
        } else {
            r.type = {TypeId::Float};
        }
        if (r.type.id == TypeId::Numeric || r.type.id == TypeId::Money) {
            std::string name = r.type.id == TypeId::Money ? (f == "SUM" ? "tsql_money_sum" : "tsql_money_avg")
                               : f == "SUM"                  ? "tsql_decimal_sum"
                                                             : "tsql_decimal_avg_" + std::to_string(r.type.scale);
            r.text = name + "(" + distinct + arg + ")";
        } else if (f == "SUM") {
            r.text = "sum(" + distinct + arg + ")";
        } else if (isIntegerType(r.type.id)) {
            r.text = "CAST(avg(" + distinct + arg + ") AS INTEGER)";
        } else {
            r.text = "avg(" + distinct + arg + ")";
        }
    } else if (f == "STDEV" || f == "STDEVP" || f == "VAR" || f == "VARP") {
        std::string name = f;
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return std::tolower(c); });
        if (!isNumericType(a.type.id) && a.type.id != TypeId::Null) {
            raiseError(8117, "Operand data type " + typeName(a.type.id) + " is invalid for " + name + " operator.");
        }
        r.type = {TypeId::Float};
        r.text = "tsql_" + name + "(" + distinct + convert(a, r.type, false).text + ")";
    } else {  // MIN / MAX
        r.type = a.type;
        r.collation = a.collation;
        r.text = (f == "MIN" ? "min(" : "max(") + orderedTerm(a) + ")";
        if (mayHoldDecimalKeys(a.type)) {
            // back from the key to the stored form; a window's OVER goes inside (see window)
            keyedAggregate_ = windowed;
            if (!windowed) {
                r.text = "tsql_decimal_value(" + r.text + ")";
            }
        }
    }
    return r;
}

namespace {

// 174 for a function of a fixed number of arguments, 189 for one of a range.
[[noreturn]] void raiseArgumentCount(const std::string& function, std::size_t lo, std::size_t hi) {
    if (lo == hi) {
        raiseError(174, "The " + function + " function requires " + std::to_string(lo) + " argument(s).");
    }
    raiseError(189, "The " + function + " function requires " + std::to_string(lo) + " to " + std::to_string(hi) +
                        " arguments.");
}

}  // namespace

// STRING_AGG(x, separator) [WITHIN GROUP (ORDER BY ...)] as tsql_string_agg(x, separator, shape,
// keys...). The shape says how long the result may grow (M: no limit; N / V: 8000 bytes of
// nvarchar / varchar) and, for each key, A or D and its collation's number.
Sql Translator::stringAgg(const Expr& e, const Scope& scope) {
    const std::size_t keys = e.withinGroup.size();
    if (e.star || e.args.size() != keys + 2) {
        raiseArgumentCount("STRING_AGG", 2, 2);
    }
    if (e.distinct) {
        raiseError(102, "Incorrect syntax near 'DISTINCT'.", 15);
    }
    const ExprKind separatorKind = e.args[1]->kind;
    if (separatorKind != ExprKind::Literal && separatorKind != ExprKind::Variable) {
        raiseError(8733, "The delimiter parameter for STRING_AGG must be a string literal or variable.");
    }
    Sql value = expr(*e.args[0], scope);
    Sql separator = expr(*e.args[1], scope);
    if (value.isAggregate || separator.isAggregate) {
        raiseError(
            130,
            "Cannot perform an aggregate function on an expression containing an aggregate or a subquery.");
    }
    Sql r;
    r.isAggregate = true;
    const TypeId id = value.type.id;
    const bool unicode = !isStringType(id) || isUnicodeType(id);
    const bool lob = isStringType(id) && (value.type.length == TypeInfo::kMax || id == TypeId::Text ||
                                          id == TypeId::NText);
    r.type = {unicode ? TypeId::NVarChar : TypeId::VarChar, lob ? TypeInfo::kMax : unicode ? 4000 : 8000};
    if (isStringType(id)) {
        r.collation = value.collation;
    } else {
        value = convert(value, r.type, true);
    }
    if (separator.type.id != TypeId::Null && !isStringType(separator.type.id)) {
        separator = convert(separator, {TypeId::NVarChar, 4000}, false);
    }
    std::string shape = lob ? "M" : unicode ? "N" : "V";
    std::string keyList;
    for (std::size_t i = 0; i < keys; ++i) {
        Sql k = expr(*e.args[i + 2], scope);
        shape += e.withinGroup[i] + std::to_string(isStringType(k.type.id) ? k.collation.id : 0) +
                 ";";
        keyList += ", " + orderedTerm(k);
    }
    r.text = "tsql_string_agg(" + value.text + ", " + separator.text + ", '" + shape + "'" + keyList + ")";
    return r;
}

namespace {

// Sets a flag for the rest of a block and gives it back its value after.
struct FlagScope {
    FlagScope(bool& flag, bool value) : flag_(flag), saved_(flag) { flag = value; }
    ~FlagScope() { flag_ = saved_; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

  private:
    bool& flag_;
    bool saved_;
};

bool isAggregateName(const std::string& f) {
    return f == "COUNT" || f == "COUNT_BIG" || f == "SUM" || f == "AVG" || f == "MIN" || f == "MAX" || f == "STDEV" ||
           f == "STDEVP" || f == "VAR" || f == "VARP";
}

// Functions that exist only with an OVER clause: ranking, distribution and offset functions.
bool isWindowOnly(const std::string& f) {
    return f == "ROW_NUMBER" || f == "RANK" || f == "DENSE_RANK" || f == "NTILE" || f == "LAG" || f == "LEAD" ||
           f == "FIRST_VALUE" || f == "LAST_VALUE" || f == "PERCENT_RANK" || f == "CUME_DIST";
}

bool isOffsetBound(const std::string& bound) {
    return !bound.empty() && bound[0] >= '0' && bound[0] <= '9';
}

}  // namespace

// PARTITION BY, ORDER BY and the frame of an OVER clause, with SQL Server's rules for them.
std::string Translator::overClause(const Expr& e, const Scope& scope, bool& anyAggregate) {
    const WindowSpec& w = *e.over;
    const std::string& f = e.op;
    if (isWindowOnly(f) && f != "FIRST_VALUE" && f != "LAST_VALUE" && !w.frameUnit.empty()) {
        raiseError(10752, "The function '" + f + "' may not have a window frame.", 15);
    }
    if (isWindowOnly(f) && w.orderBy.empty()) {
        raiseError(4112, "The function '" + f + "' must have an OVER clause with ORDER BY.", 15);
    }
    if (!w.frameUnit.empty() && w.orderBy.empty()) {
        raiseError(10756, "Window frame with ROWS or RANGE must have an ORDER BY clause.", 15);
    }
    if (w.frameUnit == "RANGE" && (isOffsetBound(w.frameStart) || isOffsetBound(w.frameEnd))) {
        raiseError(4194, "RANGE is only supported with UNBOUNDED and CURRENT ROW window frame delimiters.", 15);
    }
    if (w.frameStart == "UNBOUNDED FOLLOWING" || w.frameEnd == "UNBOUNDED PRECEDING") {
        raiseError(102, "Incorrect syntax near '" + std::string(w.frameStart == "UNBOUNDED FOLLOWING" ? "FOLLOWING" : "PRECEDING") + "'.", 15);
    }
    std::string sql = " OVER (";
    for (std::size_t i = 0; i < w.partitionBy.size(); ++i) {
        Sql p = expr(*w.partitionBy[i], scope);
        anyAggregate = anyAggregate || p.isAggregate;
        sql += (i ? ", " : "PARTITION BY ") + textCollate(p);
    }
    for (std::size_t i = 0; i < w.orderBy.size(); ++i) {
        const Expr& oe = *w.orderBy[i].expr;
        if (oe.kind == ExprKind::Literal && oe.literal.isInteger()) {
            raiseError(5308,
                       "Windowed functions, aggregates and NEXT VALUE FOR functions do not support integer "
                       "indices as ORDER BY clause expressions.");
        }
        Sql o = expr(oe, scope);
        anyAggregate = anyAggregate || o.isAggregate;
        sql += std::string(i ? ", " : w.partitionBy.empty() ? "ORDER BY " : " ORDER BY ") + orderedTerm(o) +
               (w.orderBy[i].descending ? " DESC" : "");
    }
    if (!w.frameUnit.empty()) {
        sql += " " + w.frameUnit + " BETWEEN " + w.frameStart + " AND " + w.frameEnd;
    }
    return sql + ")";
}

// name(args) OVER (...): SQLite's own window functions, typed as SQL Server types them. Both default
// frames are SQL Server's: the whole partition without ORDER BY, RANGE UNBOUNDED PRECEDING to the
// current row with it.
Sql Translator::window(const Expr& e, const Scope& scope) {
    const std::string& f = e.op;
    if (!windowsAllowed_) {
        raiseError(4108, "Windowed functions can only appear in the SELECT or ORDER BY clauses.", 15);
    }
    if (!isWindowOnly(f) && !isAggregateName(f)) {
        raiseError(4113, "The function '" + f + "' is not a valid windowing function, and cannot be used with the OVER clause.", 15);
    }
    if (e.distinct) {
        raiseError(10759, "Use of DISTINCT is not allowed with the OVER clause.", 15);
    }
    Sql r;
    bool anyAggregate = false;
    FlagScope noWindows(windowsAllowed_, false);  // a window function's arguments are no windows
    if (isAggregateName(f)) {
        windowArgument_ = true;
        for (const auto& a : e.args) {
            anyAggregate = anyAggregate || anyExprNode(*a, [](const Expr& x) {
                               return x.kind == ExprKind::Function && !x.over && isAggregateName(x.op);
                           });
        }
        r = aggregate(e, scope);
        windowArgument_ = false;
    } else if (f == "ROW_NUMBER" || f == "RANK" || f == "DENSE_RANK") {
        if (!e.args.empty() || e.star) {
            raiseArgumentCount(f, 0, 0);
        }
        r.type = {TypeId::BigInt};
        r.text = (f == "ROW_NUMBER" ? "row_number" : f == "RANK" ? "rank" : "dense_rank") + std::string("()");
    } else if (f == "PERCENT_RANK" || f == "CUME_DIST") {
        if (!e.args.empty() || e.star) {
            raiseArgumentCount(f, 0, 0);
        }
        r.type = {TypeId::Float};
        r.text = f == "PERCENT_RANK" ? "percent_rank()" : "cume_dist()";
    } else if (f == "NTILE") {
        if (e.args.size() != 1) {
            raiseArgumentCount(f, 1, 1);
        }
        Sql n = expr(*e.args[0], scope);
        if (!isIntegerType(n.type.id) ||
            (n.isLiteral && !n.literal.isNull() && n.literal.isInteger() && n.literal.asInteger() <= 0)) {
            raiseError(4107, "The function 'NTILE' takes only a positive int or bigint expression as its input.");
        }
        r.type = {TypeId::BigInt};
        r.text = "ntile(" + n.text + ")";
    } else if (f == "LAG" || f == "LEAD") {
        if (e.args.empty() || e.args.size() > 3) {
            raiseArgumentCount(f, 1, 3);
        }
        Sql v = expr(*e.args[0], scope);
        r.type = v.type;
        r.text = (f == "LAG" ? "lag(" : "lead(") + v.text;
        if (e.args.size() > 1) {
            Sql n = expr(*e.args[1], scope);
            if (n.isLiteral && !n.literal.isNull() && n.literal.isInteger() && n.literal.asInteger() < 0) {
                raiseError(8730, "Offset parameter for Lag and Lead functions cannot be a negative value.");
            }
            r.text += ", " + n.text;
        }
        if (e.args.size() > 2) {
            r.text += ", " + convert(expr(*e.args[2], scope), v.type, false).text;
        }
        r.text += ")";
        anyAggregate = v.isAggregate;
    } else {  // FIRST_VALUE / LAST_VALUE
        if (e.args.size() != 1) {
            raiseArgumentCount(f, 1, 1);
        }
        Sql v = expr(*e.args[0], scope);
        r.type = v.type;
        r.text = (f == "FIRST_VALUE" ? "first_value(" : "last_value(") + v.text + ")";
        anyAggregate = v.isAggregate;
    }
    r.text += overClause(e, scope, anyAggregate);
    if (keyedAggregate_) {
        r.text = "tsql_decimal_value(" + r.text + ")";
        keyedAggregate_ = false;
    }
    r.isAggregate = anyAggregate;
    r.isLiteral = false;
    return r;
}

Sql Translator::function(const Expr& e, const Scope& scope) {
    const std::string& f = e.op;
    auto argCount = [&](std::size_t lo, std::size_t hi) {
        if (e.args.size() < lo || e.args.size() > hi) {
            raiseArgumentCount(f, lo, hi);
        }
    };
    if (e.over) {
        return window(e, scope);
    }
    if (f == kCteLevelFunction) {
        return Sql{"tsql_cte_level(" + expr(*e.args.at(0), scope).text + ", " +
                       std::to_string(e.args.at(1)->literal.asInteger()) + ")",
                   {TypeId::Int}};
    }
    if (f == kMergeSourceColumn) {
        return sessionParam(f + std::to_string(e.args.at(0)->literal.asInteger()), e.castType);
    }
    if (f == kMergeRemaining) {
        return sessionParam(f, {TypeId::BigInt});
    }
    if (f == kMergePickFunction) {
        return Sql{"tsql_merge_pick(" + std::to_string(e.args[0]->literal.asInteger()) + ", " +
                       expr(*e.args[1], scope).text + ")",
                   {TypeId::Bit}};
    }
    if (isWindowOnly(f)) {
        raiseError(10753, "The function '" + f + "' must have an OVER clause.", 15);
    }
    if (isAggregateName(f)) {
        return aggregate(e, scope);
    }
    if (f == "STRING_AGG") {
        return stringAgg(e, scope);
    }
    if (f == "ISNULL") {
        argCount(2, 2);
        Sql a = expr(*e.args[0], scope);
        Sql b = expr(*e.args[1], scope);
        Sql r;
        r.type = a.type.id == TypeId::Null ? b.type : a.type;
        r.isAggregate = a.isAggregate || b.isAggregate;
        Sql b2 = a.type.id == TypeId::Null ? b : convert(b, a.type, false);
        if (isStringType(a.type.id) && a.type.length > 0 && a.type.length != TypeInfo::kMax) {
            // ISNULL cuts the replacement to the length of the checked expression.
            if (!(b.isLiteral && b.literal.isText() &&
                  static_cast<int>(b.literal.asText().size()) <= a.type.length) &&
                isStringType(b.type.id) &&
                (b.type.length > a.type.length || b.type.length == TypeInfo::kMax)) {
                b2.text =
                    "tsql_cast(" + b2.text + ", " + typeCode(b.type) + ", " + typeCode(a.type) + ", -1)";
            }
        }
        r.text = "ifnull(" + a.text + ", " + b2.text + ")";
        if (isStringType(r.type.id)) {
            r.collation = isStringType(b.type.id) ? combineCollations(a.collation, b.collation, "ISNULL")
                          : a.type.id == TypeId::Null ? b.collation
                                                      : a.collation;
        }
        return r;
    }
    if (f == "COALESCE") {
        if (e.args.size() < 2) {
            raiseError(189, "The coalesce function requires 2 to 254 arguments.");
        }
        std::vector<Sql> items;
        TypeInfo rt{TypeId::Null};
        for (const auto& a : e.args) {
            items.push_back(expr(*a, scope));
            if (items.back().type.id != TypeId::Null) {
                rt = rt.id == TypeId::Null ? items.back().type : unionType(rt, items.back().type);
            }
        }
        if (rt.id == TypeId::Null) {
            raiseError(4127,
                       "At least one of the arguments to COALESCE must be an expression that is not the NULL "
                       "constant.");
        }
        Sql r;
        r.type = rt;
        r.text = "coalesce(";
        std::optional<CollationOf> rc;
        for (const Sql& item : items) {
            if (isStringType(item.type.id)) {
                rc = rc ? combineCollations(*rc, item.collation, "COALESCE") : item.collation;
            }
        }
        r.collation = rc.value_or(CollationOf{});
        for (std::size_t i = 0; i < items.size(); ++i) {
            r.isAggregate = r.isAggregate || items[i].isAggregate;
            r.text += (i ? ", " : "") + convert(items[i], rt, false).text;
        }
        r.text += ")";
        return r;
    }
    if (f == "NULLIF") {
        argCount(2, 2);
        Sql a = expr(*e.args[0], scope);
        Sql b = expr(*e.args[1], scope);
        auto [x, y] = comparable(a, b);
        Sql r;
        r.type = a.type;
        r.collation = a.collation;
        CollationId id = isStringType(x.type.id) && isStringType(y.type.id)
                             ? comparisonCollation(x.collation, y.collation, "equal to")
                             : x.collation.id;
        r.text = "nullif(" + textCollate(x, id) + ", " + y.text + ")";
        return r;
    }
    if (f == "IIF") {
        argCount(3, 3);
        Sql c = expr(*e.args[0], scope);
        Sql a = expr(*e.args[1], scope);
        Sql b = expr(*e.args[2], scope);
        TypeInfo rt = a.type.id == TypeId::Null   ? b.type
                      : b.type.id == TypeId::Null ? a.type
                                                  : unionType(a.type, b.type);
        Sql r;
        r.type = rt;
        if (isStringType(a.type.id) && isStringType(b.type.id)) {
            r.collation = combineCollations(a.collation, b.collation, "CASE");
        } else {
            r.collation = isStringType(a.type.id) ? a.collation : b.collation;
        }
        r.text = "(CASE WHEN " + c.text + " THEN " + convert(a, rt, false).text + " ELSE " +
                 convert(b, rt, false).text + " END)";
        return r;
    }
    if (f == "UPDATE") {  // UPDATE(column) in a trigger
        return sessionParam("UPDATE(" + e.args.at(0)->literal.asText() + ")", {TypeId::Int});
    }
    if (f == "COLUMNS_UPDATED") {  // in a trigger: a bit for each column the statement set
        argCount(0, 0);
        return sessionParam(f, {TypeId::VarBinary, 8000});
    }
    if (f == "SCOPE_IDENTITY") {
        return sessionParam("SCOPE_IDENTITY", {TypeId::Numeric, 0, 38, 0});
    }
    if (f == "ERROR_MESSAGE" || f == "ERROR_PROCEDURE") {
        return sessionParam(f, {TypeId::NVarChar, f == "ERROR_MESSAGE" ? 4000 : 128});
    }
    if (f == "ERROR_NUMBER" || f == "ERROR_SEVERITY" || f == "ERROR_STATE" || f == "ERROR_LINE") {
        return sessionParam(f, {TypeId::Int});
    }
    if (f == "XACT_STATE") {
        return sessionParam(f, {TypeId::SmallInt});
    }
    if (f == "OBJECT_ID" || f == "OBJECT_NAME" || f == "IDENT_CURRENT" || f == "COL_LENGTH" ||
        f == "OBJECTPROPERTY" || f == "IDENT_SEED" || f == "IDENT_INCR" || f == "COLUMNPROPERTY" ||
        f == "TYPE_NAME" || f == "SCHEMA_NAME" || f == "SCHEMA_ID" || f == "CURSOR_STATUS" ||
        f == "OBJECT_SCHEMA_NAME") {
        static const std::map<std::string, std::pair<std::size_t, std::size_t>> counts = {
            {"OBJECT_ID", {1, 2}},   {"OBJECT_NAME", {1, 2}},    {"IDENT_CURRENT", {1, 1}},
            {"COL_LENGTH", {2, 2}},  {"OBJECTPROPERTY", {2, 2}}, {"IDENT_SEED", {1, 1}},
            {"IDENT_INCR", {1, 1}},  {"COLUMNPROPERTY", {3, 3}}, {"TYPE_NAME", {1, 1}},
            {"SCHEMA_NAME", {0, 1}}, {"SCHEMA_ID", {0, 1}},     {"CURSOR_STATUS", {2, 2}},
            {"OBJECT_SCHEMA_NAME", {1, 2}}};
        auto [lo, hi] = counts.at(f);
        argCount(lo, hi);
        Sql r;
        r.type = f == "OBJECT_NAME" || f == "TYPE_NAME" || f == "SCHEMA_NAME" || f == "OBJECT_SCHEMA_NAME"
                     ? TypeInfo{TypeId::NVarChar, 128}
                 : f == "IDENT_CURRENT" || f == "IDENT_SEED" || f == "IDENT_INCR"
                     ? TypeInfo{TypeId::Numeric, 0, 38, 0}
                 : f == "COL_LENGTH" || f == "CURSOR_STATUS" ? TypeInfo{TypeId::SmallInt}
                                     : TypeInfo{TypeId::Int};
        r.text = "tsql_catalog('" + f + "'";
        for (const auto& a : e.args) {
            r.text += ", " + expr(*a, scope).text;
        }
        r.text += ")";
        return r;
    }
    return builtin(e, scope);
}

// dbo.f(args): a scalar user-defined function, run by the interpreter for each row.
// The arguments of a call of a user-defined function, converted to its parameters' types; DEFAULT
// takes the parameter's default. `called` is the name as the call wrote it.
std::vector<Sql> Translator::functionArguments(const std::vector<ExprPtr>& args, const Statement& def,
                                               const ModuleDef& m, const std::string& called,
                                               const Scope& scope) {
    if (args.size() > def.params.size()) {
        raiseError(8144, "Procedure or function " + called + " has too many arguments specified.");
    }
    if (args.size() < def.params.size()) {
        raiseError(313, "An insufficient number of arguments were supplied for the procedure or function " +
                            called + ".");
    }
    std::vector<Sql> r;
    for (std::size_t i = 0; i < args.size(); ++i) {
        Sql a;
        if (args[i]->kind == ExprKind::Default) {
            if (!def.params[i].defaultExpr) {
                raiseError(201, "Procedure or function '" + m.name + "' expects parameter '@" + def.params[i].name +
                                    "', which was not supplied.");
            }
            a = expr(*def.params[i].defaultExpr, Scope{});
        } else {
            a = expr(*args[i], scope);
        }
        r.push_back(convert(a, def.params[i].type, false));
    }
    return r;
}

namespace {

// The parameter type codes of a function, separated by '|'.
std::string parameterTypes(const Statement& def) {
    std::string types;
    for (std::size_t i = 0; i < def.params.size(); ++i) {
        types += (i ? "|" : "") + encodeType(def.params[i].type);
    }
    return types;
}

}  // namespace

Sql Translator::userFunction(const Expr& e, const Scope& scope) {
    const ModuleDef* m = session_.catalog().findModule(session_.resolveRef(e.parts));
    if (!m || m->type != 'F') {
        raiseError(4121, "Cannot find either column \"" + e.parts[e.parts.size() - 2] +
                             "\" or the user-defined function or aggregate \"" + joinNames(e.parts) +
                             "\", or the name is ambiguous.");
    }
    std::shared_ptr<Batch> parsed = session_.parseModule(*m);
    const Statement& def = *parsed->statements.at(0);
    Sql r;
    r.type = def.returnType;
    std::string args;
    for (const Sql& a : functionArguments(e.args, def, *m, joinNames(e.parts), scope)) {
        r.isAggregate = r.isAggregate || a.isAggregate;
        args += ", " + a.text;
    }
    r.text = "tsql_udf(" + quoteString(m->ref()) + ", " + quoteString(parameterTypes(def)) + args + ")";
    return r;
}

Sql Translator::builtin(const Expr& e, const Scope& scope) {
    if (e.parts.size() > 1 && !sameName(e.parts[e.parts.size() - 2], "sys")) {
        return userFunction(e, scope);
    }
    const BuiltinFunction* fn = findBuiltin(e.op);
    if (!fn) {
        // the message names the function as written (op is kept in capitals for the lookup)
        raiseError(195, "'" + (e.parts.empty() ? e.op : e.parts.back()) + "' is not a recognized built-in function name.");
    }
    std::vector<Sql> args;
    std::vector<TypeInfo> types;
    if (e.star && (fn->name == "CHECKSUM" || fn->name == "BINARY_CHECKSUM")) {  // every column in scope
        for (const Source& src : scope.sources) {
            for (const SourceColumn& c : src.columns) {
                Sql col;
                col.text = columnSql(src, c);
                col.type = c.type;
                args.push_back(col);
                types.push_back(c.type);
            }
        }
        if (args.empty()) {
            raiseError(263, "Must specify table to select from.");
        }
    }
    int n = e.star ? static_cast<int>(args.size()) : static_cast<int>(e.args.size());
    if (n < fn->minArgs || n > fn->maxArgs) {
        raiseArgumentCount(upperAscii(e.op), static_cast<std::size_t>(fn->minArgs),
                           static_cast<std::size_t>(fn->maxArgs));
    }
    for (int i = 0; i < static_cast<int>(e.args.size()); ++i) {
        const Expr& a = *e.args[static_cast<std::size_t>(i)];
        if (i == 0 && fn->firstArgIsDatePart) {
            if (a.kind == ExprKind::Column && a.parts.size() == 1) {
                args.push_back(literal(Value::text(a.parts[0], TypeId::VarChar)));
            } else if (a.kind == ExprKind::Literal && a.literal.isText()) {
                args.push_back(literal(a.literal));
            } else {
                raiseError(1023, "Invalid parameter 1 specified for " + upperAscii(e.op) + ".");
            }
        } else {
            args.push_back(expr(a, scope));
        }
        types.push_back(args.back().type);
    }
    if (fn->name == "JSON_MODIFY" && e.args[2]->kind == ExprKind::Function &&
        (e.args[2]->op == "JSON_QUERY" || e.args[2]->op == "JSON_MODIFY")) {
        args.push_back(literal(Value::integer(1)));  // the new value is JSON text, not a string
        types.push_back(args.back().type);
    }
    Sql r;
    r.type = fn->resultType(types);
    // The result takes the collation of the first text argument; the call compares its text
    // arguments under the one they resolve to.
    std::optional<CollationOf> compared;
    for (const Sql& a : args) {
        if (isStringType(a.type.id)) {
            if (!compared) {
                r.collation = a.collation;
            }
            compared = compared ? combineCollations(*compared, a.collation, lowerText(fn->name)) : a.collation;
        }
    }
    if (!isStringType(r.type.id)) {
        r.collation = {};
    }
    std::string spec = std::string(fn->name);
    if (compared && compared->label != CollationLabel::None && compared->id != kDefaultCollation) {
        spec += "@" + std::to_string(compared->id);
    }
    spec += "|";
    for (std::size_t i = 0; i < types.size(); ++i) {
        spec += (i ? ";" : "") + encodeType(types[i]);
    }
    bool isVolatile = fn->name == "NEWID" || fn->name == "RAND" || fn->name == "CRYPT_GEN_RANDOM" ||
                      fn->name == "NEWSEQUENTIALID";
    // SQLite passes a function 127 arguments at most; CONCAT takes 254: more come packed.
    constexpr std::size_t kSqliteArguments = 120;
    constexpr std::size_t kPackedGroup = 100;
    bool packed = args.size() > kSqliteArguments;
    r.text = std::string(isVolatile ? "tsql_call_volatile(" : "tsql_call(") + quoteString((packed ? "+" : "") + spec);
    for (std::size_t i = 0; i < args.size(); ++i) {
        r.isAggregate = r.isAggregate || args[i].isAggregate;
        if (packed && i % kPackedGroup == 0) {
            r.text += i == 0 ? ", tsql_pack(" : "), tsql_pack(";
        } else {
            r.text += ", ";
        }
        r.text += args[i].text;
    }
    r.text += packed ? "))" : ")";
    return r;
}

// ---------------------------------------------------------------- FROM

const TableDef& Translator::targetTable(const std::vector<std::string>& parts) {
    std::string name = session_.resolveRef(parts);
    if (!name.empty() && name[0] == '@') {
        name = session_.tableVariable(name.substr(1));
    }
    if (session_.validationVolatile && session_.validationVolatile->count(catalogKey(name))) {
        invalidObject(parts);
    }
    const TableDef* t = session_.catalog().findTable(name);
    if (!t) {
        invalidObject(parts);
    }
    return *t;
}

// A column of a table as a source column: a computed one has the type of its expression.
SourceColumn Translator::tableColumn(const TableDef& table, const ColumnDef& c) {
    SourceColumn r{c.name, c.type, {}, CollationOf{c.collation, CollationLabel::Implicit}};
    if (c.isComputed()) {
        Sql computed = tableExpression(c.computedText, table);
        r.type = computed.type;
        r.collation.id = computed.collation.id;
    }
    return r;
}

std::string Translator::namedSource(const TableRef& t, Scope& scope) {
    const std::string& name = t.parts.back();
    std::string schema = t.parts.size() >= 2 ? t.parts[t.parts.size() - 2] : "";
    std::string db = t.parts.size() >= 3 ? t.parts[t.parts.size() - 3] : "";
    Source src;
    src.alias = t.alias.empty() ? name : t.alias;
    src.sqlAlias = src.alias;
    src.tableName = name;
    if (t.parts.size() == 1) {
        for (const auto& [cteName, q, def, cteOuter] : ctes_) {
            if (sameName(cteName, name)) {
                for (std::size_t i = 0; i < q.columns.size(); ++i) {
                    src.columns.push_back(
                        SourceColumn{q.columns[i].name, q.columns[i].type, {}, q.referenceCollation(i)});
                }
                scope.sources.push_back(src);
                return quoteIdentifier(cteName) + " AS " + quoteIdentifier(src.sqlAlias);
            }
        }
    }
    if (const SystemView* v = findSystemView(schema, name)) {
        bool tempdb = sameName(db, "tempdb");
        session_.ensureSystemView(v->key, tempdb);
        for (const auto& c : v->columns) {
            src.columns.push_back(SourceColumn{c.name, c.type, {}});
        }
        scope.sources.push_back(src);
        return systemViewTable(*v, tempdb) + " AS " + quoteIdentifier(src.sqlAlias);
    }
    std::string tableName = session_.resolveRef(t.parts);
    if (!name.empty() && name[0] == '@') {
        tableName = session_.tableVariable(name.substr(1));
        src.tableName = name;
    }
    if (const std::string* pseudo = t.parts.size() == 1 ? session_.triggerTable(name) : nullptr) {
        tableName = *pseudo;
    }
    if (session_.validationVolatile && session_.validationVolatile->count(catalogKey(tableName))) {
        invalidObject(t.parts);  // made by the batch itself: bound when it runs
    }
    if (const TableDef* table = session_.catalog().findTable(tableName)) {
        src.table = table;
        for (const auto& c : table->columns) {
            src.columns.push_back(tableColumn(*table, c));
        }
        scope.sources.push_back(src);
        return table->sqliteName() + " AS " + quoteIdentifier(src.sqlAlias);
    }
    if (const ModuleDef* view = session_.catalog().findModule(tableName); view && view->type == 'V') {
        if (++depth_ > kMaxDepth) {
            --depth_;
            raiseError(
                217,
                "Maximum stored procedure, function, trigger, or view nesting level exceeded (limit 32).");
        }
        std::shared_ptr<Batch> parsed = session_.parseModule(*view);
        const Statement& def = *parsed->statements.at(0);
        std::vector<CommonTableSql> savedCtes;
        savedCtes.swap(ctes_);
        ModuleSchemaScope viewSchema(session_, view->schema);  // its one-part names: its schema's first
        TranslatedQuery q = select(*def.select);
        savedCtes.swap(ctes_);
        --depth_;
        if (!def.columns.empty()) {
            std::string sql = "SELECT ";
            for (std::size_t i = 0; i < q.columns.size() && i < def.columns.size(); ++i) {
                sql += (i ? ", " : "") + std::string("\"__v\".") +
                       quoteIdentifier(q.columns[i].name.empty() ? "__c" + std::to_string(i)
                                                                 : q.columns[i].name) +
                       " AS " + quoteIdentifier(def.columns[i]);
                q.columns[i].name = def.columns[i];
            }
            q.sql = sql + " FROM (" + q.sql + ") AS \"__v\"";
        }
        for (std::size_t i = 0; i < q.columns.size(); ++i) {
            src.columns.push_back(SourceColumn{q.columns[i].name, q.columns[i].type, {}, q.referenceCollation(i)});
        }
        scope.sources.push_back(src);
        return "(" + q.sql + ") AS " + quoteIdentifier(src.sqlAlias);
    }
    invalidObject(t.parts);
}

namespace {

// The body of an inline function with its parameters replaced by the arguments of a call.
void bindParameters(Expr& e, const std::vector<ProcParam>& params, const std::vector<std::string>& args);

void bindParameters(SelectStmt& s, const std::vector<ProcParam>& params, const std::vector<std::string>& args) {
    auto each = [&](ExprPtr& e) {
        if (e) {
            bindParameters(*e, params, args);
        }
    };
    for (auto& c : s.with) {
        bindParameters(*c.query, params, args);
    }
    each(s.top);
    for (auto& item : s.items) {
        each(item.expr);
    }
    std::vector<TableRef*> refs;
    for (auto& f : s.from) {
        refs.push_back(f.get());
    }
    while (!refs.empty()) {
        TableRef* r = refs.back();
        refs.pop_back();
        if (!r) {
            continue;
        }
        each(r->on);
        for (auto& a : r->args) {
            each(a);
        }
        for (auto& row : r->rows) {
            for (auto& v : row) {
                each(v);
            }
        }
        if (r->query) {
            bindParameters(*r->query, params, args);
        }
        refs.push_back(r->left.get());
        refs.push_back(r->right.get());
    }
    each(s.where);
    for (auto& g : s.groupBy) {
        each(g);
    }
    each(s.having);
    for (auto& u : s.unions) {
        bindParameters(*u.select, params, args);
    }
    for (auto& o : s.orderBy) {
        each(o.expr);
    }
    each(s.offset);
    each(s.fetch);
}

void bindParameters(Expr& e, const std::vector<ProcParam>& params, const std::vector<std::string>& args) {
    if (e.kind == ExprKind::Variable) {
        for (std::size_t i = 0; i < params.size(); ++i) {
            if (sameName(params[i].name, e.op)) {
                e.op = args[i];
                return;
            }
        }
        return;
    }
    for (auto& a : e.args) {
        if (a) {
            bindParameters(*a, params, args);
        }
    }
    if (e.query) {
        bindParameters(*e.query, params, args);
    }
    if (e.caseOperand) {
        bindParameters(*e.caseOperand, params, args);
    }
    if (e.caseElse) {
        bindParameters(*e.caseElse, params, args);
    }
}

}  // namespace

// fn_helpcollations(): the collations the engine knows, with their descriptions.
std::string Translator::helpCollations(const TableRef& t, Scope& scope) {
    if (!t.args.empty()) {
        raiseError(8144, "Procedure or function fn_helpcollations has too many arguments specified.");
    }
    std::string rows;
    for (std::size_t i = 0; i < collationCount(); ++i) {
        const Collation& c = collation(static_cast<CollationId>(i));
        rows += (i ? ", (" : "(") + quoteString(c.name) + ", " + quoteString(c.description) + ")";
    }
    Source src;
    src.alias = t.alias.empty() ? t.parts.back() : t.alias;
    src.sqlAlias = src.alias;
    src.columns.push_back(SourceColumn{"name", {TypeId::NVarChar, 128}, {}});
    src.columns.push_back(SourceColumn{"description", {TypeId::NVarChar, 1000}, {}});
    scope.sources.push_back(src);
    return "(SELECT column1 AS \"name\", column2 AS \"description\" FROM (VALUES " + rows + ")) AS " +
           quoteIdentifier(src.sqlAlias);
}

// FROM dbo.f(args): an inline table-valued function is its query with the arguments in place of
// the parameters, as a derived table; a multi-statement one the rows its body returns. Arguments of
// a multi-statement function are read in `argScope` (the tables left of an APPLY), else in the
// queries around this one only.
std::string Translator::functionSource(const TableRef& t, Scope& scope, const Scope* argScope) {
    const std::string& name = t.parts.back();
    if (sameName(name, "fn_helpcollations") && (t.parts.size() == 1 || sameName(t.parts[t.parts.size() - 2], "sys"))) {
        return helpCollations(t, scope);
    }
    Scope outerOnly;
    outerOnly.outer = scope.outer;
    const Scope& callScope = argScope ? *argScope : outerOnly;
    if (isBuiltinRowSource(t)) {
        return builtinRowSource(t, callScope, scope);
    }
    const ModuleDef* m = session_.catalog().findModule(session_.resolveRef(t.parts));
    if (!m || (m->type != 'I' && m->type != 'M')) {
        raiseError(208, "Invalid object name '" + joinNames(t.parts) + "'.");
    }
    std::shared_ptr<Batch> parsed = session_.parseModule(*m);
    const Statement& def = *parsed->statements.at(0);
    if (m->type == 'M') {
        return tableFunctionSource(t, *m, def, callScope, scope);
    }
    // The arguments as the call's scope reads them (and not the function's query, whose columns
    // may have the same names).
    std::vector<std::string> bound;
    for (Sql& a : functionArguments(t.args, def, *m, name, callScope)) {
        bound.push_back("\x01" + std::to_string(boundArguments_.size()));
        boundArguments_.push_back({std::move(a), detached_.size()});
    }
    TableRef derived;
    derived.kind = TableRef::Kind::Derived;
    derived.line = t.line;
    derived.alias = t.alias.empty() ? name : t.alias;
    derived.columnAliases = t.columnAliases;
    derived.query = copySelect(def.select.get());
    bindParameters(*derived.query, def.params, bound);
    return tableRef(derived, scope);
}

namespace {

// The error of a row source wider than the engine reads through one (SQL Server has no such limit).
[[noreturn]] void rowSourceTooWide(const std::string& what) {
    raiseError(50000, what + " gives more than " + std::to_string(kRowSourceColumns) +
                          " columns or takes more than " + std::to_string(kRowSourceArguments) +
                          " values from outside; this engine reads no more through one.");
}

}  // namespace

// A multi-statement table-valued function: the row source runs its body for the arguments.
std::string Translator::tableFunctionSource(const TableRef& t, const ModuleDef& m, const Statement& def,
                                            const Scope& argScope, Scope& scope) {
    const std::string& name = t.parts.back();
    std::vector<Sql> args = functionArguments(t.args, def, m, name, argScope);
    TableDef returned = Catalog::fromTableVariable(def.columnSpecs, def.constraints, "@" + def.returnVariable);
    if (returned.columns.size() > static_cast<std::size_t>(kRowSourceColumns) ||
        args.size() > static_cast<std::size_t>(kRowSourceArguments)) {
        rowSourceTooWide("The function '" + name + "'");
    }
    if (!t.columnAliases.empty() && t.columnAliases.size() != returned.columns.size()) {
        raiseError(8158, "'" + (t.alias.empty() ? name : t.alias) +
                             "' has more columns than were specified in the column list.");
    }
    Source src;
    src.alias = t.alias.empty() ? name : t.alias;
    src.sqlAlias = src.alias;
    src.tableName = name;
    for (std::size_t i = 0; i < returned.columns.size(); ++i) {
        SourceColumn c = tableColumn(returned, returned.columns[i]);
        c.name = t.columnAliases.empty() ? c.name : t.columnAliases[i];
        c.sqlName = rowSourceColumn(i);
        src.columns.push_back(std::move(c));
    }
    std::string sql = quoteIdentifier(kRowSourceTable) + "(" + quoteString("F" + parameterTypes(def) + "/" + m.ref());
    for (const Sql& a : args) {
        sql += ", " + a.text;
    }
    scope.sources.push_back(src);
    return sql + ") AS " + quoteIdentifier(src.sqlAlias);
}

// CROSS APPLY / OUTER APPLY: the right side runs once per row of the left side, whose columns it may
// name. A multi-statement function takes them as its arguments; any other right side becomes a
// statement of its own, with the left side's columns and the variables as its parameters, read
// through the row source.
std::string Translator::applyJoin(const TableRef& t, Scope& scope) {
    std::size_t leftFrom = scope.sources.size();
    std::string left = tableRef(*t.left, scope);
    Scope lateral;
    lateral.sources.assign(scope.sources.begin() + static_cast<std::ptrdiff_t>(leftFrom), scope.sources.end());
    lateral.outer = scope.outer;
    const bool outerApply = t.joinType == JoinType::OuterApply;
    const char* join = outerApply ? " LEFT JOIN " : " CROSS JOIN ";
    const char* on = outerApply ? " ON 1" : "";
    const TableRef& r = *t.right;
    if (r.kind == TableRef::Kind::Function && isBuiltinRowSource(r)) {
        return left + join + builtinRowSource(r, lateral, scope) + on;
    }
    if (r.kind == TableRef::Kind::Function) {
        const ModuleDef* m = session_.catalog().findModule(session_.resolveRef(r.parts));
        if (m && m->type == 'M') {
            std::shared_ptr<Batch> parsed = session_.parseModule(*m);
            return left + join + tableFunctionSource(r, *m, *parsed->statements.at(0), lateral, scope) + on;
        }
    }
    Scope inner;
    inner.outer = &lateral;
    std::string from;
    std::string with;
    std::vector<std::string> args;
    {
        std::vector<CommonTableSql> ctesAround = ctes_;
        struct RestoreCtes {
            std::vector<CommonTableSql>& ctes;
            std::vector<CommonTableSql>& saved;
            ~RestoreCtes() { ctes.swap(saved); }
        } restoreCtes{ctes_, ctesAround};
        DetachedLevel level(*this, &lateral);
        with = commonTablesAgain();
        from = tableRef(r, inner);
        args = level.takeArguments();
    }
    std::string sqlAlias =
        inner.sources.size() == 1 ? inner.sources[0].sqlAlias : "__apply" + std::to_string(++applySources_);
    std::string list;
    std::size_t index = 0;
    for (Source src : inner.sources) {
        for (SourceColumn& c : src.columns) {
            list += (list.empty() ? "" : ", ") + columnSql(src, c) + " AS " + quoteIdentifier(rowSourceColumn(index));
            c.sqlName = rowSourceColumn(index++);
        }
        src.sqlAlias = sqlAlias;
        src.table = nullptr;
        scope.sources.push_back(std::move(src));
    }
    if (index > static_cast<std::size_t>(kRowSourceColumns) || args.size() > static_cast<std::size_t>(kRowSourceArguments)) {
        rowSourceTooWide("The right side of an APPLY");
    }
    std::string call =
        quoteIdentifier(kRowSourceTable) + "(" + quoteString("Q" + with + "SELECT " + list + " FROM " + from);
    for (const std::string& a : args) {
        call += ", " + a;
    }
    return left + join + call + ") AS " + quoteIdentifier(sqlAlias) + on;
}

std::string Translator::tableRef(const TableRef& t, Scope& scope) {
    switch (t.kind) {
        case TableRef::Kind::Named:
            return namedSource(t, scope);
        case TableRef::Kind::Function:
            return functionSource(t, scope);
        case TableRef::Kind::Derived: {
            TranslatedQuery q = select(*t.query, scope.outer);
            Source src;
            src.alias = t.alias;
            src.sqlAlias = t.alias;
            std::string sql = q.sql;
            if (!t.columnAliases.empty()) {
                if (t.columnAliases.size() != q.columns.size()) {
                    raiseError(8158,
                               "'" + t.alias + "' has more columns than were specified in the column list.");
                }
                std::string wrap = "SELECT ";
                for (std::size_t i = 0; i < q.columns.size(); ++i) {
                    wrap += (i ? ", " : "") + std::string("\"__d\".") +
                            quoteIdentifier(q.columns[i].name.empty() ? "__c" + std::to_string(i)
                                                                      : q.columns[i].name) +
                            " AS " + quoteIdentifier(t.columnAliases[i]);
                    q.columns[i].name = t.columnAliases[i];
                }
                sql = wrap + " FROM (" + sql + ") AS \"__d\"";
            }
            for (std::size_t i = 0; i < q.columns.size(); ++i) {
                if (q.columns[i].name.empty()) {
                    raiseError(8155, "No column name was specified for column " + std::to_string(i + 1) +
                                         " of '" + t.alias + "'.");
                }
                src.columns.push_back(SourceColumn{q.columns[i].name, q.columns[i].type, {}, q.referenceCollation(i)});
            }
            scope.sources.push_back(src);
            return "(" + sql + ") AS " + quoteIdentifier(t.alias);
        }
        case TableRef::Kind::Values: {
            Scope empty;
            empty.outer = scope.outer;
            std::vector<TypeInfo> types;
            std::vector<std::vector<Sql>> rows;
            for (const auto& row : t.rows) {
                rows.emplace_back();
                for (std::size_t i = 0; i < row.size(); ++i) {
                    rows.back().push_back(expr(*row[i], empty));
                    const TypeInfo& ty = rows.back().back().type;
                    if (types.size() <= i) {
                        types.push_back(ty);
                    } else if (ty.id != TypeId::Null) {
                        types[i] = types[i].id == TypeId::Null ? ty : unionType(types[i], ty);
                    }
                }
                if (rows.back().size() != rows.front().size()) {
                    raiseError(
                        10709,
                        "The number of columns for each row in a table value constructor must be the same.");
                }
            }
            if (t.columnAliases.size() != types.size()) {
                raiseError(8158,
                           "'" + t.alias + "' has more columns than were specified in the column list.");
            }
            std::string values;
            for (std::size_t r = 0; r < rows.size(); ++r) {
                values += r ? ", (" : "(";
                for (std::size_t i = 0; i < rows[r].size(); ++i) {
                    values += (i ? ", " : "") + convert(rows[r][i], types[i], false).text;
                }
                values += ")";
            }
            std::string sql = "SELECT ";
            Source src;
            src.alias = t.alias;
            src.sqlAlias = t.alias;
            for (std::size_t i = 0; i < types.size(); ++i) {
                sql += (i ? ", " : "") + std::string("column") + std::to_string(i + 1) + " AS " +
                       quoteIdentifier(t.columnAliases[i]);
                src.columns.push_back(SourceColumn{t.columnAliases[i], types[i], {}, CollationOf{}});
            }
            scope.sources.push_back(src);
            return "(" + sql + " FROM (VALUES " + values + ")) AS " + quoteIdentifier(t.alias);
        }
        case TableRef::Kind::Join: {
            if (t.joinType == JoinType::CrossApply || t.joinType == JoinType::OuterApply) {
                return applyJoin(t, scope);
            }
            std::string left = tableRef(*t.left, scope);
            std::string right = tableRef(*t.right, scope);
            const char* kw = t.joinType == JoinType::Inner   ? " JOIN "
                             : t.joinType == JoinType::Left  ? " LEFT JOIN "
                             : t.joinType == JoinType::Right ? " RIGHT JOIN "
                             : t.joinType == JoinType::Full  ? " FULL JOIN "
                                                             : " CROSS JOIN ";
            std::string sql = left + kw + right;
            if (t.on) {
                sql += " ON " + expr(*t.on, scope).text;
            }
            return sql;
        }
    }
    return "";
}

std::string Translator::fromClause(const std::vector<TableRefPtr>& from, Scope& scope) {
    std::string sql;
    for (std::size_t i = 0; i < from.size(); ++i) {
        sql += (i ? ", " : "") + tableRef(*from[i], scope);
    }
    return sql;
}

// ---------------------------------------------------------------- SELECT

// SELECT @s = @s + x FROM ... ORDER BY y: SQLite computes result columns before it sorts, so the
// rows are sorted first in a subquery and the assignments run over it in that order.
TranslatedQuery Translator::orderedLiveAssignment(const SelectStmt& s, const Scope& scope,
                                                  const std::string& from) {
    Scope ordered;
    ordered.outer = scope.outer;
    std::string inner;
    for (std::size_t i = 0; i < scope.sources.size(); ++i) {
        Source copy = scope.sources[i];
        copy.sqlAlias = "__o";
        for (std::size_t j = 0; j < copy.columns.size(); ++j) {
            std::string n = "__s" + std::to_string(i) + "_" + std::to_string(j);
            inner += (inner.empty() ? "" : ", ") + columnSql(scope.sources[i], scope.sources[i].columns[j]) +
                     " AS " + quoteIdentifier(n);
            copy.columns[j].sqlName = n;
        }
        ordered.sources.push_back(std::move(copy));
    }
    inner = "SELECT " + (inner.empty() ? std::string("1") : inner) + " FROM " + from;
    if (s.where) {
        inner += " WHERE " + expr(*s.where, scope).text;
    }
    inner += " ORDER BY ";
    for (std::size_t i = 0; i < s.orderBy.size(); ++i) {
        inner += (i ? ", " : "") + orderedTerm(expr(*s.orderBy[i].expr, scope)) +
                 (s.orderBy[i].descending ? " DESC" : "");
    }
    if (s.top) {
        inner += " LIMIT " + expr(*s.top, scope).text;
    }
    TranslatedQuery q;
    std::string list;
    for (const SelectItem& item : s.items) {
        if (item.assignVariable.empty()) {
            raiseError(141,
                       "A SELECT statement that assigns a value to a variable must not be combined with "
                       "data-retrieval operations.");
        }
        Sql e = expr(*item.expr, ordered);
        list += (list.empty() ? "" : ", ") + std::string("tsql_setvar(") + quoteString(item.assignVariable) +
                ", " + quoteString(item.assignOp) + ", " + e.text + ", " + typeCode(e.type) + ")";
        q.columns.push_back({"", {TypeId::Int}});
    }
    q.sql = "SELECT " + list + " FROM (" + inner + ") AS \"__o\"";
    q.liveAssignments = true;
    return q;
}

// In a grouped query an ORDER BY column must be one of the groups (8127).
void Translator::checkOrderByGrouping(const Grouping& grouping, const Expr& e, const Sql& ordered) {
    if (e.kind != ExprKind::Column || ordered.isAggregate || !grouping.grouped) {
        return;
    }
    if (std::find(grouping.groups.begin(), grouping.groups.end(), ordered.text) != grouping.groups.end()) {
        return;
    }
    std::string name;
    for (char c : ordered.text) {
        if (c != '"') {
            name += c;
        }
    }
    raiseError(8127, "Column \"" + name +
                         "\" is invalid in the ORDER BY clause because it is not contained in either an "
                         "aggregate function or the GROUP BY clause.");
}

// A plain column in the select list of a grouped query must be one of the groups (8120). `items`
// holds the translation of every item that is not a star, in order.
void Translator::checkGrouping(const SelectStmt& s, const Scope& scope, const std::vector<Sql>& items,
                               const Grouping& grouping) {
    if (!grouping.grouped) {
        return;
    }
    const std::vector<std::string>& groups = grouping.groups;
    std::size_t k = 0;
    for (const SelectItem& item : s.items) {
        if (item.star) {
            for (const Source& src : scope.sources) {
                if (!item.starQualifier.empty() && !sameName(src.alias, item.starQualifier)) {
                    continue;
                }
                for (const SourceColumn& c : src.columns) {
                    std::string text = columnSql(src, c);
                    if (std::find(groups.begin(), groups.end(), text) == groups.end()) {
                        raiseError(8120, "Column '" + src.alias + "." + c.name +
                                             "' is invalid in the select list because it is not contained in "
                                             "either an aggregate function or the GROUP BY clause.");
                    }
                }
            }
            continue;
        }
        const Sql& e = items[k++];
        if (item.expr->kind != ExprKind::Column || e.isAggregate) {
            continue;
        }
        if (std::find(groups.begin(), groups.end(), e.text) == groups.end()) {
            std::string name;
            for (char c : e.text) {
                if (c != '"') {
                    name += c;
                }
            }
            raiseError(8120, "Column '" + name +
                                 "' is invalid in the select list because it is not contained in either an "
                                 "aggregate function or the GROUP BY clause.");
        }
    }
}

TranslatedQuery Translator::selectCore(const SelectStmt& s, const Scope* outer, bool forUnion,
                                       bool positional) {
    FlagScope windows(windowsAllowed_, false);
    Scope scope;
    scope.outer = outer;
    std::string from = s.from.empty() ? "" : fromClause(s.from, scope);
    TranslatedQuery q;
    std::string list;
    std::vector<std::pair<std::string, TypeInfo>> outputs;
    bool anyAssign = false;
    bool anyRetrieve = false;
    int index = 0;
    // SELECT @s = @s + x FROM t: the variable changes from row to row.
    std::set<std::string> assigned;
    for (const SelectItem& item : s.items) {
        if (!item.assignVariable.empty()) {
            assigned.insert(nameKey(item.assignVariable));
        }
    }
    bool live = false;
    for (const SelectItem& item : s.items) {
        live = live || (!item.assignVariable.empty() && item.expr && mentionsVariable(*item.expr, assigned));
    }
    std::set<std::string> savedLive = liveVariables_;
    if (live) {
        liveVariables_.insert(assigned.begin(), assigned.end());
    }
    struct RestoreLive {
        std::set<std::string>& target;
        std::set<std::string> saved;
        ~RestoreLive() { target = saved; }
    } restoreLive{liveVariables_, savedLive};
    if (live && !s.orderBy.empty() && s.groupBy.empty() && !s.having && !s.distinct && !forUnion &&
        !from.empty()) {
        return orderedLiveAssignment(s, scope, from);
    }
    windowsAllowed_ = true;
    std::vector<std::string> outputSql;
    std::vector<Sql> itemSql;  // each item but the stars, translated once
    bool listAggregate = false;
    auto addColumn = [&](const std::string& sql, const std::string& name, TypeInfo type, CollationOf collation) {
        outputSql.push_back(sql);
        std::string sqlName = name.empty() || positional ? "__c" + std::to_string(index) : name;
        list += (list.empty() ? "" : ", ") + sql + " AS " + quoteIdentifier(sqlName);
        q.columns.push_back({positional ? sqlName : name, type});
        q.collations.push_back(collation);
        outputs.emplace_back(name, type);
        ++index;
    };
    for (const SelectItem& item : s.items) {
        if (item.star) {
            anyRetrieve = true;
            bool any = false;
            for (const Source& src : scope.sources) {
                if (!item.starQualifier.empty() && !sameName(src.alias, item.starQualifier)) {
                    continue;
                }
                any = true;
                for (const SourceColumn& c : src.columns) {
                    addColumn(columnSql(src, c), c.name, c.type, c.collation);
                }
            }
            if (!any) {
                if (item.starQualifier.empty()) {
                    raiseError(263, "Must specify table to select from.");
                }
                raiseError(4104,
                           "The multi-part identifier \"" + item.starQualifier + "\" could not be bound.");
            }
            continue;
        }
        Sql e = expr(*item.expr, scope);
        itemSql.push_back(e);
        std::string name = item.alias;
        if (name.empty() && item.expr->kind == ExprKind::Column) {
            name = item.expr->parts.back();
        }
        if (!item.assignVariable.empty()) {
            anyAssign = true;
            if (!session_.findVariable(item.assignVariable)) {
                raiseError(137, "Must declare the scalar variable \"@" + item.assignVariable + "\".", 15);
            }
            name.clear();
            if (live) {
                e.text = "tsql_setvar(" + quoteString(item.assignVariable) + ", " +
                         quoteString(item.assignOp) + ", " + e.text + ", " + typeCode(e.type) + ")";
                e.type = {TypeId::Int};
                q.liveAssignments = true;
            } else {
                q.assignTargets.push_back(item.assignVariable);
                q.assignOps.push_back(item.assignOp);
            }
        } else {
            anyRetrieve = true;
        }
        listAggregate = listAggregate || e.isAggregate;
        addColumn(e.text, name, e.type, e.collation);
        if (isStringType(e.type.id)) {
            list.replace(list.rfind(e.text + " AS "), e.text.size(), textCollate(e));
        }
    }
    windowsAllowed_ = false;
    Grouping grouping;
    std::vector<Sql> groupSql;
    for (const auto& g : s.groupBy) {
        groupSql.push_back(expr(*g, scope));
        grouping.groups.push_back(groupSql.back().text);
    }
    grouping.grouped = !s.groupBy.empty() || listAggregate || s.having;
    checkGrouping(s, scope, itemSql, grouping);
    if (anyAssign && anyRetrieve) {
        raiseError(141,
                   "A SELECT statement that assigns a value to a variable must not be combined with "
                   "data-retrieval operations.");
    }
    // SQLite gives at most 2,000 result columns, SQL Server 4,096: a wider result comes in groups
    // of columns packed into one value each (unpacked by the interpreter).
    constexpr std::size_t kSqliteColumns = 2000;
    constexpr std::size_t kPackedGroup = 100;
    if (outputSql.size() > 4096) {
        raiseError(1056,
                   "The number of elements in the select list exceeds the maximum allowed number of 4096 "
                   "elements.",
                   15);
    }
    bool packed = wideResult_ && depth_ == 1 && !forUnion && !s.distinct && outputSql.size() > kSqliteColumns;
    if (packed) {
        list.clear();
        for (std::size_t i = 0; i < outputSql.size(); i += kPackedGroup) {
            std::string group;
            for (std::size_t k = i; k < std::min(outputSql.size(), i + kPackedGroup); ++k) {
                group += (group.empty() ? "" : ", ") + outputSql[k];
            }
            list += (list.empty() ? "" : ", ") + std::string("tsql_pack(") + group + ") AS " +
                    quoteIdentifier("__p" + std::to_string(i / kPackedGroup));
        }
        q.packed = true;
    }
    // An ORDER BY term naming an output: its alias, or its expression when the outputs are packed;
    // under the output's collation or the one the term names.
    auto outputTerm = [&](std::size_t k, std::optional<CollationId> named = std::nullopt) {
        if (mayHoldDecimalKeys(outputs[k].second)) {
            return orderedTerm(Sql{packed || outputs[k].first.empty() ? "(" + outputSql[k] + ")"
                                                                     : quoteIdentifier(outputs[k].first),
                                   outputs[k].second});
        }
        std::string term = packed ? "(" + outputSql[k] + ")" : quoteIdentifier(outputs[k].first);
        return term + (isStringType(outputs[k].second.id) ? collateClause(named.value_or(q.collations[k].id)) : "");
    };
    std::string sql = "SELECT ";
    if (s.distinct) {
        sql += "DISTINCT ";
    }
    sql += list;
    std::string source;  // FROM ... WHERE ...
    if (!from.empty()) {
        source += " FROM " + from;
    }
    if (s.where) {
        Sql w = expr(*s.where, scope);
        if (w.isAggregate) {
            raiseError(
                147,
                "An aggregate may not appear in the WHERE clause unless it is in a subquery contained in a "
                "HAVING clause or a select list, and the column being aggregated is an outer reference.");
        }
        source += " WHERE " + w.text;
    }
    if (s.having && s.groupBy.empty() && !listAggregate) {
        // HAVING without GROUP BY makes the rows one group even when the select list names no
        // aggregate (SELECT 1 HAVING 1=1 is one row); SQLite takes HAVING only on a grouped
        // query, so the group is made below and its condition read above.
        sql += " FROM (SELECT count(*) AS __n, (" + expr(*s.having, scope).text + ") AS __h" + source +
               ") WHERE __h";
    } else {
        sql += source;
    }
    if (!s.groupBy.empty()) {
        sql += " GROUP BY ";
        for (std::size_t i = 0; i < groupSql.size(); ++i) {
            sql += (i ? ", " : "") + textCollate(groupSql[i]);
        }
    }
    if (s.having && (!s.groupBy.empty() || listAggregate)) {
        sql += " HAVING " + expr(*s.having, scope).text;
    }
    std::string unordered = sql;
    windowsAllowed_ = true;
    if (!forUnion && !s.orderBy.empty()) {
        sql += " ORDER BY ";
        for (std::size_t i = 0; i < s.orderBy.size(); ++i) {
            const Expr& oe = *s.orderBy[i].expr;
            std::string term;
            if (oe.kind == ExprKind::Literal && oe.literal.isInteger()) {
                std::int64_t n = oe.literal.asInteger();
                if (n < 1 || n > static_cast<std::int64_t>(outputs.size())) {
                    raiseError(108, "The ORDER BY position number " + std::to_string(n) +
                                        " is out of range of the number of items in the select list.");
                }
                term = std::to_string(n);
                if (packed || mayHoldDecimalKeys(outputs[static_cast<std::size_t>(n - 1)].second)) {
                    term = outputTerm(static_cast<std::size_t>(n - 1));
                } else if (isStringType(outputs[static_cast<std::size_t>(n - 1)].second.id)) {
                    term += collateClause(q.collations[static_cast<std::size_t>(n - 1)].id);
                }
            } else {
                const bool collated = oe.kind == ExprKind::Collate;
                const Expr& named = collated ? *oe.args[0] : oe;
                if (named.kind == ExprKind::Column && named.parts.size() == 1) {
                    for (std::size_t k = 0; k < outputs.size(); ++k) {
                        if (!outputs[k].first.empty() && sameName(outputs[k].first, named.parts[0])) {
                            if (collated && !isStringType(outputs[k].second.id)) {
                                raiseError(447, "Expression type " + typeName(outputs[k].second.id) +
                                                    " is invalid for COLLATE clause.");
                            }
                            term = collated ? outputTerm(k, collationNamed(oe.op)) : outputTerm(k);
                            break;
                        }
                    }
                }
                if (term.empty()) {
                    Sql ordered = expr(oe, scope);
                    checkOrderByGrouping(grouping, oe, ordered);
                    if (s.distinct &&
                        std::find(outputSql.begin(), outputSql.end(), ordered.text) == outputSql.end()) {
                        raiseError(
                            145,
                            "ORDER BY items must appear in the select list if SELECT DISTINCT is specified.");
                    }
                    term = orderedTerm(ordered);
                }
            }
            sql += (i ? ", " : "") + term + (s.orderBy[i].descending ? " DESC" : "");
        }
    }
    windowsAllowed_ = false;
    if (!forUnion && s.offset) {
        sql += offsetFetch(s, scope);
    }
    if (!forUnion && s.top) {
        Sql top = expr(*s.top, scope);
        if (!s.topPercent) {
            sql += " LIMIT " + top.text;
        } else if (!(top.isLiteral && !top.literal.isNull() &&
                     (top.literal.isInteger() ? top.literal.asInteger() >= 100
                                              : (top.literal.isDouble() || top.literal.isDecimal()) &&
                                                    top.literal.asNumber() >= 100))) {
            // TOP n PERCENT: n percent of the rows, rounded up.
            std::string share = "(count(*) * (" + top.text + ") / 100.0)";
            sql += " LIMIT (SELECT CAST(" + share + " AS INTEGER) + (" + share + " > CAST(" + share +
                   " AS INTEGER)) FROM (" + unordered + "))";
        }
    }
    q.sql = sql;
    q.singleRow = !forUnion && (from.empty() || (s.groupBy.empty() && listAggregate));
    return q;
}

// OFFSET n ROWS [FETCH NEXT m ROWS ONLY] as SQLite's LIMIT m OFFSET n. A count the text gives is
// checked now; one a variable gives, when the statement runs.
std::string Translator::offsetFetch(const SelectStmt& s, const Scope& scope) {
    if (s.top) {
        raiseError(10741, "A TOP cannot be used in the same query or sub-query as an OFFSET.", 15, 2);
    }
    auto count = [&](const Expr& e, bool isFetch) {
        Sql n = expr(e, scope);
        if (!isIntegerType(n.type.id) && n.type.id != TypeId::Null) {
            if (isFetch) {
                raiseError(10745, "The number of rows provided for a FETCH clause must be an integer.", 15);
            }
            raiseError(10743, "The number of rows provided for an OFFSET clause must be an integer.", 15);
        }
        if (n.isLiteral && !n.literal.isNull()) {
            std::int64_t v = n.literal.asInteger();
            if (!isFetch && v < 0) {
                raiseError(10742, "The offset specified in an OFFSET clause may not be negative.", 15);
            }
            if (isFetch && v <= 0) {
                raiseError(10744, "The number of rows provided for a FETCH clause must be greater then zero.", 15);
            }
            return n.text;
        }
        return "(CASE WHEN " + n.text + (isFetch ? " > 0" : " >= 0") + " THEN " + n.text + " ELSE tsql_error(" +
               (isFetch ? "10744" : "10742") + ") END)";
    };
    std::string offset = count(*s.offset, false);
    return " LIMIT " + (s.fetch ? count(*s.fetch, true) : std::string("-1")) + " OFFSET " + offset;
}

// A common table of a WITH, now in scope: its SQL after WITH (name, columns and query).
namespace {

bool namesTable(const TableRef* t, const std::string& name) {
    if (!t) {
        return false;
    }
    if (t->kind == TableRef::Kind::Join) {
        return namesTable(t->left.get(), name) || namesTable(t->right.get(), name);
    }
    return t->kind == TableRef::Kind::Named && t->parts.size() == 1 && sameName(t->parts.back(), name);
}

// The name a member of a recursive common table reads the table under, or "" when it does not.
std::string selfReference(const SelectStmt& member, const std::string& name) {
    std::function<const TableRef*(const TableRef*)> find = [&](const TableRef* t) -> const TableRef* {
        if (!t) {
            return nullptr;
        }
        if (t->kind == TableRef::Kind::Join) {
            const TableRef* l = find(t->left.get());
            return l ? l : find(t->right.get());
        }
        return namesTable(t, name) ? t : nullptr;
    };
    for (const auto& f : member.from) {
        if (const TableRef* t = find(f.get())) {
            return t->alias.empty() ? t->parts.back() : t->alias;
        }
    }
    return "";
}

}  // namespace

// A common table whose query reads itself: anchor members, then UNION ALL members that read the
// rows the level before gave. Each row carries its level, so that MAXRECURSION (100 unless the
// statement says) ends a runaway recursion with 530 as SQL Server does.
std::string Translator::recursiveCommonTable(const CommonTable& c, const Scope* outer) {
    SelectPtr query = copySelect(c.query.get());
    std::vector<SelectStmt::Union> members = std::move(query->unions);
    query->unions.clear();
    std::size_t firstRecursive = 0;
    while (firstRecursive < members.size() && selfReference(*members[firstRecursive].select, c.name).empty()) {
        query->unions.push_back(std::move(members[firstRecursive]));
        ++firstRecursive;
    }
    members.erase(members.begin(), members.begin() + static_cast<std::ptrdiff_t>(firstRecursive));
    auto addLevel = [](SelectStmt& s, ExprPtr level) {
        SelectItem item;
        item.expr = std::move(level);
        item.alias = "__lvl";
        s.items.push_back(std::move(item));
    };
    auto zero = [] {
        auto e = std::make_unique<Expr>();
        e->literal = Value::integer(0);
        return e;
    };
    addLevel(*query, zero());
    for (auto& u : query->unions) {
        addLevel(*u.select, zero());
    }
    TranslatedQuery anchor = select(*query, outer);
    if (!c.columns.empty()) {
        if (c.columns.size() + 1 != anchor.columns.size()) {
            raiseError(8158, "'" + c.name + "' has more columns than were specified in the column list.");
        }
        for (std::size_t i = 0; i < c.columns.size(); ++i) {
            anchor.columns[i].name = c.columns[i];
        }
    }
    for (std::size_t i = 0; i + 1 < anchor.columns.size(); ++i) {
        if (anchor.columns[i].name.empty()) {
            raiseError(8159, "'" + c.name + "' has fewer columns than were specified in the column list.");
        }
    }
    // The recursive members read the table as the anchor shapes it.
    std::size_t mark = ctes_.size();
    ctes_.push_back({c.name, anchor, &c, outer});
    const int limit = c.maxRecursion < 0 ? 100 : c.maxRecursion;
    std::string sql = anchor.sql;
    for (auto& m : members) {
        if (!m.all || m.op != "UNION") {
            raiseError(252, "Recursive common table expression '" + c.name +
                                "' does not contain a top-level UNION ALL operator.");
        }
        std::string self = selfReference(*m.select, c.name);
        if (self.empty()) {
            raiseError(252, "Recursive common table expression '" + c.name +
                                "' does not contain a top-level UNION ALL operator.");
        }
        auto level = std::make_unique<Expr>();
        level->kind = ExprKind::Function;
        level->op = kCteLevelFunction;
        auto next = std::make_unique<Expr>();
        next->kind = ExprKind::Binary;
        next->op = "+";
        auto parent = std::make_unique<Expr>();
        parent->kind = ExprKind::Column;
        parent->parts = {self, "__lvl"};
        next->args.push_back(std::move(parent));
        next->args.push_back(zero());
        next->args.back()->literal = Value::integer(1);
        level->args.push_back(std::move(next));
        level->args.push_back(zero());
        level->args.back()->literal = Value::integer(limit);
        addLevel(*m.select, std::move(level));
        TranslatedQuery part = selectCore(*m.select, outer, true, false);
        if (part.columns.size() != anchor.columns.size()) {
            raiseError(205,
                       "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an "
                       "equal number of expressions in their target lists.");
        }
        for (std::size_t i = 0; i + 1 < anchor.columns.size(); ++i) {
            if (part.columns[i].type.id != TypeId::Null && !storageCompatible(part.columns[i].type, anchor.columns[i].type)) {
                raiseError(240, "Types don't match between the anchor and the recursive part in column \"" +
                                    anchor.columns[i].name + "\" of recursive query \"" + c.name + "\".");
            }
        }
        sql += " UNION ALL " + part.sql;
    }
    ctes_.erase(ctes_.begin() + static_cast<std::ptrdiff_t>(mark), ctes_.end());
    std::string head = quoteIdentifier(c.name) + "(";
    for (std::size_t i = 0; i < anchor.columns.size(); ++i) {
        head += (i ? ", " : "") + quoteIdentifier(anchor.columns[i].name.empty() ? "__c" + std::to_string(i)
                                                                                 : anchor.columns[i].name);
    }
    TranslatedQuery shown = anchor;
    shown.columns.pop_back();  // the level is no column of the table
    ctes_.push_back({c.name, std::move(shown), &c, outer});
    return head + ") AS (" + sql + ") ";
}

std::string Translator::commonTable(const CommonTable& c, const Scope* outer) {
    bool recursive = false;
    for (const auto& u : c.query->unions) {
        recursive = recursive || !selfReference(*u.select, c.name).empty();
    }
    if (recursive) {
        return recursiveCommonTable(c, outer);
    }
    TranslatedQuery q = select(*c.query, outer);
    if (!c.columns.empty()) {
        if (c.columns.size() != q.columns.size()) {
            raiseError(8158, "'" + c.name + "' has more columns than were specified in the column list.");
        }
        for (std::size_t i = 0; i < q.columns.size(); ++i) {
            q.columns[i].name = c.columns[i];
        }
    }
    std::string sql = quoteIdentifier(c.name) + "(";
    for (std::size_t i = 0; i < q.columns.size(); ++i) {
        sql += (i ? ", " : "") + quoteIdentifier(q.columns[i].name.empty() ? "__c" + std::to_string(i)
                                                                           : q.columns[i].name);
    }
    sql += ") AS (" + q.sql + ") ";
    ctes_.push_back({c.name, std::move(q), &c, outer});
    return sql;
}

// The common tables in scope translated once more, for a statement of their own (the right side
// of an APPLY): the WITH that goes before it.
std::string Translator::commonTablesAgain() {
    std::vector<CommonTableSql> before;
    before.swap(ctes_);
    std::string with;
    for (const CommonTableSql& c : before) {
        with += (with.empty() ? "WITH " : ", ") + commonTable(*c.def, c.outer);
    }
    return with;
}

TranslatedQuery Translator::select(const SelectStmt& s, const Scope* outer) {
    if (++depth_ > kMaxDepth) {
        --depth_;
        raiseNestedTooDeeply();
    }
    bool positional = positionalOutput_;
    positionalOutput_ = false;  // only the outermost query of an INSERT
    std::size_t cteMark = ctes_.size();
    std::string with;
    for (const CommonTable& c : s.with) {
        with += (with.empty() ? "WITH " : ", ") + commonTable(c, outer);
    }
    TranslatedQuery result;
    if (s.unions.empty()) {
        result = selectCore(s, outer, false, positional);
    } else {
        std::vector<TranslatedQuery> parts;
        auto partSql = [&](const SelectStmt& p) {
            TranslatedQuery q = selectCore(p, outer, true, positional && &p == &s);
            if (p.top) {
                raiseError(102, "Incorrect syntax near 'UNION'.", 15);  // TOP of a union member
            }
            return q;
        };
        parts.push_back(partSql(s));
        for (const auto& u : s.unions) {
            if (!u.select->orderBy.empty()) {
                raiseError(156, "Incorrect syntax near the keyword 'ORDER'.", 15);
            }
            parts.push_back(partSql(*u.select));
            if (parts.back().columns.size() != parts.front().columns.size()) {
                raiseError(205,
                           "All queries combined using a UNION, INTERSECT or EXCEPT operator must have an "
                           "equal number of expressions in their target lists.");
            }
        }
        std::vector<TypeInfo> types;
        std::vector<CollationOf> collations;
        for (std::size_t i = 0; i < parts.front().columns.size(); ++i) {
            types.push_back(parts.front().columns[i].type);
            collations.push_back(parts.front().collationAt(i));
        }
        for (std::size_t p = 1; p < parts.size(); ++p) {
            for (std::size_t i = 0; i < types.size(); ++i) {
                const TypeInfo& t = parts[p].columns[i].type;
                if (t.id != TypeId::Null) {
                    if (isStringType(t.id)) {
                        collations[i] = isStringType(types[i].id)
                                            ? combineCollations(collations[i], parts[p].collationAt(i), "UNION")
                                            : parts[p].collationAt(i);
                    }
                    types[i] = types[i].id == TypeId::Null ? t : unionType(types[i], t);
                }
            }
        }
        std::string sql;
        for (std::size_t p = 0; p < parts.size(); ++p) {
            std::string part = parts[p].sql;
            bool needsWrap = false;
            for (std::size_t i = 0; i < types.size(); ++i) {
                if (!storageCompatible(parts[p].columns[i].type, types[i])) {
                    needsWrap = true;
                }
            }
            if (needsWrap || p > 0) {
                std::string wrap = "SELECT ";
                for (std::size_t i = 0; i < types.size(); ++i) {
                    std::string inner = parts[p].columns[i].name.empty() ? "__c" + std::to_string(i)
                                                                         : parts[p].columns[i].name;
                    std::string outName = parts[0].columns[i].name.empty() ? "__c" + std::to_string(i)
                                                                           : parts[0].columns[i].name;
                    Sql c;
                    c.text = "\"__p\"." + quoteIdentifier(inner);
                    c.type = parts[p].columns[i].type;
                    Sql conv = convert(c, types[i], false);
                    wrap += (i ? ", " : "") +
                            (isStringType(types[i].id) ? "(" + conv.text + ")" + collateClause(collations[i].id)
                                                       : textCollate(conv)) +
                            " AS " + quoteIdentifier(outName);
                }
                part = wrap + " FROM (" + part + ") AS \"__p\"";
            }
            if (p > 0) {
                // SQLite takes 500 terms in one compound SELECT: the terms so far become one query
                // (the operators bind from the left, so the result stays the same).
                constexpr std::size_t kCompoundTerms = 400;
                if (p % kCompoundTerms == 0) {
                    sql = "SELECT * FROM (" + sql + ") AS " + quoteIdentifier("__u" + std::to_string(p));
                }
                const auto& u = s.unions[p - 1];
                sql += " " + u.op + (u.all ? " ALL " : " ");
            }
            sql += part;
        }
        result.columns = parts.front().columns;
        result.collations = collations;
        for (std::size_t i = 0; i < types.size(); ++i) {
            result.columns[i].type = types[i];
        }
        if (!s.orderBy.empty()) {
            sql += " ORDER BY ";
            for (std::size_t i = 0; i < s.orderBy.size(); ++i) {
                // An output by position or name, with a COLLATE of its own or the output's.
                const Expr* oe = s.orderBy[i].expr.get();
                std::optional<CollationId> named;
                if (oe->kind == ExprKind::Collate) {
                    named = collationNamed(oe->op);
                    oe = oe->args[0].get();
                }
                std::string term;
                std::optional<std::size_t> output;
                if (oe->kind == ExprKind::Literal && oe->literal.isInteger()) {
                    term = std::to_string(oe->literal.asInteger());
                    std::int64_t n = oe->literal.asInteger();
                    if (n >= 1 && n <= static_cast<std::int64_t>(result.columns.size())) {
                        output = static_cast<std::size_t>(n - 1);
                    }
                } else if (oe->kind == ExprKind::Column) {
                    for (std::size_t c = 0; c < result.columns.size(); ++c) {
                        if (sameName(result.columns[c].name, oe->parts.back())) {
                            term = std::to_string(c + 1);
                            output = c;
                            break;
                        }
                    }
                }
                if (output && isStringType(result.columns[*output].type.id) &&
                    (named || oe->kind == ExprKind::Column)) {
                    term += collateClause(named.value_or(collations[*output].id));
                }
                if (term.empty()) {
                    raiseError(104,
                               "ORDER BY items must appear in the select list if the statement contains a "
                               "UNION, INTERSECT or EXCEPT operator.");
                }
                sql += (i ? ", " : "") + term + (s.orderBy[i].descending ? " DESC" : "");
            }
        }
        if (s.offset) {
            Scope none;
            sql += offsetFetch(s, none);
        }
        result.sql = sql;
    }
    result.sql = with + result.sql;
    if (s.forJson) {
        result = forJson(s, std::move(result));
    }
    ctes_.resize(cteMark);
    --depth_;
    return result;
}

namespace {

// A column FOR JSON takes as JSON text: a nested FOR JSON query or JSON_QUERY.
bool givesJson(const Expr* e) {
    return e && ((e->kind == ExprKind::Subquery && e->query && e->query->forJson) ||
                 (e->kind == ExprKind::Function && (e->op == "JSON_QUERY" || e->op == "JSON_MODIFY")));
}

}  // namespace

// SELECT ... FOR JSON: one row, one nvarchar(max) column, the rows folded by tsql_for_json.
TranslatedQuery Translator::forJson(const SelectStmt& s, TranslatedQuery rows) {
    const SelectStmt::ForJson& f = *s.forJson;
    std::string shape = std::string(f.autoMode ? "A" : "P") + (f.includeNulls ? "N" : "") +
                        (f.withoutArray ? "W" : "") + (f.root ? "R" : "") + "\x1e" + f.root.value_or("") + "\x1e";
    std::string args;
    const bool itemsMatch = s.items.size() == rows.columns.size();
    for (std::size_t i = 0; i < rows.columns.size(); ++i) {
        const Column& c = rows.columns[i];
        if (c.name.empty()) {
            raiseError(13605,
                       "Column expressions and data sources without names or aliases cannot be formatted as JSON "
                       "text using FOR JSON clause. Add alias to the unnamed column or table.");
        }
        if (!f.autoMode && (c.name.front() == '.' || c.name.back() == '.' || c.name.find("..") != std::string::npos)) {
            raiseError(13601, "Property '" + c.name + "' cannot be generated in JSON output due to invalid character "
                              "in the column name or alias. Column name or alias that contains '..', starts or ends "
                              "with '.' is not allowed in query that has FOR JSON clause.");
        }
        const bool json = itemsMatch && !s.items[i].star && givesJson(s.items[i].expr.get());
        shape += encodeType(c.type) + "\x1f" + c.name + "\x1f" + (json ? "1" : "0") + "\x1e";
        args += ", \"__j\"." + quoteIdentifier(c.name);
    }
    TranslatedQuery r;
    r.columns.push_back(Column{"JSON_F52E2B61-18A1-11d1-B105-00805F49916B", {TypeId::NVarChar, TypeInfo::kMax}});
    r.singleRow = true;
    r.sql = "SELECT tsql_for_json(" + quoteString(shape) + args + ") AS " + quoteIdentifier(r.columns[0].name) +
            " FROM (" + rows.sql + ") AS \"__j\"";
    return r;
}

TranslatedQuery Translator::expressions(const std::vector<const Expr*>& exprs) {
    Scope scope;
    TranslatedQuery q;
    std::string sql = "SELECT ";
    for (std::size_t i = 0; i < exprs.size(); ++i) {
        Sql e = expr(*exprs[i], scope);
        if (e.isAggregate) {
            raiseError(147, "An aggregate may not appear here.");
        }
        sql += (i ? ", " : "") + e.text;
        q.columns.push_back({"", e.type});
    }
    q.sql = sql;
    return q;
}

// ---------------------------------------------------------------- DDL helpers

std::string Translator::affinity(const TypeInfo& t, CollationId collation) {
    if (isIntegerType(t.id)) {
        return "INT";
    }
    if (isNumericType(t.id)) {
        return "REAL";
    }
    if (isStringType(t.id)) {
        return "TEXT" + collateClause(collation);
    }
    if (t.id == TypeId::DateTimeOffset) {
        return "TEXT" + keyCollateClause(t, collation);
    }
    if (isBinaryType(t.id)) {
        return "BLOB";
    }
    if (t.id == TypeId::SqlVariant || t.id == TypeId::Null) {
        return "ANY";
    }
    return "TEXT";
}

Sql Translator::tableExpression(const std::string& text, const TableDef& table) {
    Parser parser(text);
    ExprPtr e = parser.parseStandaloneExpression();
    Scope scope;
    Source src;
    src.alias = table.name;
    src.tableName = table.name;
    src.table = &table;
    for (const auto& c : table.columns) {
        if (c.isComputed()) {
            continue;  // a computed column may not refer to another one
        }
        src.columns.push_back(SourceColumn{c.name, c.type, {}, {c.collation, CollationLabel::Implicit}});
    }
    scope.sources.push_back(src);
    return expr(*e, scope);
}

std::string Translator::createTableSql(const TableDef& t) {
    std::string sql = "CREATE TABLE " + t.sqliteName() + " (";
    bool first = true;
    for (const auto& c : t.columns) {
        sql += first ? "" : ", ";
        first = false;
        if (c.isComputed()) {
            Sql e = tableExpression(c.computedText, t);
            sql += quoteIdentifier(c.name) + " " + affinity(e.type, e.collation.id) + " GENERATED ALWAYS AS (" + e.text +
                   ") VIRTUAL";
            continue;
        }
        if (&c == t.rowidKey()) {
            sql += quoteIdentifier(c.name) + " INTEGER PRIMARY KEY NOT NULL";
            continue;
        }
        sql += quoteIdentifier(c.name) + " " + affinity(c.type, c.collation);
        if (!c.nullable) {
            sql += " NOT NULL";
        }
    }
    for (const auto& k : t.constraints) {
        // Keys become unique indexes (see uniqueIndexSql); references live in the catalog only.
        if (k.kind != "CHECK") {
            continue;
        }
        sql += ", CONSTRAINT " + quoteIdentifier(k.name) + " CHECK (" + tableExpression(k.checkText, t).text +
               ")";
    }
    return sql + ")";
}

// SQLite gives a row id column a new value for a NULL where SQL Server refuses it (515).
std::string Translator::refuseNullRowid(const std::string& value, const ColumnDef& c, const TableDef& t) {
    if (&c != t.rowidKey()) {
        return value;
    }
    return "tsql_not_null(" + value + ", " + quoteString(t.ref()) + ", " + quoteString(c.name) + ")";
}

std::string Translator::uniqueIndexSql(const TableDef& t, const std::string& sqliteIndexName,
                                       const std::vector<std::string>& columns) {
    // SQL Server lets a unique key hold one NULL: NULLs are mapped to a value no column can hold.
    std::string cols;
    bool anyNullable = false;
    for (const auto& name : columns) {
        const ColumnDef* c = t.findColumn(name);
        std::string term = quoteIdentifier(c->name);
        if (c->nullable) {
            anyNullable = true;
            term = "ifnull(" + term + ", X'00')";
            if (isStringType(c->type.id)) {
                term += collateClause(c->collation);
            }
        }
        cols += (cols.empty() ? "" : ", ") + term;
    }
    (void)anyNullable;
    return "CREATE UNIQUE INDEX " + sqliteIndexName + " ON " + quoteIdentifier(t.storageName()) + " (" +
           cols + ")";
}

std::string Translator::defaultFor(const ColumnDef& c, const TableDef& t) {
    if (c.defaultText.empty()) {
        return "NULL";
    }
    return assignToColumn(tableExpression(c.defaultText, t), c, t.name).text;
}

// ---------------------------------------------------------------- DML

namespace {

std::vector<std::string> columnNames(const std::vector<const ColumnDef*>& cols,
                                     const std::vector<std::pair<const ColumnDef*, std::string>>& implicit) {
    std::vector<std::string> names;
    for (const ColumnDef* c : cols) {
        names.push_back(c->name);
    }
    for (const auto& [c, v] : implicit) {
        names.push_back(c->name);
    }
    return names;
}

}  // namespace

TranslatedDml Translator::insert(const Statement& s, const TranslatedQuery* execResult) {
    const TableDef& t = targetTable(s.target);
    TranslatedDml out;
    out.targetTable = t.ref();
    std::vector<const ColumnDef*> cols;
    bool identityInsert = session_.identityInsert.count(catalogKey(t.ref())) > 0;
    if (!s.columns.empty()) {
        for (const auto& name : s.columns) {
            const ColumnDef* c = t.findColumn(name);
            if (!c) {
                raiseError(207, "Invalid column name '" + name + "'.");
            }
            if (c->isComputed()) {
                raiseError(271, "The column \"" + c->name +
                                    "\" cannot be modified because it is either a computed column or is the "
                                    "result of a UNION operator.");
            }
            if (c->identity && !identityInsert) {
                raiseError(544, "Cannot insert explicit value for identity column in table '" + t.name +
                                    "' when IDENTITY_INSERT is set to OFF.");
            }
            for (const ColumnDef* other : cols) {
                if (other == c) {
                    raiseError(264, "The column name '" + c->name +
                                        "' is specified more than once in the SET clause or column list of "
                                        "an INSERT. A column cannot be assigned more than one value in the "
                                        "same clause. Modify the clause to make sure that a column is "
                                        "updated only once. If this statement updates or inserts columns "
                                        "into a view, column aliasing can conceal these changes.");
                }
            }
            cols.push_back(c);
        }
    } else if (!s.defaultValues) {
        for (const auto& c : t.columns) {
            if (!c.isComputed() && (!c.identity || identityInsert)) {
                cols.push_back(&c);
            }
        }
        if (identityInsert && t.identityColumn()) {
            raiseError(8101,
                       "An explicit value for the identity column in table '" + t.name +
                           "' can only be specified when a column list is used and IDENTITY_INSERT is ON.");
        }
    }
    // Columns the statement leaves out: identity and defaults from the engine.
    std::vector<std::pair<const ColumnDef*, std::string>> implicit;
    for (const auto& c : t.columns) {
        bool listed = false;
        for (const ColumnDef* l : cols) {
            listed = listed || l == &c;
        }
        if (listed || c.isComputed()) {
            continue;
        }
        if (c.identity) {
            out.usesIdentity = true;
            implicit.emplace_back(&c, "tsql_next_identity(" + std::to_string(t.objectId) + ")");
        } else if (!c.defaultText.empty()) {
            implicit.emplace_back(&c, defaultFor(c, t));
        }
    }
    for (const ColumnDef* c : cols) {
        out.explicitIdentity = out.explicitIdentity || c->identity;
    }
    std::string columnList;
    for (const ColumnDef* c : cols) {
        columnList += (columnList.empty() ? "" : ", ") + quoteIdentifier(c->name);
    }
    for (const auto& [c, v] : implicit) {
        columnList += (columnList.empty() ? "" : ", ") + quoteIdentifier(c->name);
    }
    std::string head = "INSERT INTO " + t.sqliteName();
    Scope empty;
    const std::string limit = s.top ? " LIMIT " + expr(*s.top, empty).text : "";
    if (s.defaultValues && s.select) {
        // A row of defaults for each row of the query (MERGE ... INSERT DEFAULT VALUES).
        if (implicit.empty()) {
            for (const auto& c : t.columns) {
                if (!c.isComputed()) {
                    implicit.emplace_back(&c, "NULL");
                    columnList = quoteIdentifier(c.name);
                    break;
                }
            }
        }
        std::string values;
        for (const auto& [c, v] : implicit) {
            values += (values.empty() ? "" : ", ") + v;
        }
        out.sql = head + " (" + columnList + ") SELECT " + values + " FROM (" + select(*s.select).sql + ")" + limit;
        return out;
    }
    if (s.defaultValues || (cols.empty() && s.rows.empty() && !s.select && !execResult)) {
        if (implicit.empty()) {
            out.sql = head + " DEFAULT VALUES";
            return out;
        }
        std::string values;
        for (const auto& [c, v] : implicit) {
            values += (values.empty() ? "" : ", ") + v;
        }
        out.sql = head + " (" + columnList + ") VALUES (" + values + ")";
        return out;
    }
    if (!s.rows.empty()) {
        std::string values;
        for (const auto& row : s.rows) {
            if (row.size() != cols.size() && s.columns.empty()) {
                raiseError(213, "Column name or number of supplied values does not match table definition.");
            }
            if (row.size() != cols.size()) {
                raiseError(row.size() > cols.size() ? 110 : 109,
                           row.size() > cols.size()
                               ? "There are fewer columns in the INSERT statement than values specified in "
                                 "the VALUES clause. The number of values in the VALUES clause must match "
                                 "the number of columns specified in the INSERT statement."
                               : "There are more columns in the INSERT statement than values specified in "
                                 "the VALUES clause. The number of values in the VALUES clause must match "
                                 "the number of columns specified in the INSERT statement.");
            }
            values += values.empty() ? "(" : ", (";
            for (std::size_t i = 0; i < row.size(); ++i) {
                std::string v = row[i]->kind == ExprKind::Default
                                    ? defaultFor(*cols[i], t)
                                    : assignToColumn(expr(*row[i], empty), *cols[i], t.name).text;
                values += (i ? ", " : "") + refuseNullRowid(v, *cols[i], t);
            }
            for (const auto& [c, v] : implicit) {
                values += ", " + v;
            }
            values += ")";
        }
        out.sql = head + " (" + columnList + ") " +
                  (limit.empty() ? "VALUES " + values : "SELECT * FROM (VALUES " + values + ")" + limit);
        out.source = limit.empty() ? "VALUES " + values : "SELECT * FROM (VALUES " + values + ")" + limit;
        out.columns = columnNames(cols, implicit);
        return out;
    }
    // The query's column names may repeat: it names its columns by position (__c0, __c1, ...).
    positionalOutput_ = !execResult;
    TranslatedQuery q = execResult ? *execResult : select(*s.select);
    positionalOutput_ = false;
    if (q.columns.size() != cols.size() && s.columns.empty()) {
        raiseError(213, "Column name or number of supplied values does not match table definition.");
    }
    if (q.columns.size() != cols.size()) {
        raiseError(cols.size() > q.columns.size() ? 120 : 121,
                   cols.size() > q.columns.size()
                       ? "The select list for the INSERT statement contains fewer items than the insert "
                         "list. The number of SELECT values must match the number of INSERT columns."
                       : "The select list for the INSERT statement contains more items than the insert list. "
                         "The number of SELECT values must match the number of INSERT columns.");
    }
    std::string list;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        Sql c;
        std::string name = q.columns[i].name.empty() ? "__c" + std::to_string(i) : q.columns[i].name;
        c.text = execResult ? "column" + std::to_string(i + 1) : "\"__s\"." + quoteIdentifier(name);
        c.type = q.columns[i].type;
        list += (i ? ", " : "") + refuseNullRowid(assignToColumn(c, *cols[i], t.name).text, *cols[i], t);
    }
    for (const auto& [c, v] : implicit) {
        list += (list.empty() ? "" : ", ") + v;
    }
    if (!execResult) {
        out.sql = head + " (" + columnList + ") SELECT " + list + " FROM (" + q.sql + ") AS \"__s\"" + limit;
        out.source = "SELECT " + list + " FROM (" + q.sql + ") AS \"__s\"" + limit;
        out.columns = columnNames(cols, implicit);
    } else {
        out.sql = head + " (" + columnList + ") SELECT " + list + " FROM (" + q.sql + ")" + limit;
    }
    return out;
}

TranslatedDml Translator::withCommonTables(const Statement& s, const std::function<TranslatedDml()>& body) {
    if (s.with.empty()) {
        return body();
    }
    std::size_t mark = ctes_.size();
    std::string with;
    for (const CommonTable& c : s.with) {
        with += (with.empty() ? "WITH " : ", ") + commonTable(c, nullptr);
    }
    TranslatedDml out = body();
    ctes_.erase(ctes_.begin() + static_cast<std::ptrdiff_t>(mark), ctes_.end());
    out.with = with;
    out.sql = with + out.sql;
    return out;
}

void Translator::keepFromTables(TranslatedDml& out, const Scope& scope, const Source& target, std::string rows) {
    for (const Source& src : scope.sources) {
        if (&src != &target) {
            out.fromSources.push_back(src);
        }
    }
    out.fromRows = std::move(rows);
    out.targetSqlAlias = target.sqlAlias;
}

TranslatedDml Translator::updateRows(const Statement& s) {
    TranslatedDml out;
    Scope scope;
    std::string from;
    const Source* targetSource = nullptr;
    std::string targetName = s.target.back();
    if (!s.from.empty()) {
        from = fromClause(s.from, scope);
        for (const Source& src : scope.sources) {
            if (src.table && (sameName(src.alias, targetName) ||
                              (src.alias == src.tableName && sameName(src.tableName, targetName)))) {
                targetSource = &src;
                break;
            }
        }
        if (!targetSource) {
            for (const Source& src : scope.sources) {
                if (src.table && sameName(src.tableName, targetName)) {
                    targetSource = &src;
                    break;
                }
            }
        }
        if (!targetSource) {
            TableRef extra;
            extra.parts = s.target;
            from += ", " + namedSource(extra, scope);
            targetSource = &scope.sources.back();
        }
    } else {
        TableRef only;
        only.parts = s.target;
        namedSource(only, scope);
        targetSource = &scope.sources.back();
        if (!targetSource->table) {
            raiseError(4405, "View or function '" + targetName +
                                 "' is not updatable because the modification affects multiple base tables.");
        }
    }
    if (!targetSource->table) {
        raiseError(4405, "View or function '" + targetName +
                             "' is not updatable because the modification affects multiple base tables.");
    }
    const TableDef& t = *targetSource->table;
    out.targetTable = t.ref();
    std::vector<std::pair<const ColumnDef*, std::string>> sets;
    // SET @v = expr and SET @v = column = expr assign the variable row by row.
    struct RestoreLive {
        std::set<std::string>& target;
        std::set<std::string> saved;
        ~RestoreLive() { target = saved; }
    } restoreLive{liveVariables_, liveVariables_};
    for (const SetClause& c : s.sets) {
        if (!c.variable.empty()) {
            if (!session_.findVariable(c.variable)) {
                raiseError(137, "Must declare the scalar variable \"@" + c.variable + "\".", 15);
            }
            liveVariables_.insert(nameKey(c.variable));
        }
    }
    std::vector<std::string> variableAssignments;  // each opens a tsql_setvar_then( call
    for (const SetClause& c : s.sets) {
        if (!c.variable.empty() && c.column.empty()) {
            Sql value = expr(*c.value, scope);
            variableAssignments.push_back("tsql_setvar_then(" + quoteString(c.variable) + ", " +
                                          quoteString(c.op) + ", " + value.text + ", " +
                                          typeCode(value.type) + ", ");
            continue;
        }
        const ColumnDef* col = t.findColumn(c.column.back());
        if (!col) {
            raiseError(207, "Invalid column name '" + c.column.back() + "'.");
        }
        if (col->isComputed()) {
            raiseError(271, "The column \"" + col->name +
                                "\" cannot be modified because it is either a computed column or is the "
                                "result of a UNION operator.");
        }
        if (col->identity) {
            raiseError(8102, "Cannot update identity column '" + col->name + "'.");
        }
        std::string v;
        if (c.value->kind == ExprKind::Default) {
            v = defaultFor(*col, t);
        } else {
            Sql value = expr(*c.value, scope);
            if (c.op != "=") {
                // SET a += x is SET a = a + x.
                Expr current;
                current.kind = ExprKind::Column;
                current.parts = {targetSource->alias, col->name};
                value = binaryOp(c.op.substr(0, 1), column(current, scope), value);
            }
            if (value.isAggregate) {
                raiseError(157, "An aggregate may not appear in the set list of an UPDATE statement.");
            }
            v = assignToColumn(value, *col, t.name).text;
        }
        if (!c.variable.empty()) {
            v = "tsql_setvar_then(" + quoteString(c.variable) + ", '=', " + v + ", " + typeCode(col->type) +
                ", " + v + ")";
        }
        sets.emplace_back(col, v);
    }
    if (!variableAssignments.empty()) {
        if (sets.empty()) {
            // Only variables are set: write a column back unchanged to run the assignments per row.
            for (const auto& col : t.columns) {
                if (!col.isComputed() && !col.identity) {
                    sets.emplace_back(&col, qualified(*targetSource, col.name));
                    break;
                }
            }
        }
        if (sets.empty()) {
            raiseError(102, "Incorrect syntax near 'SET'.", 15);
        }
        std::string wrapped = sets.front().second;
        for (auto it = variableAssignments.rbegin(); it != variableAssignments.rend(); ++it) {
            wrapped = *it + wrapped + ")";
        }
        sets.front().second = wrapped;
    }
    std::string where;
    if (s.where) {
        where = expr(*s.where, scope).text;
    }
    std::string limit = s.top ? " LIMIT " + expr(*s.top, scope).text : "";
    if (s.from.empty()) {
        std::string sql =
            "UPDATE " + t.sqliteName() + " AS " + quoteIdentifier(targetSource->alias) + " SET ";
        for (std::size_t i = 0; i < sets.size(); ++i) {
            sql += (i ? ", " : "") + quoteIdentifier(sets[i].first->name) + " = " + sets[i].second;
        }
        out.targetRows = "SELECT rowid FROM " + t.sqliteName() + " AS " + quoteIdentifier(targetSource->alias) +
                         (where.empty() ? "" : " WHERE " + where) + limit;
        if (!limit.empty()) {
            sql += " WHERE rowid IN (" + out.targetRows + ")";
        } else if (!where.empty()) {
            sql += " WHERE " + where;
        }
        out.sql = sql;
        return out;
    }
    std::string sub = "SELECT " + quoteIdentifier(targetSource->sqlAlias) + ".rowid AS \"__rid\"";
    for (std::size_t i = 0; i < sets.size(); ++i) {
        sub += ", " + sets[i].second + " AS \"__v" + std::to_string(i) + "\"";
    }
    sub += " FROM " + from + (where.empty() ? "" : " WHERE " + where) + limit;
    std::string sql = "UPDATE " + t.sqliteName() + " AS \"__t\" SET ";
    for (std::size_t i = 0; i < sets.size(); ++i) {
        sql += (i ? ", " : "") + quoteIdentifier(sets[i].first->name) + " = \"__src\".\"__v" +
               std::to_string(i) + "\"";
    }
    sql += " FROM (" + sub + ") AS \"__src\" WHERE \"__t\".rowid = \"__src\".\"__rid\"";
    out.sql = sql;
    out.targetRows = "SELECT \"__rid\" FROM (" + sub + ")";
    keepFromTables(out, scope, *targetSource, " FROM " + from + (where.empty() ? "" : " WHERE " + where) + limit);
    return out;
}

// OUTPUT items over `inserted` (the rows as the statement left them) and `deleted` (as they were).
void Translator::output(const Statement& s, TranslatedDml& d) {
    if (s.output.empty() && !s.checkCondition) {
        return;
    }
    const TableDef* t = session_.catalog().findTable(d.targetTable);
    if (!t) {
        raiseError(208, "Invalid object name '" + d.targetTable + "'.");
    }
    if (s.outputInto.empty() && !s.output.empty()) {
        for (const ModuleDef* trigger : session_.catalog().triggersOn(t->ref())) {
            if (!trigger->disabled) {
                raiseError(334, "The target table '" + qualifiedName(t->ref()) +
                                    "' of the DML statement cannot have any enabled triggers if the statement "
                                    "contains an OUTPUT clause without INTO clause.");
            }
        }
    }
    Scope scope;
    auto addSource = [&](const std::string& alias, const std::string& sqlAlias) {
        Source src;
        src.alias = alias;
        src.sqlAlias = sqlAlias;
        src.table = t;
        for (const ColumnDef& c : t->columns) {
            src.columns.push_back({c.name, c.type, ""});
        }
        scope.sources.push_back(std::move(src));
    };
    if (s.kind != StatementKind::Delete) {
        addSource("inserted", "");
    }
    if (s.kind == StatementKind::Delete) {
        addSource("deleted", "");
    } else if (s.kind == StatementKind::Update) {
        addSource("deleted", kOldRowAlias);
    }
    for (Source src : d.fromSources) {
        src.sqlAlias = kFromRowAlias + src.sqlAlias;
        scope.sources.push_back(std::move(src));
    }
    outputFromColumns_.clear();
    outputFromBase_ = t->columns.size();
    std::string list;
    bool oldRows = false;
    for (const SelectItem& item : s.output) {
        if (item.star) {
            bool any = false;
            for (const Source& src : scope.sources) {
                if (!item.starQualifier.empty() && !sameName(src.alias, item.starQualifier)) {
                    continue;
                }
                any = true;
                for (const SourceColumn& c : src.columns) {
                    Expr ref;
                    ref.kind = ExprKind::Column;
                    ref.parts = {src.alias, c.name};
                    Sql v = column(ref, scope);
                    oldRows = oldRows || src.sqlAlias == kOldRowAlias || src.sqlAlias.rfind(kFromRowAlias, 0) == 0;
                    list += (list.empty() ? "" : ", ") + v.text;
                    d.outputColumns.push_back({c.name, c.type});
                }
            }
            if (!any) {
                raiseError(4104, "The multi-part identifier \"" + item.starQualifier + "\" could not be bound.");
            }
            continue;
        }
        Sql v = expr(*item.expr, scope);
        oldRows = oldRows || v.text.find("tsql_output_old(") != std::string::npos;
        std::string name = item.alias;
        if (name.empty() && item.expr->kind == ExprKind::Column) {
            name = item.expr->parts.back();
        }
        list += (list.empty() ? "" : ", ") + v.text;
        d.outputColumns.push_back({name, v.type});
    }
    if (s.checkCondition) {
        list += (list.empty() ? "" : ", ") + std::string("(CASE WHEN ") + expr(*s.checkCondition, scope).text +
                " THEN 1 ELSE 0 END)";
        d.outputColumns.push_back({"__check", {TypeId::Int}});
        d.checkColumn = true;
    }
    d.sql += " RETURNING " + list;
    if (oldRows) {
        // rowid first, then every column of the table, then the FROM columns named
        bool joined = !d.fromRows.empty();
        std::string prefix = joined ? quoteIdentifier(d.targetSqlAlias) + "." : "";
        std::string cols = prefix + "rowid";
        d.oldRowsColumns.push_back({"rowid", {TypeId::BigInt}});
        for (const ColumnDef& c : t->columns) {
            cols += ", " + prefix + quoteIdentifier(c.name);
            d.oldRowsColumns.push_back({c.name, c.type});
        }
        for (std::size_t i = 0; i < outputFromColumns_.size(); ++i) {
            cols += ", " + outputFromColumns_[i];
            d.oldRowsColumns.push_back({"__from" + std::to_string(i), fromColumnType(d, outputFromColumns_[i])});
        }
        d.oldRowsSql = d.with + (joined ? "SELECT " + cols + d.fromRows
                              : "SELECT " + cols + " FROM " + t->sqliteName() + " WHERE rowid IN (" + d.targetRows + ")");
    }
}

TypeInfo Translator::fromColumnType(const TranslatedDml& d, const std::string& qualifiedText) const {
    for (const Source& src : d.fromSources) {
        for (const SourceColumn& c : src.columns) {
            if (qualified(src, c.sqlName.empty() ? c.name : c.sqlName) == qualifiedText) {
                return c.type;
            }
        }
    }
    return {TypeId::SqlVariant};
}

TranslatedDml Translator::removeRows(const Statement& s) {
    TranslatedDml out;
    Scope scope;
    std::string targetName = s.target.back();
    if (s.from.empty()) {
        TableRef only;
        only.parts = s.target;
        namedSource(only, scope);
        const Source& src = scope.sources.back();
        if (!src.table) {
            raiseError(4405, "View or function '" + targetName +
                                 "' is not updatable because the modification affects multiple base tables.");
        }
        out.targetTable = src.table->ref();
        std::string where = s.where ? expr(*s.where, scope).text : "";
        std::string alias = quoteIdentifier(src.alias);
        if (s.top) {
            out.sql = "DELETE FROM " + src.table->sqliteName() + " WHERE rowid IN (SELECT rowid FROM " +
                      src.table->sqliteName() + " AS " + alias + (where.empty() ? "" : " WHERE " + where) +
                      " LIMIT " + expr(*s.top, scope).text + ")";
        } else {
            out.sql = "DELETE FROM " + src.table->sqliteName() + " AS " + alias +
                      (where.empty() ? "" : " WHERE " + where);
        }
        return out;
    }
    std::string from = fromClause(s.from, scope);
    const Source* target = nullptr;
    for (const Source& src : scope.sources) {
        if (src.table && sameName(src.alias, targetName)) {
            target = &src;
            break;
        }
    }
    if (!target) {
        for (const Source& src : scope.sources) {
            if (src.table && sameName(src.tableName, targetName)) {
                target = &src;
                break;
            }
        }
    }
    if (!target) {
        TableRef extra;
        extra.parts = s.target;
        from += ", " + namedSource(extra, scope);
        target = &scope.sources.back();
    }
    if (!target->table) {
        raiseError(4405, "View or function '" + targetName +
                             "' is not updatable because the modification affects multiple base tables.");
    }
    out.targetTable = target->table->ref();
    std::string where = s.where ? " WHERE " + expr(*s.where, scope).text : "";
    std::string limit = s.top ? " LIMIT " + expr(*s.top, scope).text : "";
    out.sql = "DELETE FROM " + target->table->sqliteName() + " WHERE rowid IN (SELECT " +
              quoteIdentifier(target->sqlAlias) + ".rowid FROM " + from + where + limit + ")";
    keepFromTables(out, scope, *target, " FROM " + from + where + limit);
    return out;
}

}  // namespace tsql
