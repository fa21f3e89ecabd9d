#include "parser/Parser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <set>

#include "exec/Errors.h"
#include "ast/ObjectRef.h"
#include "parser/Lexer.h"
#include "types/Collation.h"
#include "types/Decimal.h"
#include "types/TypeSystem.h"

namespace tsql {

namespace {

constexpr int kMaxDepth = 600;

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return r;
}

const std::set<std::string>& reservedWords() {
    static const std::set<std::string> words = {
        "ADD",        "ALTER",      "AND",        "AS",      "ASC",        "BEGIN",       "BETWEEN",
        "BREAK",      "BY",         "CASE",       "CLOSE",   "COMMIT",     "CONTINUE",    "CREATE",
        "CROSS",      "DEALLOCATE", "DECLARE",    "DEFAULT", "DELETE",     "DESC",        "DISTINCT",
        "DROP",       "ELSE",       "END",        "EXCEPT",  "EXEC",       "EXECUTE",     "EXISTS",
        "FETCH",      "FOR",        "FROM",       "FULL",    "GO",         "GOTO",        "GROUP",
        "HAVING",     "IF",         "IN",         "INNER",   "INSERT",     "INTERSECT",   "INTO",
        "IS",         "JOIN",       "LEFT",       "LIKE",    "NOT",        "NULL",        "ON",
        "OPEN",       "OPTION",     "OR",         "ORDER",   "OUTER",      "PRINT",       "RAISERROR",
        "RETURN",     "RIGHT",      "ROLLBACK",   "SAVE",    "SELECT",     "SET",         "THEN",
        "TRUNCATE",   "UNION",      "UPDATE",     "USE",     "VALUES",     "WHEN",        "WHERE",
        "WHILE",      "WITH",       "THROW",      "TOP",     "APPLY",      "PIVOT",       "OUTPUT",
        "REVOKE",     "GRANT",      "DENY",       "WAITFOR", "CHECKPOINT", "PROCEDURE",   "PROC",
        "TABLE",      "VIEW",       "INDEX",      "PRIMARY", "KEY",        "UNIQUE",      "CHECK",
        "CONSTRAINT", "FOREIGN",    "REFERENCES", "COLLATE", "TRAN",       "TRANSACTION", "CURSOR"};
    return words;
}

bool startsExpression(const Token& t) {
    switch (t.kind) {
        case TokenKind::Number:
        case TokenKind::String:
        case TokenKind::Binary:
        case TokenKind::Variable:
        case TokenKind::GlobalVariable:
        case TokenKind::QuotedName:
            return true;
        case TokenKind::Symbol:
            return t.text == "(" || t.text == "-" || t.text == "+" || t.text == "~";
        default:
            return false;
    }
}

}  // namespace

Parser::Parser(std::string_view text, bool quotedIdentifier) : text_(text), quotedIdentifier_(quotedIdentifier) {
    tokens_ = Lexer(text, quotedIdentifier).tokenize();
}

Parser::Parser(std::string_view text, std::vector<Token> tokens, bool quotedIdentifier)
    : text_(text), tokens_(std::move(tokens)), collectLiterals_(true), quotedIdentifier_(quotedIdentifier) {}

void Parser::useLiteral(std::size_t token, Expr* node) {
    if (collectLiterals_) {
        literalUses_.push_back({token, node});
    }
}

void Parser::fixLiterals(std::size_t mark) {
    if (mark < literalUses_.size()) {
        literalUses_.resize(mark);
    }
}

void Parser::noteLiterals(Batch& batch) const {
    std::vector<Expr*> byToken(tokens_.size(), nullptr);
    if (!keepLiterals_) {
        for (const LiteralUse& use : literalUses_) {
            byToken[use.token] = use.node;
        }
    }
    for (std::size_t i = 0; i < tokens_.size(); ++i) {
        if (tokens_[i].kind == TokenKind::Number || tokens_[i].kind == TokenKind::String) {
            batch.literals.push_back({byToken[i]});
            if (byToken[i]) {
                byToken[i]->parameter = true;
            }
        }
    }
}

Batch parseBatch(std::string_view text, bool quotedIdentifier) {
    return Parser(text, quotedIdentifier).parseBatch();
}

// ---------------------------------------------------------------- tokens

const Token& Parser::peek(std::size_t ahead) const {
    std::size_t i = std::min(pos_ + ahead, tokens_.size() - 1);
    return tokens_[i];
}

const Token& Parser::next() {
    const Token& t = tokens_[pos_];
    if (pos_ + 1 < tokens_.size()) {
        ++pos_;
    }
    return t;
}

// [IF EXISTS] of a DROP.
bool Parser::acceptIfExists() {
    if (isKeyword("IF") && isKeyword("EXISTS", 1)) {
        next();
        next();
        return true;
    }
    return false;
}

bool Parser::isKeyword(std::string_view kw, std::size_t ahead) const {
    const Token& t = peek(ahead);
    if (t.kind != TokenKind::Identifier || t.text.size() != kw.size()) {
        return false;
    }
    for (std::size_t i = 0; i < kw.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(t.text[i])) != kw[i]) {
            return false;
        }
    }
    return true;
}

bool Parser::acceptKeyword(std::string_view kw) {
    if (isKeyword(kw)) {
        next();
        return true;
    }
    return false;
}

void Parser::expectKeyword(std::string_view kw) {
    if (!acceptKeyword(kw)) {
        syntaxError();
    }
}

bool Parser::isSymbol(std::string_view s, std::size_t ahead) const {
    const Token& t = peek(ahead);
    return t.kind == TokenKind::Symbol && t.text == s;
}

bool Parser::acceptSymbol(std::string_view s) {
    if (isSymbol(s)) {
        next();
        return true;
    }
    return false;
}

void Parser::expectSymbol(std::string_view s) {
    if (!acceptSymbol(s)) {
        syntaxError();
    }
}

void Parser::syntaxError() const {
    const Token& t = peek();
    const Token& at = t.kind == TokenKind::End && pos_ > 0 ? tokens_[pos_ - 1] : t;
    if (isReserved(at)) {
        SqlError e = makeError(156, "Incorrect syntax near the keyword '" + upper(at.text) + "'.", 15);
        Message m = e.message();
        m.line = at.line;
        throw SqlError(m);
    }
    // A string is named by its text, as SQL Server names it.
    raiseSyntaxError(at.kind == TokenKind::String ? at.text.substr(0, 128) : at.raw, at.line);
}

bool Parser::isReserved(const Token& t) const {
    return t.kind == TokenKind::Identifier && reservedWords().count(upper(t.text)) > 0;
}

bool Parser::atStatementEnd() const {
    const Token& t = peek();
    return t.kind == TokenKind::End || isSymbol(";") || isReserved(t);
}

std::string Parser::parseName() {
    const Token& t = peek();
    if (t.kind == TokenKind::QuotedName || (t.kind == TokenKind::Identifier && !isReserved(t))) {
        return next().text;
    }
    syntaxError();
}

// qualified_name := name { '.' [name] }
std::vector<std::string> Parser::parseQualifiedName() {
    std::vector<std::string> parts;
    if (peek().kind == TokenKind::Variable) {
        parts.push_back("@" + next().text);  // a table variable
        return parts;
    }
    parts.push_back(parseName());
    while (isSymbol(".")) {
        next();
        if (isSymbol(".")) {
            parts.emplace_back();
            continue;
        }
        const Token& t = peek();
        if (t.kind == TokenKind::Identifier || t.kind == TokenKind::QuotedName) {
            parts.push_back(next().text);  // reserved words are fine after a dot
        } else if (isSymbol("*")) {
            break;  // t.* handled by the caller
        } else {
            syntaxError();
        }
    }
    if (parts.size() > 4) {
        syntaxError();
    }
    return parts;
}

std::string Parser::textBetween(std::size_t fromToken, std::size_t toToken) const {
    std::size_t from = tokens_[fromToken].offset;
    std::size_t to = toToken < tokens_.size() ? tokens_[toToken].offset : text_.size();
    if (toToken > fromToken && toToken <= tokens_.size()) {
        const Token& last = tokens_[toToken - 1];
        to = last.offset + last.length;
    }
    return std::string(text_.substr(from, to - from));
}

// An expression's text to keep (a default, a CHECK, a computed column): a string read in double
// quotes (QUOTED_IDENTIFIER OFF) is written in apostrophes, so that the text means the same
// whatever the setting when it is read again.
std::string Parser::expressionText(std::size_t fromToken, std::size_t toToken) const {
    std::string r;
    std::size_t copied = fromToken < tokens_.size() ? tokens_[fromToken].offset : text_.size();
    for (std::size_t i = fromToken; i < toToken && i < tokens_.size(); ++i) {
        const Token& t = tokens_[i];
        if (t.kind == TokenKind::String && t.length > 0 && text_[t.offset] == '"') {
            r.append(text_.substr(copied, t.offset - copied));
            r += '\'';
            for (char c : t.text) {
                r += c;
                if (c == '\'') {
                    r += '\'';
                }
            }
            r += '\'';
            copied = t.offset + t.length;
        }
    }
    if (r.empty()) {
        return textBetween(fromToken, toToken);
    }
    std::string rest = textBetween(fromToken, toToken);
    const std::size_t start = tokens_[fromToken].offset;
    return r + rest.substr(copied - start);
}

void Parser::enter() {
    if (++depth_ > kMaxDepth) {
        SqlError e = makeError(191,
                               "Some part of your SQL statement is nested too deeply. Rewrite the query or "
                               "break it up into smaller queries.",
                               15);
        Message m = e.message();
        m.line = peek().line;
        throw SqlError(m);
    }
}

// ---------------------------------------------------------------- statements

Batch Parser::parseBatch() {
    Batch batch;
    while (peek().kind != TokenKind::End) {
        if (acceptSymbol(";")) {
            continue;
        }
        batch.statements.push_back(parseStatement());
    }
    if (collectLiterals_) {
        noteLiterals(batch);
    }
    checkLabels(batch.statements);
    batch.quotedIdentifierAfter = quotedIdentifierAfter_;
    return batch;
}

namespace {

[[noreturn]] void labelError(int number, const std::string& text, int line) {
    Message m = makeError(number, text, 15).message();
    m.line = line;
    throw SqlError(m);
}

void collectLabels(const Statement& st, std::set<std::string>& labels, std::vector<const Statement*>& gotos) {
    if (st.kind == StatementKind::Label && !labels.insert(upper(st.name)).second) {
        labelError(132,
                   "The label '" + st.name +
                       "' has already been declared. Label names must be unique within a query batch or stored "
                       "procedure.",
                   st.line);
    }
    if (st.kind == StatementKind::Goto) {
        gotos.push_back(&st);
    }
    for (const auto* list : {&st.body, &st.catchBody}) {
        for (const auto& inner : *list) {
            collectLabels(*inner, labels, gotos);
        }
    }
    for (const Statement* branch : {st.thenBranch.get(), st.elseBranch.get()}) {
        if (branch) {
            collectLabels(*branch, labels, gotos);
        }
    }
}

}  // namespace

// Labels are unique in a batch (132) and every GOTO names one of them (133).
void Parser::checkLabels(const std::vector<StatementPtr>& statements) {
    std::set<std::string> labels;
    std::vector<const Statement*> gotos;
    for (const auto& st : statements) {
        collectLabels(*st, labels, gotos);
    }
    for (const Statement* g : gotos) {
        if (!labels.count(upper(g->name))) {
            labelError(133, "A GOTO statement references the label '" + g->name + "' but the label has not been declared.",
                       g->line);
        }
    }
}

// statement := select | insert | update | delete | ddl | control flow ...
StatementPtr Parser::parseStatement() {
    enter();
    std::size_t start = pos_;
    int line = peek().line;
    const bool outerLocks = lockingHints_;
    lockingHints_ = false;
    StatementPtr s;
    const Token& t = peek();
    if (isSymbol("(")) {
        s = parseSelectStatement();
    } else if (t.kind != TokenKind::Identifier) {
        syntaxError();
    } else if (isSymbol(":", 1) && !isReserved(t)) {
        s = std::make_unique<Statement>();
        s->kind = StatementKind::Label;
        s->name = next().text;
        next();
    } else if (isKeyword("GOTO")) {
        next();
        s = std::make_unique<Statement>();
        s->kind = StatementKind::Goto;
        s->name = parseName();
    } else if (isKeyword("SELECT")) {
        s = parseSelectStatement();
    } else if (isKeyword("WITH")) {
        s = parseWith();
    } else if (isKeyword("INSERT")) {
        s = parseInsert();
    } else if (isKeyword("UPDATE")) {
        s = parseUpdate();
    } else if (isKeyword("DELETE")) {
        s = parseDelete();
    } else if (isKeyword("TRUNCATE")) {
        s = parseTruncate();
    } else if (isKeyword("CREATE")) {
        s = parseCreate();
    } else if (isKeyword("ALTER")) {
        s = parseAlter();
    } else if (isKeyword("DROP")) {
        s = parseDrop();
    } else if (isKeyword("DECLARE")) {
        s = parseDeclare();
    } else if (isKeyword("SET")) {
        s = parseSet();
    } else if (isKeyword("IF")) {
        s = parseIf();
    } else if (isKeyword("WHILE")) {
        s = parseWhile();
    } else if (isKeyword("BEGIN")) {
        s = parseBegin();
    } else if (isKeyword("BREAK") || isKeyword("CONTINUE")) {
        s = std::make_unique<Statement>();
        s->kind = isKeyword("BREAK") ? StatementKind::Break : StatementKind::Continue;
        next();
    } else if (isKeyword("RETURN")) {
        s = parseReturn();
    } else if (isKeyword("EXEC") || isKeyword("EXECUTE")) {
        s = parseExec();
    } else if (isKeyword("MERGE")) {
        s = parseMerge();
    } else if (isKeyword("RAISERROR")) {
        s = parseRaisError();
    } else if (isKeyword("THROW")) {
        s = parseThrow();
    } else if (isKeyword("PRINT")) {
        next();
        s = std::make_unique<Statement>();
        s->kind = StatementKind::Print;
        s->value = parseExpr();
    } else if (isKeyword("COMMIT")) {
        s = parseTransaction(StatementKind::CommitTran);
    } else if (isKeyword("ROLLBACK")) {
        s = parseTransaction(StatementKind::RollbackTran);
    } else if (isKeyword("SAVE")) {
        s = parseTransaction(StatementKind::SaveTran);
    } else if (isKeyword("OPEN")) {
        s = parseCursorStatement(StatementKind::OpenCursor);
    } else if (isKeyword("CLOSE")) {
        s = parseCursorStatement(StatementKind::CloseCursor);
    } else if (isKeyword("DEALLOCATE")) {
        s = parseCursorStatement(StatementKind::DeallocateCursor);
    } else if (isKeyword("FETCH")) {
        s = parseFetch();
    } else if (isKeyword("USE")) {
        next();
        parseName();
        s = std::make_unique<Statement>();
    } else if ((isKeyword("ENABLE") || isKeyword("DISABLE")) && isKeyword("TRIGGER", 1)) {
        s = parseSwitchTrigger();
    } else if (!isReserved(t)) {
        // A bare procedure name as the first statement of a batch runs it, as in SQL Server.
        if (start == 0) {
            s = parseExec();
        } else {
            syntaxError();
        }
    } else {
        syntaxError();
    }
    s->line = line;
    s->text = textBetween(start, pos_);
    s->locksForUpdate = lockingHints_;
    lockingHints_ = outerLocks || lockingHints_;
    leave();
    return s;
}

StatementPtr Parser::parseStatementOrBlock() {
    while (acceptSymbol(";")) {
    }
    if (peek().kind == TokenKind::End) {
        syntaxError();
    }
    return parseStatement();
}

StatementPtr Parser::parseSelectStatement() {
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::Select;
    s->select = parseSelect();
    return s;
}

// with := WITH cte_name [(cols)] AS '(' select ')' {, ...} (select | insert | update | delete)
StatementPtr Parser::parseWith() {
    expectKeyword("WITH");
    std::vector<CommonTable> ctes;
    do {
        CommonTable c;
        c.name = parseName();
        if (isSymbol("(")) {
            c.columns = parseColumnList();
        }
        expectKeyword("AS");
        expectSymbol("(");
        c.query = parseSelect();
        expectSymbol(")");
        ctes.push_back(std::move(c));
    } while (acceptSymbol(","));
    StatementPtr s;
    auto giveTo = [&](SelectStmt& q) {
        for (auto& c : q.with) {
            ctes.push_back(std::move(c));
        }
        for (auto& c : ctes) {
            c.maxRecursion = q.maxRecursion;
        }
        q.with = std::move(ctes);
    };
    if (isKeyword("SELECT") || isSymbol("(")) {
        s = parseSelectStatement();
        giveTo(*s->select);
        return s;
    }
    if (isKeyword("INSERT")) {
        s = parseInsert();
        if (s->select) {  // the query that gives the rows sees them
            giveTo(*s->select);
            return s;
        }
    } else if (isKeyword("MERGE")) {
        s = parseMerge();
    } else if (isKeyword("UPDATE")) {
        s = parseUpdate();
    } else if (isKeyword("DELETE")) {
        s = parseDelete();
    } else {
        syntaxError();
    }
    for (auto& c : ctes) {
        c.maxRecursion = s->maxRecursion;
    }
    s->with = std::move(ctes);
    return s;
}

void Parser::skipParenthesized() {
    expectSymbol("(");
    int depth = 1;
    while (depth > 0) {
        skipToken(depth);
    }
}

// One token inside parentheses, `depth` of them open.
void Parser::skipToken(int& depth) {
    const Token& t = next();
    if (t.kind == TokenKind::End) {
        syntaxError();
    }
    if (t.kind == TokenKind::Symbol && t.text == "(") {
        ++depth;
    } else if (t.kind == TokenKind::Symbol && t.text == ")") {
        --depth;
    }
}

// column_list := '(' name {, name} ')'
std::vector<std::string> Parser::parseColumnList() {
    std::vector<std::string> cols;
    expectSymbol("(");
    do {
        cols.push_back(parseName());
        if (!acceptKeyword("ASC")) {
            acceptKeyword("DESC");
        }
    } while (acceptSymbol(","));
    expectSymbol(")");
    return cols;
}

// insert := INSERT [TOP (n)] [INTO] name [WITH (hints)] [column_list]
//           (VALUES row {, row} | select | DEFAULT VALUES | EXEC ...)
StatementPtr Parser::parseInsert() {
    expectKeyword("INSERT");
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::Insert;
    s->top = parseOptionalTop();
    acceptKeyword("INTO");
    s->target = parseQualifiedName();
    if (isKeyword("WITH") && isSymbol("(", 1)) {
        next();
        skipParenthesized();
    }
    if (isSymbol("(") && !isKeyword("SELECT", 1)) {
        s->columns = parseColumnList();
    }
    parseOutput(*s);
    if (acceptKeyword("VALUES")) {
        do {
            expectSymbol("(");
            std::vector<ExprPtr> row;
            do {
                row.push_back(parseExprOrDefault());
            } while (acceptSymbol(","));
            expectSymbol(")");
            s->rows.push_back(std::move(row));
        } while (acceptSymbol(","));
    } else if (acceptKeyword("DEFAULT")) {
        expectKeyword("VALUES");
        s->defaultValues = true;
    } else if (isKeyword("EXEC") || isKeyword("EXECUTE")) {
        s->insertExec = parseExec();
    } else if (isKeyword("SELECT") || isSymbol("(")) {
        s->select = parseSelect();
    } else if (isKeyword("WITH")) {
        auto w = parseWith();
        if (w->kind != StatementKind::Select) {
            syntaxError();
        }
        s->select = std::move(w->select);
    } else {
        syntaxError();
    }
    return s;
}

// top_count := expr ")"   (after "TOP (")
// The count keeps its literals in the text: a plan made for TOP (5) must not serve TOP (500).
// [TOP (n)] of INSERT, UPDATE, DELETE and MERGE: the count, or null.
ExprPtr Parser::parseOptionalTop() {
    if (!acceptKeyword("TOP")) {
        return nullptr;
    }
    expectSymbol("(");
    return parseTopCount();
}

ExprPtr Parser::parseTopCount() {
    std::size_t mark = literalMark();
    ExprPtr count = parseExpr();
    fixLiterals(mark);
    expectSymbol(")");
    return count;
}

// update := UPDATE [TOP (n)] name [WITH (hints)] SET set_clause {, set_clause} [FROM from] [WHERE expr]
StatementPtr Parser::parseUpdate() {
    expectKeyword("UPDATE");
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::Update;
    s->top = parseOptionalTop();
    s->target = parseQualifiedName();
    skipTableHints();
    expectKeyword("SET");
    parseSetList(*s);
    parseOutput(*s);
    parseFromWhereOption(*s);
    return s;
}

// delete := DELETE [TOP (n)] [FROM] name [FROM from] [WHERE expr]
StatementPtr Parser::parseDelete() {
    expectKeyword("DELETE");
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::Delete;
    s->top = parseOptionalTop();
    acceptKeyword("FROM");
    s->target = parseQualifiedName();
    skipTableHints();
    parseOutput(*s);
    parseFromWhereOption(*s);
    return s;
}

// from_where_option := [FROM from] [WHERE condition] [OPTION (...)]   (the end of UPDATE and DELETE)
void Parser::parseFromWhereOption(Statement& s) {
    if (acceptKeyword("FROM")) {
        s.from = parseFrom();
    }
    if (acceptKeyword("WHERE")) {
        s.where = parseCondition();
    }
    if (isKeyword("OPTION")) {
        s.maxRecursion = parseQueryOptions();
    }
}

// OPTION ( hint {, hint} ): MAXRECURSION n is kept (its number stays in the batch's shape); the
// other hints are accepted and left to the engine.
int Parser::parseQueryOptions() {
    expectKeyword("OPTION");
    expectSymbol("(");
    int maxRecursion = -1;
    int depth = 1;
    while (depth > 0) {
        if (depth == 1 && acceptKeyword("MAXRECURSION")) {
            std::size_t mark = literalMark();
            ExprPtr n = parseExpr();
            fixLiterals(mark);
            if (n->kind != ExprKind::Literal || !n->literal.isInteger() || n->literal.asInteger() < 0) {
                syntaxError();
            }
            if (n->literal.asInteger() > 32767) {
                raiseError(310, "The value " + std::to_string(n->literal.asInteger()) +
                                    " specified for the MAXRECURSION option exceeds the allowed maximum of 32767.",
                           15);
            }
            maxRecursion = static_cast<int>(n->literal.asInteger());
            continue;
        }
        skipToken(depth);
    }
    return maxRecursion;
}

// set_list := set_clause {, set_clause}
void Parser::parseSetList(Statement& s) {
    do {
        SetClause c;
        if (peek().kind == TokenKind::Variable) {
            c.variable = next().text;
            const Token& op = next();
            if (op.kind != TokenKind::Symbol || op.text.back() != '=') {
                syntaxError();
            }
            c.op = op.text;
            // SET @v = column = expr
            if ((peek().kind == TokenKind::Identifier || peek().kind == TokenKind::QuotedName) &&
                isSymbol("=", 1)) {
                c.column.push_back(next().text);
                next();
            }
        } else {
            c.column = parseQualifiedName();
            const Token& op = next();
            if (op.kind != TokenKind::Symbol || op.text.back() != '=') {
                syntaxError();
            }
            c.op = op.text;
        }
        if (acceptKeyword("DEFAULT")) {
            c.value = std::make_unique<Expr>();
            c.value->kind = ExprKind::Default;
        } else {
            c.value = parseExpr();
        }
        s.sets.push_back(std::move(c));
    } while (acceptSymbol(","));
}

// merge := MERGE [TOP (n)] [INTO] target [[AS] alias] USING table_source ON condition
//          { WHEN MATCHED [AND condition] THEN {UPDATE SET set_list | DELETE}
//          | WHEN NOT MATCHED [BY TARGET] [AND condition] THEN INSERT {[(columns)] VALUES (expr {, expr}) | DEFAULT VALUES}
//          | WHEN NOT MATCHED BY SOURCE [AND condition] THEN {UPDATE SET set_list | DELETE} }
//          [OUTPUT ...] ';'
// The engine runs it as statements built from copies of its parts, so its literals keep their values.
StatementPtr Parser::parseMerge() {
    std::size_t mark = literalMark();
    expectKeyword("MERGE");
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::Merge;
    s->top = parseOptionalTop();
    acceptKeyword("INTO");
    s->target = parseQualifiedName();
    skipTableHints();
    acceptKeyword("AS");
    if (peek().kind == TokenKind::Identifier && !isReserved(peek()) && !isKeyword("USING")) {
        s->name = next().text;
    } else if (peek().kind == TokenKind::QuotedName) {
        s->name = next().text;
    }
    expectKeyword("USING");
    s->mergeSource = parseTableSource();
    expectKeyword("ON");
    s->condition = parseCondition();
    if (!isKeyword("WHEN")) {
        syntaxError();
    }
    while (acceptKeyword("WHEN")) {
        MergeClause c;
        if (acceptKeyword("NOT")) {
            expectKeyword("MATCHED");
            c.when = MergeClause::When::NotMatchedByTarget;
            if (acceptKeyword("BY")) {
                if (acceptKeyword("SOURCE")) {
                    c.when = MergeClause::When::NotMatchedBySource;
                } else {
                    expectKeyword("TARGET");
                }
            }
        } else {
            expectKeyword("MATCHED");
        }
        if (acceptKeyword("AND")) {
            c.condition = parseCondition();
        }
        expectKeyword("THEN");
        if (c.when == MergeClause::When::NotMatchedByTarget) {
            expectKeyword("INSERT");
            c.action = MergeClause::Action::Insert;
            if (acceptKeyword("DEFAULT")) {
                expectKeyword("VALUES");
                c.defaultValues = true;
            } else {
                if (isSymbol("(")) {
                    c.columns = parseColumnList();
                }
                expectKeyword("VALUES");
                expectSymbol("(");
                do {
                    c.values.push_back(parseExpr());
                } while (acceptSymbol(","));
                expectSymbol(")");
            }
        } else if (acceptKeyword("DELETE")) {
            c.action = MergeClause::Action::Delete;
        } else {
            expectKeyword("UPDATE");
            expectKeyword("SET");
            Statement sets;
            parseSetList(sets);
            c.sets = std::move(sets.sets);
        }
        s->mergeClauses.push_back(std::move(c));
    }
    parseOutput(*s);
    if (!isSymbol(";")) {
        raiseError(10713, "A MERGE statement must be terminated by a semi-colon (;).", 15);
    }
    fixLiterals(mark);
    return s;
}

// output := OUTPUT item {, item} [INTO (@table | name) ['(' column {, column} ')']]
void Parser::parseOutput(Statement& s) {
    if (!acceptKeyword("OUTPUT")) {
        return;
    }
    SelectStmt items;
    do {
        parseSelectItem(items);
    } while (acceptSymbol(","));
    for (SelectItem& item : items.items) {
        if (!item.assignVariable.empty()) {
            syntaxError();
        }
        s.output.push_back(std::move(item));
    }
    if (acceptKeyword("INTO")) {
        s.outputInto = parseQualifiedName();
        if (isSymbol("(") && !isKeyword("SELECT", 1)) {
            s.outputIntoColumns = parseColumnList();
        }
    }
}

// truncate := TRUNCATE TABLE name
StatementPtr Parser::parseTruncate() {
    expectKeyword("TRUNCATE");
    expectKeyword("TABLE");
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::Truncate;
    s->target = parseQualifiedName();
    return s;
}

// create := CREATE (TABLE ... | [UNIQUE] [CLUSTERED|NONCLUSTERED] INDEX ... | [OR ALTER] VIEW ... |
//           [OR ALTER] PROC[EDURE] ...)
StatementPtr Parser::parseCreate() {
    std::size_t start = pos_;
    keepLiterals_ = true;  // definitions keep their text
    expectKeyword("CREATE");
    bool orAlter = false;
    if (acceptKeyword("OR")) {
        expectKeyword("ALTER");
        orAlter = true;
    }
    if (acceptKeyword("TABLE")) {
        return parseCreateTable(start);
    }
    bool unique = acceptKeyword("UNIQUE");
    if (!acceptKeyword("CLUSTERED")) {
        acceptKeyword("NONCLUSTERED");
    }
    if (acceptKeyword("INDEX")) {
        return parseCreateIndex(unique);
    }
    if (unique) {
        syntaxError();
    }
    if (acceptKeyword("VIEW")) {
        return parseCreateView(start, orAlter);
    }
    if (acceptKeyword("PROC") || acceptKeyword("PROCEDURE")) {
        return parseCreateProcedure(start, orAlter);
    }
    if (acceptKeyword("TRIGGER")) {
        return parseCreateTrigger(start, orAlter);
    }
    if (acceptKeyword("FUNCTION")) {
        return parseCreateFunction(start, orAlter);
    }
    if (!orAlter && acceptKeyword("SCHEMA")) {
        return parseCreateSchema();
    }
    syntaxError();
}

// create_schema := CREATE SCHEMA name [AUTHORIZATION owner] { CREATE TABLE ... | CREATE VIEW ...
//                  | GRANT ... | REVOKE ... | DENY ... }
// The tables and views are made in the new schema; the permissions are read and not kept.
StatementPtr Parser::parseCreateSchema() {
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::CreateSchema;
    s->name = parseName();
    if (acceptKeyword("AUTHORIZATION")) {
        s->optionValue = parseName();
    }
    for (;;) {
        if (isKeyword("CREATE") && (isKeyword("TABLE", 1) || isKeyword("VIEW", 1))) {
            StatementPtr element = parseCreate();
            if (element->target.size() == 1) {
                element->target.insert(element->target.begin(), s->name);
            } else if (upper(element->target[element->target.size() - 2]) != upper(s->name)) {
                // 2761: an element must belong to the schema being made
                SqlError e = makeError(2761,
                                       "The CREATE SCHEMA statement specifies an object in another schema.", 15);
                throw e;
            }
            s->body.push_back(std::move(element));
        } else if (isKeyword("GRANT") || isKeyword("REVOKE") || isKeyword("DENY")) {
            next();
            while (peek().kind != TokenKind::End && !isSymbol(";") && !isKeyword("CREATE") &&
                   !isKeyword("GRANT") && !isKeyword("REVOKE") && !isKeyword("DENY")) {
                next();
            }
        } else {
            break;
        }
    }
    return s;
}

// create_function := CREATE FUNCTION name '(' [@p type [= default] {, ...}] ')'
//     ( RETURNS type [WITH options] [AS] BEGIN ... END
//     | RETURNS TABLE [WITH options] [AS] RETURN select
//     | RETURNS @t TABLE '(' table_element {, table_element} ')' [WITH options] [AS] BEGIN ... END )
StatementPtr Parser::parseCreateFunction(std::size_t start, bool orAlter) {
    const bool definitionQuotedIdentifier = quotedIdentifier_;
    keepLiterals_ = true;
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::CreateFunction;
    s->orAlter = orAlter;
    s->target = parseQualifiedName();
    expectSymbol("(");
    s->params = parseParameters();
    if (std::any_of(s->params.begin(), s->params.end(), [](const ProcParam& p) { return p.output; })) {
        syntaxError();  // a function has no OUTPUT parameters
    }
    expectSymbol(")");
    expectKeyword("RETURNS");
    if (peek().kind == TokenKind::Variable) {
        s->name = "TF";
        s->returnVariable = next().text;
        expectKeyword("TABLE");
        expectSymbol("(");
        do {
            parseTableElement(s->columnSpecs, s->constraints);
        } while (acceptSymbol(","));
        expectSymbol(")");
    } else if (acceptKeyword("TABLE")) {
        s->name = "IF";
    } else {
        s->name = "FN";
        s->returnType = parseType();
    }
    if (acceptKeyword("WITH")) {  // SCHEMABINDING, RETURNS NULL ON NULL INPUT, ...: no effect here
        while (!isKeyword("AS") && !isKeyword("BEGIN") && !isKeyword("RETURN") && peek().kind != TokenKind::End) {
            next();
        }
    }
    acceptKeyword("AS");
    if (s->name == "IF") {
        expectKeyword("RETURN");
        s->select = parseSelect();
    } else {
        if (!isKeyword("BEGIN")) {
            syntaxError();
        }
        s->body.push_back(parseStatement());
    }
    acceptSymbol(";");
    if (peek().kind != TokenKind::End) {
        syntaxError();
    }
    s->definition = textBetween(start, pos_);
    s->definitionQuotedIdentifier = definitionQuotedIdentifier;
    return s;
}

// create_table := CREATE TABLE name '(' table_element {, table_element} ')' [ON filegroup]
StatementPtr Parser::parseCreateTable(std::size_t) {
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::CreateTable;
    s->target = parseQualifiedName();
    expectSymbol("(");
    do {
        if (isSymbol(")")) {
            break;  // a trailing comma is accepted
        }
        parseTableElement(s->columnSpecs, s->constraints);
    } while (acceptSymbol(","));
    if (s->columnSpecs.empty()) {
        syntaxError();  // a table has at least one column
    }
    expectSymbol(")");
    for (int i = 0; i < 2; ++i) {
        if (acceptKeyword("ON") || acceptKeyword("TEXTIMAGE_ON")) {
            if (peek().kind == TokenKind::Identifier || peek().kind == TokenKind::QuotedName) {
                next();
            }
        }
    }
    if (isKeyword("WITH") && isSymbol("(", 1)) {
        next();
        skipParenthesized();
    }
    return s;
}

// table_element := column_definition | [CONSTRAINT name] table_constraint
void Parser::parseTableElement(std::vector<ColumnSpec>& cols, std::vector<ConstraintSpec>& cons) {
    if (isKeyword("CONSTRAINT") || isKeyword("PRIMARY") || isKeyword("UNIQUE") || isKeyword("CHECK") ||
        isKeyword("FOREIGN") || (isKeyword("INDEX"))) {
        std::string name;
        if (acceptKeyword("CONSTRAINT")) {
            name = parseName();
        }
        if (acceptKeyword("INDEX")) {
            parseName();
            if (!acceptKeyword("CLUSTERED")) {
                acceptKeyword("NONCLUSTERED");
            }
            parseColumnList();
            return;
        }
        cons.push_back(parseConstraint(name));
        return;
    }
    Statement holder;
    parseColumnDefinition(holder);
    for (auto& c : holder.columnSpecs) {
        cols.push_back(std::move(c));
    }
    for (auto& c : holder.constraints) {
        cons.push_back(std::move(c));
    }
}

// table_constraint := PRIMARY KEY [CLUSTERED|NONCLUSTERED] column_list | UNIQUE ... column_list
//                   | CHECK '(' expr ')' | FOREIGN KEY column_list REFERENCES name [column_list] {ON ...}
//                   | DEFAULT expr FOR name
ConstraintSpec Parser::parseConstraint(std::string name) {
    ConstraintSpec c;
    c.name = std::move(name);
    if (acceptKeyword("PRIMARY")) {
        expectKeyword("KEY");
        c.kind = "PRIMARY KEY";
    } else if (acceptKeyword("UNIQUE")) {
        c.kind = "UNIQUE";
    } else if (acceptKeyword("CHECK")) {
        c.kind = "CHECK";
        acceptKeyword("NOT") && (expectKeyword("FOR"), expectKeyword("REPLICATION"), true);
        expectSymbol("(");
        std::size_t from = pos_;
        parseCondition();
        c.checkText = expressionText(from, pos_);
        expectSymbol(")");
        return c;
    } else if (acceptKeyword("FOREIGN")) {
        expectKeyword("KEY");
        c.kind = "FOREIGN KEY";
        c.columns = parseColumnList();
        expectKeyword("REFERENCES");
        c.refTable = objectRef(parseQualifiedName());
        if (isSymbol("(")) {
            c.refColumns = parseColumnList();
        }
        parseReferentialActions(c);
        return c;
    } else if (acceptKeyword("DEFAULT")) {
        c.kind = "DEFAULT";
        std::size_t from = pos_;
        parseExpr();
        c.checkText = expressionText(from, pos_);
        expectKeyword("FOR");
        c.forColumn = parseName();
        return c;
    } else {
        syntaxError();
    }
    if (!acceptKeyword("CLUSTERED")) {
        acceptKeyword("NONCLUSTERED");
    }
    c.columns = parseColumnList();
    skipIndexOptions();
    return c;
}

// referential_actions := {ON (DELETE | UPDATE) (NO ACTION | CASCADE | SET NULL | SET DEFAULT)}
//                        [NOT FOR REPLICATION]
void Parser::parseReferentialActions(ConstraintSpec& c) {
    while (isKeyword("ON") && (isKeyword("DELETE", 1) || isKeyword("UPDATE", 1))) {
        next();
        std::string& action = isKeyword("DELETE") ? c.onDelete : c.onUpdate;
        next();
        if (acceptKeyword("CASCADE")) {
            action = "CASCADE";
        } else if (acceptKeyword("NO")) {
            expectKeyword("ACTION");
            action.clear();
        } else {
            expectKeyword("SET");
            action = acceptKeyword("NULL") ? "SET NULL" : (expectKeyword("DEFAULT"), "SET DEFAULT");
        }
    }
    if (isKeyword("NOT") && isKeyword("FOR", 1)) {
        next();
        next();
        expectKeyword("REPLICATION");
    }
}

void Parser::skipIndexOptions() {
    if (isKeyword("WITH") && isSymbol("(", 1)) {
        next();
        skipParenthesized();
    }
    if (acceptKeyword("ON")) {
        parseName();
        if (isSymbol("(")) {
            skipParenthesized();
        }
    }
}

// column_definition := name (type {column_option} | AS expr [PERSISTED [NOT NULL]])
// column_option := [CONSTRAINT name] (NULL | NOT NULL | IDENTITY [(seed, inc)] | DEFAULT expr |
//                  PRIMARY KEY | UNIQUE | CHECK (expr) | REFERENCES t (c)) | COLLATE name | ROWGUIDCOL
void Parser::parseColumnDefinition(Statement& s) {
    ColumnSpec col;
    col.name = parseName();
    if (acceptKeyword("AS")) {
        col.hasType = false;
        std::size_t from = pos_;
        parseExpr();
        col.computedText = expressionText(from, pos_);
        if (acceptKeyword("PERSISTED")) {
            if (acceptKeyword("NOT")) {
                expectKeyword("NULL");
            }
        }
        s.columnSpecs.push_back(std::move(col));
        return;
    }
    col.type = parseType();
    for (;;) {
        std::string constraintName;
        if (acceptKeyword("CONSTRAINT")) {
            constraintName = parseName();
        }
        if (acceptKeyword("NULL")) {
            col.nullable = true;
        } else if (isKeyword("NOT") && isKeyword("NULL", 1)) {
            next();
            next();
            col.nullable = false;
        } else if (acceptKeyword("IDENTITY")) {
            col.identity = true;
            if (acceptSymbol("(")) {
                bool neg = acceptSymbol("-");
                col.seed = std::strtoll(next().text.c_str(), nullptr, 10) * (neg ? -1 : 1);
                expectSymbol(",");
                neg = acceptSymbol("-");
                col.increment = std::strtoll(next().text.c_str(), nullptr, 10) * (neg ? -1 : 1);
                expectSymbol(")");
            }
        } else if (acceptKeyword("DEFAULT")) {
            std::size_t from = pos_;
            parseExpr();
            col.defaultText = expressionText(from, pos_);
            col.defaultName = constraintName;
        } else if (acceptKeyword("COLLATE")) {
            col.collation = parseName();
        } else if (acceptKeyword("ROWGUIDCOL")) {
            col.rowGuid = true;
        } else if (acceptKeyword("SPARSE")) {
        } else if (isKeyword("PRIMARY") || isKeyword("UNIQUE") || isKeyword("CHECK")) {
            ConstraintSpec c;
            c.name = constraintName;
            if (acceptKeyword("CHECK")) {
                c.kind = "CHECK";
                expectSymbol("(");
                std::size_t from = pos_;
                parseCondition();
                c.checkText = expressionText(from, pos_);
                expectSymbol(")");
            } else {
                if (acceptKeyword("PRIMARY")) {
                    expectKeyword("KEY");
                    c.kind = "PRIMARY KEY";
                } else {
                    expectKeyword("UNIQUE");
                    c.kind = "UNIQUE";
                }
                if (!acceptKeyword("CLUSTERED")) {
                    acceptKeyword("NONCLUSTERED");
                }
                c.columns.push_back(col.name);
                skipIndexOptions();
            }
            s.constraints.push_back(std::move(c));
        } else if (isKeyword("FOREIGN") || isKeyword("REFERENCES")) {
            acceptKeyword("FOREIGN") && (expectKeyword("KEY"), true);
            expectKeyword("REFERENCES");
            ConstraintSpec c;
            c.name = constraintName;
            c.kind = "FOREIGN KEY";
            c.columns.push_back(col.name);
            c.refTable = objectRef(parseQualifiedName());
            if (isSymbol("(")) {
                c.refColumns = parseColumnList();
            }
            parseReferentialActions(c);
            s.constraints.push_back(std::move(c));
        } else if (!constraintName.empty()) {
            syntaxError();
        } else {
            break;
        }
    }
    s.columnSpecs.push_back(std::move(col));
}

// create_index := CREATE [UNIQUE] [CLUSTERED|NONCLUSTERED] INDEX name ON name column_list
//                 [INCLUDE column_list] [WHERE expr] [WITH (...)] [ON filegroup]
StatementPtr Parser::parseCreateIndex(bool unique) {
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::CreateIndex;
    s->unique = unique;
    s->indexName = parseName();
    expectKeyword("ON");
    s->target = parseQualifiedName();
    s->columns = parseColumnList();
    if (acceptKeyword("INCLUDE")) {
        parseColumnList();
    }
    if (acceptKeyword("WHERE")) {
        s->where = parseCondition();
    }
    skipIndexOptions();
    return s;
}

// create_view := CREATE [OR ALTER] VIEW name [column_list] [WITH options] AS select
StatementPtr Parser::parseCreateView(std::size_t start, bool orAlter) {
    const bool definitionQuotedIdentifier = quotedIdentifier_;
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::CreateView;
    s->orAlter = orAlter;
    s->target = parseQualifiedName();
    if (isSymbol("(")) {
        s->columns = parseColumnList();
    }
    if (acceptKeyword("WITH")) {
        do {
            parseName();
        } while (acceptSymbol(","));
    }
    expectKeyword("AS");
    if (isKeyword("WITH")) {
        auto w = parseWith();
        if (w->kind != StatementKind::Select) {
            syntaxError();
        }
        s->select = std::move(w->select);
    } else {
        s->select = parseSelect();
    }
    if (isKeyword("WITH") && isKeyword("CHECK", 1)) {
        next();
        next();
        expectKeyword("OPTION");
        s->viewCheckOption = true;
    }
    s->definition = textBetween(start, pos_);
    s->definitionQuotedIdentifier = definitionQuotedIdentifier;
    return s;
}

// create_procedure := CREATE [OR ALTER] PROC[EDURE] name [ '(' ] [param {, param}] [ ')' ]
//                     [WITH options] AS statement {statement}
// param := @name [AS] type [= default] [OUT[PUT]] [READONLY]
// parameters := [@p [AS] type [VARYING] [= default] [OUT | OUTPUT] [READONLY] {, ...}]
std::vector<ProcParam> Parser::parseParameters() {
    std::vector<ProcParam> params;
    if (peek().kind != TokenKind::Variable) {
        return params;
    }
    do {
        ProcParam p;
        if (peek().kind != TokenKind::Variable) {
            syntaxError();
        }
        p.name = next().text;
        acceptKeyword("AS");
        p.type = parseType();
        acceptKeyword("VARYING");
        if (acceptSymbol("=")) {
            p.defaultExpr = parseExpr();
        }
        if (acceptKeyword("OUT") || acceptKeyword("OUTPUT")) {
            p.output = true;
        }
        acceptKeyword("READONLY");
        params.push_back(std::move(p));
    } while (acceptSymbol(","));
    return params;
}

StatementPtr Parser::parseCreateProcedure(std::size_t start, bool orAlter) {
    const bool definitionQuotedIdentifier = quotedIdentifier_;
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::CreateProcedure;
    s->orAlter = orAlter;
    s->target = parseQualifiedName();
    if (acceptSymbol(";")) {
        next();  // numbered procedures: ;1
    }
    bool paren = acceptSymbol("(");
    s->params = parseParameters();
    if (paren) {
        expectSymbol(")");
    }
    parseModuleOptions();
    if (acceptKeyword("FOR")) {
        expectKeyword("REPLICATION");
    }
    expectKeyword("AS");
    parseModuleBody(*s);
    s->definition = textBetween(start, pos_);
    s->definitionQuotedIdentifier = definitionQuotedIdentifier;
    return s;
}

// [WITH option {, option}] of a procedure or trigger (EXECUTE AS ..., ENCRYPTION, RECOMPILE ...):
// accepted and not kept.
void Parser::parseModuleOptions() {
    if (acceptKeyword("WITH")) {
        do {
            if (acceptKeyword("EXECUTE") || acceptKeyword("EXEC")) {
                expectKeyword("AS");
                next();
            } else {
                parseName();
            }
        } while (acceptSymbol(","));
    }
}

// The statements of a procedure or trigger: the rest of the batch.
void Parser::parseModuleBody(Statement& s) {
    while (peek().kind != TokenKind::End) {
        if (acceptSymbol(";")) {
            continue;
        }
        s.body.push_back(parseStatement());
    }
}

// create_trigger := CREATE [OR ALTER] TRIGGER name ON table [WITH options]
//                   {FOR | AFTER | INSTEAD OF} event {, event} [WITH APPEND] [NOT FOR REPLICATION]
//                   AS statement {statement}
// event := INSERT | UPDATE | DELETE
StatementPtr Parser::parseCreateTrigger(std::size_t start, bool orAlter) {
    const bool definitionQuotedIdentifier = quotedIdentifier_;
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::CreateTrigger;
    s->orAlter = orAlter;
    s->target = parseQualifiedName();
    expectKeyword("ON");
    s->triggerTable = parseQualifiedName();
    parseModuleOptions();
    if (acceptKeyword("INSTEAD")) {
        expectKeyword("OF");
        s->insteadOf = true;
    } else if (!acceptKeyword("AFTER")) {
        expectKeyword("FOR");
    }
    do {
        char event = isKeyword("INSERT") ? 'I' : isKeyword("UPDATE") ? 'U' : isKeyword("DELETE") ? 'D' : 0;
        if (!event || s->triggerEvents.find(event) != std::string::npos) {
            syntaxError();
        }
        next();
        s->triggerEvents += event;
    } while (acceptSymbol(","));
    if (acceptKeyword("WITH")) {
        expectKeyword("APPEND");
    }
    if (acceptKeyword("NOT")) {
        expectKeyword("FOR");
        expectKeyword("REPLICATION");
    }
    expectKeyword("AS");
    parseModuleBody(*s);
    s->definition = textBetween(start, pos_);
    s->definitionQuotedIdentifier = definitionQuotedIdentifier;
    return s;
}

// switch_trigger := {ENABLE | DISABLE} TRIGGER {name {, name} | ALL} ON table
StatementPtr Parser::parseSwitchTrigger() {
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::SwitchTrigger;
    s->optionValue = upper(next().text);
    expectKeyword("TRIGGER");
    if (!acceptKeyword("ALL")) {
        do {
            s->dropTargets.push_back(parseQualifiedName());
        } while (acceptSymbol(","));
    }
    expectKeyword("ON");
    if (acceptKeyword("DATABASE") || acceptKeyword("SERVER")) {
        syntaxError();  // DDL triggers are not kept
    }
    s->triggerTable = parseQualifiedName();
    return s;
}

// alter := ALTER TABLE name (ADD element {, element} | DROP COLUMN name {, name} |
//          DROP CONSTRAINT name | ALTER COLUMN column_definition | [WITH CHECK|NOCHECK] ...)
//        | ALTER VIEW ... | ALTER PROC ...
StatementPtr Parser::parseAlter() {
    std::size_t start = pos_;
    keepLiterals_ = true;
    expectKeyword("ALTER");
    if (acceptKeyword("SCHEMA")) {  // ALTER SCHEMA name TRANSFER [OBJECT ::] object
        auto s = std::make_unique<Statement>();
        s->kind = StatementKind::TransferToSchema;
        s->name = parseName();
        expectKeyword("TRANSFER");
        if ((isKeyword("OBJECT") || isKeyword("TYPE")) && isSymbol("::", 1)) {
            next();
            next();
        }
        s->target = parseQualifiedName();
        return s;
    }
    if (acceptKeyword("VIEW")) {
        auto s = parseCreateView(start, true);
        return s;
    }
    if (acceptKeyword("PROC") || acceptKeyword("PROCEDURE")) {
        return parseCreateProcedure(start, true);
    }
    if (acceptKeyword("TRIGGER")) {
        return parseCreateTrigger(start, true);
    }
    if (acceptKeyword("FUNCTION")) {
        return parseCreateFunction(start, true);
    }
    expectKeyword("TABLE");
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::AlterTable;
    s->target = parseQualifiedName();
    if (acceptKeyword("WITH")) {
        s->withCheck = acceptKeyword("CHECK") ? "CHECK" : (expectKeyword("NOCHECK"), "NOCHECK");
    }
    if (acceptKeyword("ADD")) {
        do {
            parseTableElement(s->columnSpecs, s->constraints);
        } while (acceptSymbol(","));
    } else if (acceptKeyword("DROP")) {
        do {
            if (acceptKeyword("CONSTRAINT")) {
                s->dropConstraints.push_back(parseName());
            } else {
                acceptKeyword("COLUMN");
                s->dropColumns.push_back(parseName());
            }
        } while (acceptSymbol(","));
    } else if (acceptKeyword("ALTER")) {
        expectKeyword("COLUMN");
        s->optionValue = "ALTER COLUMN";
        parseColumnDefinition(*s);
    } else if (isKeyword("CHECK") || isKeyword("NOCHECK")) {
        s->optionValue = isKeyword("CHECK") ? "CHECK CONSTRAINT" : "NOCHECK CONSTRAINT";
        next();
        expectKeyword("CONSTRAINT");
        if (!acceptKeyword("ALL")) {
            do {
                s->switchedConstraints.push_back(parseName());
            } while (acceptSymbol(","));
        }
    } else {
        syntaxError();
    }
    return s;
}

// drop := DROP (TABLE | VIEW | PROC[EDURE]) [IF EXISTS] name {, name} | DROP INDEX name ON name | t.name
StatementPtr Parser::parseDrop() {
    keepLiterals_ = true;
    expectKeyword("DROP");
    auto s = std::make_unique<Statement>();
    if (acceptKeyword("TABLE")) {
        s->kind = StatementKind::DropTable;
    } else if (acceptKeyword("VIEW")) {
        s->kind = StatementKind::DropView;
    } else if (acceptKeyword("PROC") || acceptKeyword("PROCEDURE")) {
        s->kind = StatementKind::DropProcedure;
    } else if (acceptKeyword("TRIGGER")) {
        s->kind = StatementKind::DropTrigger;
    } else if (acceptKeyword("FUNCTION")) {
        s->kind = StatementKind::DropFunction;
    } else if (acceptKeyword("SCHEMA")) {
        s->kind = StatementKind::DropSchema;
        s->ifExists = acceptIfExists();
        s->name = parseName();
        return s;
    } else if (acceptKeyword("INDEX")) {
        s->kind = StatementKind::DropIndex;
        s->ifExists = acceptIfExists();
        auto name = parseQualifiedName();
        if (acceptKeyword("ON")) {
            s->indexName = name.back();
            s->target = parseQualifiedName();
        } else {
            if (name.size() < 2) {
                syntaxError();
            }
            s->indexName = name.back();
            name.pop_back();
            s->target = name;
        }
        return s;
    } else {
        syntaxError();
    }
    s->ifExists = acceptIfExists();
    do {
        s->dropTargets.push_back(parseQualifiedName());
    } while (acceptSymbol(","));
    return s;
}

// declare := DECLARE @name [AS] type [= expr] {, ...} | DECLARE @name TABLE (...)
//          | DECLARE name CURSOR [options] FOR select
StatementPtr Parser::parseDeclare() {
    expectKeyword("DECLARE");
    auto s = std::make_unique<Statement>();
    if (peek().kind != TokenKind::Variable) {
        s->kind = StatementKind::DeclareCursor;
        s->name = parseName();
        acceptKeyword("INSENSITIVE");
        acceptKeyword("SCROLL");
        expectKeyword("CURSOR");
        parseCursorDefinition(*s);
        return s;
    }
    s->kind = StatementKind::Declare;
    do {
        VariableDecl d;
        if (peek().kind != TokenKind::Variable) {
            syntaxError();
        }
        d.name = next().text;
        acceptKeyword("AS");
        if (acceptKeyword("TABLE")) {
            d.isTable = true;
            expectSymbol("(");
            do {
                if (isSymbol(")")) {
                    break;
                }
                parseTableElement(d.tableColumns, d.tableConstraints);
            } while (acceptSymbol(","));
            if (d.tableColumns.empty()) {
                syntaxError();
            }
            expectSymbol(")");
        } else if (acceptKeyword("CURSOR")) {
            d.isCursor = true;
        } else {
            d.type = parseType();
            if (acceptSymbol("=")) {
                d.init = parseExpr();
            }
        }
        s->declarations.push_back(std::move(d));
    } while (acceptSymbol(","));
    return s;
}

// cursor_definition := {LOCAL | GLOBAL | FORWARD_ONLY | SCROLL | STATIC | ...} FOR select
//                      [FOR (READ ONLY | UPDATE [OF column {, column}])]
void Parser::parseCursorDefinition(Statement& cursor) {
    Statement* s = &cursor;
    while (!isKeyword("FOR")) {
        const Token& t = peek();
        if (t.kind != TokenKind::Identifier) {
            syntaxError();
        }
        std::string opt = upper(next().text);
        if (opt == "LOCAL") {
            s->cursorLocal = true;
        } else if (opt == "STATIC" || opt == "KEYSET" || opt == "INSENSITIVE") {
            s->cursorStatic = true;
        } else if (opt != "GLOBAL" && opt != "FORWARD_ONLY" && opt != "SCROLL" && opt != "DYNAMIC" &&
                   opt != "FAST_FORWARD" && opt != "READ_ONLY" && opt != "SCROLL_LOCKS" &&
                   opt != "OPTIMISTIC" && opt != "TYPE_WARNING") {
            raiseSyntaxError(t.raw, t.line);
        }
    }
    expectKeyword("FOR");
    // A global cursor outlives the batch: its query keeps the literals it was declared with.
    keepLiterals_ = keepLiterals_ || (!s->cursorLocal && s->name.rfind('@', 0) != 0);
    s->select = parseSelect();
    if (acceptKeyword("FOR")) {
        if (acceptKeyword("UPDATE")) {
            if (acceptKeyword("OF")) {
                do {
                    parseName();
                } while (acceptSymbol(","));
            }
        } else {
            expectKeyword("READ");
            expectKeyword("ONLY");
        }
    }
}

// set := SET @v (= | += | -= ...) expr | SET option {, option} (ON | OFF | value)
//      | SET TRANSACTION ISOLATION LEVEL ... | SET IDENTITY_INSERT name ON|OFF
StatementPtr Parser::parseSet() {
    expectKeyword("SET");
    auto s = std::make_unique<Statement>();
    if (peek().kind == TokenKind::Variable) {
        s->kind = StatementKind::SetVariable;
        SetClause c;
        c.variable = next().text;
        const Token& op = next();
        if (op.kind != TokenKind::Symbol || op.text.back() != '=') {
            syntaxError();
        }
        c.op = op.text;
        if (c.op == "=" && isKeyword("CURSOR")) {  // SET @c = CURSOR ... FOR select
            next();
            s->kind = StatementKind::DeclareCursor;
            s->name = "@" + c.variable;
            parseCursorDefinition(*s);
            return s;
        }
        c.value = parseExpr();
        s->sets.push_back(std::move(c));
        return s;
    }
    s->kind = StatementKind::SetOption;
    if (acceptKeyword("TRANSACTION")) {
        expectKeyword("ISOLATION");
        expectKeyword("LEVEL");
        s->optionNames.push_back("TRANSACTION ISOLATION LEVEL");
        while (isKeyword("READ") || isKeyword("UNCOMMITTED") || isKeyword("COMMITTED") ||
               isKeyword("REPEATABLE") || isKeyword("SERIALIZABLE") || isKeyword("SNAPSHOT")) {
            s->optionValue += upper(next().text) + " ";
        }
        if (s->optionValue.empty()) {
            syntaxError();
        }
        return s;
    }
    if (acceptKeyword("IDENTITY_INSERT")) {
        s->optionNames.push_back("IDENTITY_INSERT");
        s->target = parseQualifiedName();
        if (acceptKeyword("ON")) {
            s->optionValue = "ON";
        } else {
            expectKeyword("OFF");
            s->optionValue = "OFF";
        }
        return s;
    }
    do {
        const Token& t = peek();
        if (t.kind != TokenKind::Identifier) {
            syntaxError();
        }
        s->optionNames.push_back(upper(next().text));
    } while (acceptSymbol(","));
    const Token& v = peek();
    if (v.kind == TokenKind::Identifier || v.kind == TokenKind::Number || v.kind == TokenKind::String ||
        v.kind == TokenKind::QuotedName) {
        s->optionValue = upper(next().text);
        if (std::find(s->optionNames.begin(), s->optionNames.end(), "QUOTED_IDENTIFIER") != s->optionNames.end() &&
            (s->optionValue == "ON" || s->optionValue == "OFF")) {
            quotedIdentifier_ = s->optionValue == "ON";  // the lexer switched here too
            quotedIdentifierAfter_ = quotedIdentifier_;
        }
    } else if (v.kind == TokenKind::Variable) {
        s->optionValue = "@" + next().text;
    } else if (isSymbol("-") && peek(1).kind == TokenKind::Number) {
        next();
        s->optionValue = "-" + next().text;
    } else {
        syntaxError();
    }
    return s;
}

// if := IF expr statement [ELSE statement]
StatementPtr Parser::parseIf() {
    expectKeyword("IF");
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::If;
    s->condition = parseCondition();
    s->thenBranch = parseStatementOrBlock();
    while (acceptSymbol(";")) {
    }
    if (acceptKeyword("ELSE")) {
        s->elseBranch = parseStatementOrBlock();
    }
    return s;
}

// while := WHILE expr statement
StatementPtr Parser::parseWhile() {
    expectKeyword("WHILE");
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::While;
    s->condition = parseCondition();
    s->thenBranch = parseStatementOrBlock();
    return s;
}

// begin := BEGIN {statement} END | BEGIN TRY {statement} END TRY BEGIN CATCH {statement} END CATCH
//        | BEGIN TRAN[SACTION] [name]
StatementPtr Parser::parseBegin() {
    expectKeyword("BEGIN");
    auto s = std::make_unique<Statement>();
    if (isKeyword("TRAN") || isKeyword("TRANSACTION") || isKeyword("DISTRIBUTED")) {
        acceptKeyword("DISTRIBUTED");
        next();
        s->kind = StatementKind::BeginTran;
        if (peek().kind == TokenKind::Identifier && !isReserved(peek())) {
            s->name = next().text;
        } else if (peek().kind == TokenKind::Variable) {
            next();
        }
        return s;
    }
    auto readBlock = [&](std::vector<StatementPtr>& into, bool mayBeEmpty) {
        for (;;) {
            while (acceptSymbol(";")) {
            }
            if (isKeyword("END")) {
                if (into.empty() && !mayBeEmpty) {
                    syntaxError();  // BEGIN END holds at least one statement
                }
                next();
                return;
            }
            if (peek().kind == TokenKind::End) {
                syntaxError();
            }
            into.push_back(parseStatement());
        }
    };
    if (acceptKeyword("TRY")) {
        s->kind = StatementKind::TryCatch;
        readBlock(s->body, false);
        expectKeyword("TRY");
        while (acceptSymbol(";")) {
        }
        expectKeyword("BEGIN");
        expectKeyword("CATCH");
        readBlock(s->catchBody, true);
        expectKeyword("CATCH");
        return s;
    }
    s->kind = StatementKind::Block;
    readBlock(s->body, false);
    return s;
}

// return := RETURN [expr]
StatementPtr Parser::parseReturn() {
    expectKeyword("RETURN");
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::Return;
    const Token& t = peek();
    if (startsExpression(t) || (t.kind == TokenKind::Identifier && !isReserved(t) && isSymbol("(", 1)) ||
        isKeyword("NULL") || isKeyword("CASE")) {
        s->value = parseExpr();
    }
    return s;
}

// exec := EXEC[UTE] [@ret =] name [arg {, arg}] | EXEC '(' expr ')'
// arg := [@name =] (expr | DEFAULT) [OUT[PUT]]
StatementPtr Parser::parseExec() {
    if (!acceptKeyword("EXEC")) {
        acceptKeyword("EXECUTE");
    }
    auto s = std::make_unique<Statement>();
    if (isSymbol("(")) {
        s->kind = StatementKind::ExecString;
        next();
        s->procExpr = parseExpr();
        expectSymbol(")");
        if (isKeyword("AS")) {
            syntaxError();
        }
        return s;
    }
    s->kind = StatementKind::Exec;
    if (peek().kind == TokenKind::Variable && isSymbol("=", 1)) {
        s->returnVariable = next().text;
        next();
    }
    if (peek().kind == TokenKind::Variable) {
        auto v = std::make_unique<Expr>();
        v->kind = ExprKind::Variable;
        v->op = next().text;
        s->procExpr = std::move(v);
    } else {
        s->target = parseQualifiedName();
    }
    const Token& t = peek();
    bool hasArgs = startsExpression(t) || isKeyword("NULL") || isKeyword("DEFAULT") ||
                   (t.kind == TokenKind::Identifier && !isReserved(t));
    if (t.kind == TokenKind::Symbol && t.text == "(") {
        hasArgs = true;
    }
    if (!hasArgs) {
        return s;
    }
    do {
        ExecArg a;
        if (peek().kind == TokenKind::Variable && isSymbol("=", 1)) {
            a.name = next().text;
            next();
        }
        if (acceptKeyword("DEFAULT")) {
            a.value = nullptr;
        } else if (peek().kind == TokenKind::Identifier && !isReserved(peek()) && !isSymbol("(", 1) &&
                   !isSymbol(".", 1)) {
            // A bare word is a character string argument.
            auto lit = std::make_unique<Expr>();
            lit->kind = ExprKind::Literal;
            lit->literal = Value::text(next().text, TypeId::NVarChar);
            a.value = std::move(lit);
        } else {
            a.value = parseExecArgument();
        }
        if (acceptKeyword("OUT") || acceptKeyword("OUTPUT")) {
            a.output = true;
        }
        s->args.push_back(std::move(a));
    } while (acceptSymbol(","));
    if (isKeyword("WITH") && isKeyword("RECOMPILE", 1)) {
        next();
        next();
    }
    return s;
}

// exec_argument := [-] number | string | 0x... | @v | @@v | NULL | name
// (a procedure argument is a constant or a variable, never an expression)
ExprPtr Parser::parseExecArgument() {
    const Token& t = peek();
    ExprPtr e;
    if (isSymbol("-") || isSymbol("+")) {
        if (peek(1).kind != TokenKind::Number) {
            syntaxError();
        }
        e = parseUnary();
    } else if (t.kind == TokenKind::Number || t.kind == TokenKind::String || t.kind == TokenKind::Binary ||
               t.kind == TokenKind::Variable || t.kind == TokenKind::GlobalVariable || isKeyword("NULL")) {
        e = parsePrimary();
    } else {
        syntaxError();
    }
    const Token& after = peek();
    if (after.kind == TokenKind::Symbol && after.text != "," && after.text != ";") {
        syntaxError();
    }
    return e;
}

// raiserror := RAISERROR '(' expr, expr, expr {, expr} ')' [WITH option {, option}]
StatementPtr Parser::parseRaisError() {
    expectKeyword("RAISERROR");
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::RaisError;
    expectSymbol("(");
    do {
        ExecArg a;
        a.value = parseExpr();
        s->args.push_back(std::move(a));
    } while (acceptSymbol(","));
    expectSymbol(")");
    if (s->args.size() < 3) {
        syntaxError();
    }
    if (s->args.size() > 23) {
        raiseError(2747, "Too many substitution parameters for RAISERROR. Cannot exceed 20 substitution parameters.");
    }
    if (acceptKeyword("WITH")) {
        do {
            std::string opt = upper(parseName());
            if (opt != "NOWAIT" && opt != "LOG" && opt != "SETERROR") {
                raiseSyntaxError(opt, peek().line);
            }
            s->optionNames.push_back(opt);
        } while (acceptSymbol(","));
    }
    return s;
}

// throw := THROW [expr, expr, expr]
StatementPtr Parser::parseThrow() {
    expectKeyword("THROW");
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::Throw;
    if (startsExpression(peek())) {
        for (int i = 0; i < 3; ++i) {
            if (i > 0) {
                expectSymbol(",");
            }
            ExecArg a;
            a.value = parseExpr();
            s->args.push_back(std::move(a));
        }
    }
    return s;
}

// transaction := COMMIT [TRAN[SACTION] | WORK] [name] | ROLLBACK [...] [name] | SAVE TRAN[SACTION] name
StatementPtr Parser::parseTransaction(StatementKind kind) {
    next();
    auto s = std::make_unique<Statement>();
    s->kind = kind;
    bool tranWord = acceptKeyword("TRAN") || acceptKeyword("TRANSACTION") || acceptKeyword("WORK");
    if (kind == StatementKind::SaveTran && !tranWord) {
        syntaxError();
    }
    if (tranWord && (peek().kind == TokenKind::QuotedName ||
                     (peek().kind == TokenKind::Identifier && !isReserved(peek())))) {
        s->name = next().text;
    } else if (tranWord && peek().kind == TokenKind::Variable) {
        s->name = "@" + next().text;
    }
    return s;
}

// cursor_statement := (OPEN | CLOSE | DEALLOCATE) [GLOBAL] name
StatementPtr Parser::parseCursorStatement(StatementKind kind) {
    next();
    auto s = std::make_unique<Statement>();
    s->kind = kind;
    s->cursorGlobal = acceptKeyword("GLOBAL");
    s->name = parseCursorName();
    return s;
}

// A cursor's name, or "@name" for a cursor variable.
std::string Parser::parseCursorName() {
    if (peek().kind == TokenKind::Variable) {
        return "@" + next().text;
    }
    return parseName();
}

// fetch := FETCH [NEXT | PRIOR | FIRST | LAST] [FROM] name [INTO @v {, @v}]
StatementPtr Parser::parseFetch() {
    expectKeyword("FETCH");
    auto s = std::make_unique<Statement>();
    s->kind = StatementKind::FetchCursor;
    if (isKeyword("NEXT") || isKeyword("PRIOR") || isKeyword("FIRST") || isKeyword("LAST")) {
        s->fetchDirection = upper(next().text);
    }
    acceptKeyword("FROM");
    s->cursorGlobal = acceptKeyword("GLOBAL");
    s->name = parseCursorName();
    if (acceptKeyword("INTO")) {
        do {
            if (peek().kind != TokenKind::Variable) {
                syntaxError();
            }
            s->intoVariables.push_back(next().text);
        } while (acceptSymbol(","));
    }
    return s;
}

// ---------------------------------------------------------------- queries

// select := query_term { (UNION [ALL] | EXCEPT | INTERSECT) query_term } [ORDER BY ...] [OPTION (...)]
SelectPtr Parser::parseSelect() {
    enter();
    std::size_t mark = literalMark();
    SelectPtr first = parseQueryTerm();
    while (isKeyword("UNION") || isKeyword("EXCEPT") || isKeyword("INTERSECT")) {
        SelectStmt::Union u;
        u.op = upper(next().text);
        u.all = acceptKeyword("ALL");
        u.select = parseQueryTerm();
        first->unions.push_back(std::move(u));
        fixLiterals(mark);
    }
    if (isKeyword("ORDER")) {
        first->orderBy = parseOrderBy();
        if (isKeyword("OFFSET")) {
            parseOffsetFetch(*first);
        }
    }
    if (isKeyword("FOR") && isKeyword("JSON", 1)) {
        first->forJson = parseForJson();
    }
    if (isKeyword("OPTION") && isSymbol("(", 1)) {
        first->maxRecursion = parseQueryOptions();
    }
    leave();
    return first;
}

// FOR JSON {PATH | AUTO} [, ROOT [('name')]] [, INCLUDE_NULL_VALUES] [, WITHOUT_ARRAY_WRAPPER]
SelectStmt::ForJson Parser::parseForJson() {
    expectKeyword("FOR");
    expectKeyword("JSON");
    SelectStmt::ForJson f;
    if (acceptKeyword("AUTO")) {
        f.autoMode = true;
    } else {
        expectKeyword("PATH");
    }
    while (acceptSymbol(",")) {
        if (acceptKeyword("ROOT")) {
            f.root = "root";
            if (acceptSymbol("(")) {
                if (peek().kind != TokenKind::String) {
                    syntaxError();
                }
                f.root = next().text;
                expectSymbol(")");
            }
        } else if (acceptKeyword("INCLUDE_NULL_VALUES")) {
            f.includeNulls = true;
        } else {
            expectKeyword("WITHOUT_ARRAY_WRAPPER");
            f.withoutArray = true;
        }
    }
    return f;
}

// query_term := select_core | '(' select ')'
SelectPtr Parser::parseQueryTerm() {
    if (acceptSymbol("(")) {
        SelectPtr inner = parseSelect();
        expectSymbol(")");
        if (inner->unions.empty() && inner->orderBy.empty()) {
            return inner;
        }
        // A parenthesised union used as one term: wrap it as a derived table.
        auto wrap = std::make_unique<SelectStmt>();
        SelectItem star;
        star.star = true;
        wrap->items.push_back(std::move(star));
        auto ref = std::make_unique<TableRef>();
        ref->kind = TableRef::Kind::Derived;
        ref->alias = "__u";
        ref->query = std::move(inner);
        wrap->from.push_back(std::move(ref));
        return wrap;
    }
    return parseSelectCore();
}

// select_core := SELECT [ALL | DISTINCT] [TOP (expr) | TOP n [PERCENT] [WITH TIES]] item {, item}
//                [INTO name] [FROM from] [WHERE expr] [GROUP BY expr {, expr}] [HAVING expr]
SelectPtr Parser::parseSelectCore() {
    std::size_t mark = literalMark();
    auto s = std::make_unique<SelectStmt>();
    s->line = peek().line;
    expectKeyword("SELECT");
    if (acceptKeyword("DISTINCT")) {
        s->distinct = true;
    } else {
        acceptKeyword("ALL");
    }
    if (acceptKeyword("TOP")) {
        if (acceptSymbol("(")) {
            s->top = parseTopCount();
        } else {
            const Token& t = peek();
            if (t.kind == TokenKind::Number) {
                s->top = parseNumber(next());
            } else if (t.kind == TokenKind::Variable) {
                s->top = parsePrimary();
            } else {
                syntaxError();
            }
        }
        s->topPercent = acceptKeyword("PERCENT");
        if (isKeyword("WITH") && isKeyword("TIES", 1)) {
            next();
            next();
        }
    }
    do {
        parseSelectItem(*s);
    } while (acceptSymbol(","));
    if (acceptKeyword("INTO")) {
        s->into = parseQualifiedName();
    }
    if (acceptKeyword("FROM")) {
        s->from = parseFrom();
    }
    if (acceptKeyword("WHERE")) {
        s->where = parseCondition();
    }
    if (isKeyword("GROUP")) {
        next();
        expectKeyword("BY");
        do {
            s->groupBy.push_back(parseExpr());
        } while (acceptSymbol(","));
    }
    if (acceptKeyword("HAVING")) {
        s->having = parseCondition();
    }
    // Grouped and distinct queries match their expressions against each other: their literals
    // stay as written.
    if (s->distinct || !s->groupBy.empty() || s->having) {
        fixLiterals(mark);
    }
    return s;
}

// item := '*' | name '.' '*' | @v (= | += ...) expr | alias '=' expr | expr [[AS] alias]
void Parser::parseSelectItem(SelectStmt& s) {
    SelectItem item;
    const Token& t = peek();
    if (isSymbol("*")) {
        next();
        item.star = true;
        s.items.push_back(std::move(item));
        return;
    }
    if ((t.kind == TokenKind::Identifier || t.kind == TokenKind::QuotedName) && isSymbol(".", 1) &&
        isSymbol("*", 2)) {
        item.star = true;
        item.starQualifier = next().text;
        next();
        next();
        s.items.push_back(std::move(item));
        return;
    }
    if ((t.kind == TokenKind::Identifier || t.kind == TokenKind::QuotedName) && isSymbol(".", 1) &&
        (peek(2).kind == TokenKind::Identifier || peek(2).kind == TokenKind::QuotedName) &&
        isSymbol(".", 3) && isSymbol("*", 4)) {
        next();
        next();
        item.star = true;
        item.starQualifier = next().text;
        next();
        next();
        s.items.push_back(std::move(item));
        return;
    }
    if (t.kind == TokenKind::Variable && peek(1).kind == TokenKind::Symbol && peek(1).text.back() == '=' &&
        peek(1).text != "<=" && peek(1).text != ">=" && peek(1).text != "!=") {
        item.assignVariable = next().text;
        item.assignOp = next().text;
        item.expr = parseExpr();
        s.items.push_back(std::move(item));
        return;
    }
    if ((t.kind == TokenKind::QuotedName || t.kind == TokenKind::String ||
         (t.kind == TokenKind::Identifier && !isReserved(t))) &&
        isSymbol("=", 1)) {
        item.alias = next().text;
        next();
        item.expr = parseExpr();
        s.items.push_back(std::move(item));
        return;
    }
    item.expr = parseExpr();
    if (acceptKeyword("AS")) {
        const Token& a = peek();
        if (a.kind == TokenKind::String || a.kind == TokenKind::QuotedName ||
            a.kind == TokenKind::Identifier) {
            item.alias = next().text;
        } else {
            syntaxError();
        }
    } else {
        const Token& a = peek();
        if (a.kind == TokenKind::QuotedName || a.kind == TokenKind::String ||
            (a.kind == TokenKind::Identifier && !isReserved(a))) {
            item.alias = next().text;
        }
    }
    s.items.push_back(std::move(item));
}

std::vector<OrderItem> Parser::parseOrderBy() {
    expectKeyword("ORDER");
    expectKeyword("BY");
    std::vector<OrderItem> items;
    do {
        OrderItem o;
        std::size_t mark = literalMark();
        o.expr = parseExpr();
        if (o.expr->kind == ExprKind::Literal) {
            fixLiterals(mark);  // ORDER BY 2: a column position
        }
        if (acceptKeyword("DESC")) {
            o.descending = true;
        } else {
            acceptKeyword("ASC");
        }
        items.push_back(std::move(o));
    } while (acceptSymbol(","));
    return items;
}

// offset := OFFSET expr {ROW | ROWS} [FETCH {FIRST | NEXT} expr {ROW | ROWS} ONLY]
// A literal count stays in the plan (it is checked when the statement is compiled).
void Parser::parseOffsetFetch(SelectStmt& s) {
    expectKeyword("OFFSET");
    std::size_t mark = literalMark();
    s.offset = parseExpr();
    if (!acceptKeyword("ROWS")) {
        expectKeyword("ROW");
    }
    if (acceptKeyword("FETCH")) {
        if (!acceptKeyword("NEXT")) {
            expectKeyword("FIRST");
        }
        s.fetch = parseExpr();
        if (!acceptKeyword("ROWS")) {
            expectKeyword("ROW");
        }
        expectKeyword("ONLY");
    }
    fixLiterals(mark);
}

// over := OVER '(' [PARTITION BY expr {, expr}] [ORDER BY ...] [{ROWS | RANGE} frame] ')'
// frame := bound | BETWEEN bound AND bound
// bound := UNBOUNDED {PRECEDING | FOLLOWING} | CURRENT ROW | n {PRECEDING | FOLLOWING}
std::unique_ptr<WindowSpec> Parser::parseOver() {
    expectKeyword("OVER");
    expectSymbol("(");
    auto w = std::make_unique<WindowSpec>();
    if (acceptKeyword("PARTITION")) {
        expectKeyword("BY");
        do {
            w->partitionBy.push_back(parseExpr());
        } while (acceptSymbol(","));
    }
    if (isKeyword("ORDER")) {
        w->orderBy = parseOrderBy();
    }
    if (isKeyword("ROWS") || isKeyword("RANGE")) {
        w->frameUnit = upper(next().text);
        auto bound = [&]() {
            if (acceptKeyword("UNBOUNDED")) {
                if (acceptKeyword("PRECEDING")) {
                    return std::string("UNBOUNDED PRECEDING");
                }
                expectKeyword("FOLLOWING");
                return std::string("UNBOUNDED FOLLOWING");
            }
            if (acceptKeyword("CURRENT")) {
                expectKeyword("ROW");
                return std::string("CURRENT ROW");
            }
            const Token& n = peek();
            if (n.kind != TokenKind::Number || n.text.find_first_not_of("0123456789") != std::string::npos) {
                syntaxError();
            }
            std::string count = next().text;
            if (acceptKeyword("PRECEDING")) {
                return count + " PRECEDING";
            }
            expectKeyword("FOLLOWING");
            return count + " FOLLOWING";
        };
        if (acceptKeyword("BETWEEN")) {
            w->frameStart = bound();
            expectKeyword("AND");
            w->frameEnd = bound();
        } else {
            w->frameStart = bound();
            w->frameEnd = "CURRENT ROW";
        }
    }
    expectSymbol(")");
    return w;
}

// from := table_source {, table_source}
std::vector<TableRefPtr> Parser::parseFrom() {
    std::vector<TableRefPtr> refs;
    do {
        refs.push_back(parseTableSource());
    } while (acceptSymbol(","));
    return refs;
}

// table_source := table_primary { join_type JOIN table_primary [ON expr] | CROSS JOIN table_primary
//                                | {CROSS | OUTER} APPLY table_primary }
// join_type := [INNER] | LEFT [OUTER] | RIGHT [OUTER] | FULL [OUTER]
TableRefPtr Parser::parseTableSource() {
    enter();
    TableRefPtr left = parseTablePrimary();
    int chain = 0;
    auto join = [&](JoinType type, int line) {
        enter();
        ++chain;
        auto j = std::make_unique<TableRef>();
        j->kind = TableRef::Kind::Join;
        j->line = line;
        j->joinType = type;
        j->left = std::move(left);
        j->right = parseTablePrimary();
        return j;
    };
    for (;;) {
        JoinType type;
        int line = peek().line;
        if (isKeyword("JOIN")) {
            type = JoinType::Inner;
        } else if (isKeyword("INNER")) {
            next();
            type = JoinType::Inner;
        } else if (isKeyword("LEFT") || isKeyword("RIGHT") || isKeyword("FULL")) {
            std::string k = upper(next().text);
            type = k == "LEFT" ? JoinType::Left : k == "RIGHT" ? JoinType::Right : JoinType::Full;
            acceptKeyword("OUTER");
        } else if (isKeyword("CROSS") && isKeyword("JOIN", 1)) {
            next();
            type = JoinType::Cross;
        } else if ((isKeyword("CROSS") || isKeyword("OUTER")) && isKeyword("APPLY", 1)) {
            type = upper(next().text) == "CROSS" ? JoinType::CrossApply : JoinType::OuterApply;
            next();
            left = join(type, line);
            continue;
        } else {
            break;
        }
        // Join hints (LOOP, HASH, MERGE) are accepted and ignored.
        if (isKeyword("LOOP") || isKeyword("HASH") || isKeyword("MERGE")) {
            next();
        }
        expectKeyword("JOIN");
        auto j = join(type, line);
        if (type != JoinType::Cross) {
            expectKeyword("ON");
            j->on = parseCondition();
        }
        left = std::move(j);
    }
    depth_ -= chain;
    leave();
    return left;
}

// table_primary := name [[AS] alias] [hints] | '(' select ')' [AS] alias [column_list]
//                | '(' VALUES row {, row} ')' [AS] alias column_list | '(' table_source ')'
TableRefPtr Parser::parseTablePrimary() {
    auto t = std::make_unique<TableRef>();
    t->line = peek().line;
    if (acceptSymbol("(")) {
        if (isKeyword("SELECT") || isKeyword("WITH") || isSymbol("(")) {
            std::size_t save = pos_;
            if (isSymbol("(")) {
                // Either a nested derived table source or a parenthesised query.
                int depth = 0;
                std::size_t i = pos_;
                while (i < tokens_.size() && tokens_[i].kind == TokenKind::Symbol && tokens_[i].text == "(") {
                    ++depth;
                    ++i;
                }
                if (i >= tokens_.size() ||
                    !(tokens_[i].kind == TokenKind::Identifier && upper(tokens_[i].text) == "SELECT")) {
                    TableRefPtr inner = parseTableSource();
                    expectSymbol(")");
                    return inner;
                }
                (void)depth;
            }
            pos_ = save;
            t->kind = TableRef::Kind::Derived;
            t->query = parseSelect();
            expectSymbol(")");
        } else if (acceptKeyword("VALUES")) {
            t->kind = TableRef::Kind::Values;
            do {
                expectSymbol("(");
                std::vector<ExprPtr> row;
                do {
                    row.push_back(parseExpr());
                } while (acceptSymbol(","));
                expectSymbol(")");
                t->rows.push_back(std::move(row));
            } while (acceptSymbol(","));
            expectSymbol(")");
        } else {
            TableRefPtr inner = parseTableSource();
            expectSymbol(")");
            return inner;
        }
        parseAlias(*t);
        if (t->alias.empty()) {
            syntaxError();
        }
        if (isSymbol("(")) {
            t->columnAliases = parseColumnList();
        }
        return t;
    }
    t->kind = TableRef::Kind::Named;
    t->parts = parseQualifiedName();
    // f(args), dbo.f(args): a table-valued function (its schema may be left out, unlike a scalar
    // function's); a single name followed by (NOLOCK) is a table with hints
    if (isSymbol("(") && !atHintsWithoutWith()) {
        t->kind = TableRef::Kind::Function;
        next();
        std::size_t mark = literalMark();
        if (!isSymbol(")")) {
            do {
                t->args.push_back(parseExprOrDefault());
            } while (acceptSymbol(","));
        }
        fixLiterals(mark);  // the arguments are copied into the function's query
        expectSymbol(")");
        if (t->parts.size() == 1 && equalText(t->parts[0], "OPENJSON") && isKeyword("WITH")) {
            parseOpenJsonColumns(*t);
        }
        parseAlias(*t);
        if (isSymbol("(")) {
            t->columnAliases = parseColumnList();
        }
        return t;
    }
    parseAlias(*t);
    skipTableHints();
    if (t->alias.empty()) {
        parseAlias(*t);
    }
    return t;
}

// OPENJSON(...) WITH (name type ['path'] [AS JSON], ...)
void Parser::parseOpenJsonColumns(TableRef& t) {
    expectKeyword("WITH");
    expectSymbol("(");
    do {
        JsonColumn c;
        c.name = parseName();
        c.type = parseType();
        if (peek().kind == TokenKind::String) {
            c.path = next().text;
        }
        if (acceptKeyword("AS")) {
            expectKeyword("JSON");
            c.asJson = true;
        }
        t.jsonColumns.push_back(std::move(c));
    } while (acceptSymbol(","));
    expectSymbol(")");
}

void Parser::parseAlias(TableRef& t) {
    if (acceptKeyword("AS")) {
        t.alias = parseName();
        return;
    }
    const Token& a = peek();
    if (a.kind == TokenKind::QuotedName || (a.kind == TokenKind::Identifier && !isReserved(a))) {
        // Keywords that may follow a table source are not aliases.
        static const std::set<std::string> follows = {"NOLOCK", "HOLDLOCK", "TABLOCK", "READPAST", "OFFSET"};
        if (a.kind == TokenKind::Identifier && follows.count(upper(a.text))) {
            return;
        }
        t.alias = next().text;
    }
}

// hints := WITH '(' hint {, hint} ')' | '(' hint {, hint} ')'
void Parser::skipTableHints() {
    // Hints that keep what was read locked until the transaction ends: the statement takes the
    // write lock of the file before it reads.
    static const std::set<std::string> locking = {"UPDLOCK",  "XLOCK",        "HOLDLOCK",      "SERIALIZABLE",
                                                  "TABLOCKX", "REPEATABLEREAD"};
    const bool with = isKeyword("WITH") && isSymbol("(", 1);
    if (with || (isSymbol("(") && peek(1).kind == TokenKind::Identifier && locking.count(upper(peek(1).text)))) {
        for (std::size_t i = with ? 2 : 1; peek(i).kind != TokenKind::End && !isSymbol(")", i); ++i) {
            if (peek(i).kind == TokenKind::Identifier && locking.count(upper(peek(i).text))) {
                lockingHints_ = true;
            }
        }
    }
    if (with) {
        next();
        skipParenthesized();
    } else if (atHintsWithoutWith()) {
        skipParenthesized();
    }
}

// '(' NOLOCK ... ')' after a table's name: hints written without WITH
bool Parser::atHintsWithoutWith() const {
    return isSymbol("(") && peek(1).kind == TokenKind::Identifier &&
           (isKeyword("NOLOCK", 1) || isKeyword("READUNCOMMITTED", 1) || isKeyword("UPDLOCK", 1) ||
            isKeyword("ROWLOCK", 1) || isKeyword("HOLDLOCK", 1) || isKeyword("TABLOCK", 1) ||
            isKeyword("TABLOCKX", 1) || isKeyword("READPAST", 1) || isKeyword("INDEX", 1) ||
            isKeyword("XLOCK", 1) || isKeyword("PAGLOCK", 1) || isKeyword("NOWAIT", 1));
}

// ---------------------------------------------------------------- expressions

ExprPtr Parser::parseStandaloneExpression() {
    ExprPtr e = parseCondition();
    if (peek().kind != TokenKind::End) {
        syntaxError();
    }
    return e;
}

TypeInfo Parser::parseStandaloneType() {
    TypeInfo t = parseType();
    if (peek().kind != TokenKind::End) {
        syntaxError();
    }
    return t;
}

// type := name {name} [ '(' (n | MAX) [',' n] ')' ]
TypeInfo Parser::parseType() {
    const Token& t = peek();
    if (t.kind != TokenKind::Identifier && t.kind != TokenKind::QuotedName) {
        syntaxError();
    }
    std::vector<std::string> parts = {next().text};
    if (parts[0].find('.') == std::string::npos && isSymbol(".")) {
        next();  // dbo.typename
        parts[0] = parseName();
    }
    // Multi-word names: double precision, national character varying, char varying.
    static const std::set<std::string> continuation = {"PRECISION", "VARYING", "CHAR", "CHARACTER"};
    while (peek().kind == TokenKind::Identifier && continuation.count(upper(peek().text))) {
        parts.push_back(next().text);
    }
    std::string name;
    for (const auto& p : parts) {
        name += (name.empty() ? "" : " ") + p;
    }
    TypeInfo type;
    std::string lower = upper(name);
    if (lower == "SYSNAME") {
        type = declaredType(name);
    } else {
        std::optional<TypeId> id = findTypeId(name);
        if (!id) {
            SqlError e =
                makeError(2715, "Column, parameter, or variable #1: Cannot find data type " + name + ".");
            Message m = e.message();
            m.line = t.line;
            throw SqlError(m);
        }
        type.id = *id;
    }
    lastTypeHadArguments_ = isSymbol("(");
    if (acceptSymbol("(")) {
        if (acceptKeyword("MAX")) {
            type.length = TypeInfo::kMax;
        } else {
            const Token& n = next();
            if (n.kind != TokenKind::Number) {
                raiseSyntaxError(n.raw, n.line);
            }
            long long v = std::atoll(n.text.c_str());
            if (v > 1'000'000'000) {
                v = 1'000'000'000;
            }
            if (type.id == TypeId::Numeric || type.id == TypeId::Float || type.id == TypeId::Real) {
                type.precision = static_cast<int>(v);
            } else if (hasFractionDigits(type.id)) {
                if (v > 7) {
                    raiseError(1002, "Line " + std::to_string(n.line) + ": Specified scale " + std::to_string(v) +
                                         " is invalid.");
                }
                type.precision = TypeInfo::fractionPrecision(static_cast<int>(v));
            } else {
                type.length = static_cast<int>(v);
            }
            if (acceptSymbol(",")) {
                const Token& sc = next();
                if (sc.kind != TokenKind::Number) {
                    raiseSyntaxError(sc.raw, sc.line);
                }
                type.scale = std::atoi(sc.text.c_str());
            }
        }
        expectSymbol(")");
        if (type.id == TypeId::Float && type.precision > 0 && type.precision <= 24) {
            type.id = TypeId::Real;
            type.precision = 0;
        } else if (type.id == TypeId::Float) {
            type.precision = 0;
        }
    }
    return type;
}

// expr := additive
// A value. Comparisons, AND, OR and NOT make conditions, which T-SQL never takes as values:
// "SELECT 1 = 2" is a syntax error, not a bit.
ExprPtr Parser::parseExpr() {
    enter();
    ExprPtr e = parseAdditive();
    leave();
    return e;
}

// condition := and {OR and}
ExprPtr Parser::parseCondition() {
    enter();
    ExprPtr left = parseAnd();
    int chain = 0;  // a left-nested chain is as deep as its length
    while (isKeyword("OR")) {
        enter();
        ++chain;
        int line = next().line;
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Or;
        e->line = line;
        e->args.push_back(std::move(left));
        e->args.push_back(parseAnd());
        left = std::move(e);
    }
    depth_ -= chain;
    leave();
    return left;
}

// and := not {AND not}
ExprPtr Parser::parseAnd() {
    ExprPtr left = parseNot();
    int chain = 0;
    while (isKeyword("AND")) {
        enter();
        ++chain;
        int line = next().line;
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::And;
        e->line = line;
        e->args.push_back(std::move(left));
        e->args.push_back(parseNot());
        left = std::move(e);
    }
    depth_ -= chain;
    return left;
}

// not := NOT not | predicate
ExprPtr Parser::parseNot() {
    if (isKeyword("NOT")) {
        enter();
        int line = next().line;
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Not;
        e->line = line;
        e->args.push_back(parseNot());
        leave();
        return e;
    }
    return parsePredicate();
}

// predicate := EXISTS '(' select ')' | additive [comparison additive | IS [NOT] NULL |
//              [NOT] LIKE additive [ESCAPE additive] | [NOT] IN '(' (select | expr {, expr}) ')' |
//              [NOT] BETWEEN additive AND additive]
ExprPtr Parser::parsePredicate() {
    int line = peek().line;
    if (isKeyword("EXISTS")) {
        next();
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Exists;
        e->line = line;
        expectSymbol("(");
        e->query = parseSelect();
        expectSymbol(")");
        return e;
    }
    if (isSymbol("(") && !isKeyword("SELECT", 1) && !isKeyword("WITH", 1)) {
        if (ExprPtr inner = parseParenthesizedCondition()) {
            return inner;
        }
    }
    if (isKeyword("UPDATE") && isSymbol("(", 1)) {
        // UPDATE(column) in a trigger: whether the statement that fired it set the column.
        next();
        next();
        auto column = std::make_unique<Expr>();
        column->kind = ExprKind::Literal;
        column->line = line;
        column->literal = Value::text(parseName());
        expectSymbol(")");
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Function;
        e->line = line;
        e->op = "UPDATE";
        e->args.push_back(std::move(column));
        auto one = std::make_unique<Expr>();
        one->kind = ExprKind::Literal;
        one->line = line;
        one->literal = Value::integer(1);
        auto test = std::make_unique<Expr>();
        test->kind = ExprKind::Compare;
        test->line = line;
        test->op = "=";
        test->args.push_back(std::move(e));
        test->args.push_back(std::move(one));
        return test;
    }
    ExprPtr left = parseAdditive();
    const Token& t = peek();
    if (t.kind == TokenKind::Symbol &&
        (t.text == "=" || t.text == "<>" || t.text == "!=" || t.text == "<" || t.text == ">" ||
         t.text == "<=" || t.text == ">=" || t.text == "!<" || t.text == "!>")) {
        std::string op = next().text;
        if (op == "!=") {
            op = "<>";
        } else if (op == "!<") {
            op = ">=";
        } else if (op == "!>") {
            op = "<=";
        }
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Compare;
        e->op = op;
        e->line = line;
        e->args.push_back(std::move(left));
        if (isKeyword("ALL") || isKeyword("ANY") || isKeyword("SOME")) {
            syntaxError();
        }
        e->args.push_back(parseAdditive());
        return e;
    }
    if (isKeyword("IS")) {
        next();
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::IsNull;
        e->line = line;
        e->negated = acceptKeyword("NOT");
        expectKeyword("NULL");
        e->args.push_back(std::move(left));
        return e;
    }
    bool negated = false;
    if (isKeyword("NOT") && (isKeyword("LIKE", 1) || isKeyword("IN", 1) || isKeyword("BETWEEN", 1))) {
        next();
        negated = true;
    }
    if (acceptKeyword("LIKE")) {
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Like;
        e->line = line;
        e->negated = negated;
        e->args.push_back(std::move(left));
        e->args.push_back(parseAdditive());
        if (acceptKeyword("ESCAPE")) {
            e->args.push_back(parseAdditive());
        }
        return e;
    }
    if (acceptKeyword("IN")) {
        auto e = std::make_unique<Expr>();
        e->line = line;
        e->negated = negated;
        e->args.push_back(std::move(left));
        expectSymbol("(");
        if (isKeyword("SELECT") || isKeyword("WITH")) {
            e->kind = ExprKind::InQuery;
            e->query = parseSelect();
        } else {
            e->kind = ExprKind::InList;
            do {
                e->args.push_back(parseExpr());
            } while (acceptSymbol(","));
        }
        expectSymbol(")");
        return e;
    }
    if (acceptKeyword("BETWEEN")) {
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Between;
        e->line = line;
        e->negated = negated;
        e->args.push_back(std::move(left));
        e->args.push_back(parseAdditive());
        expectKeyword("AND");
        e->args.push_back(parseAdditive());
        return e;
    }
    if (negated) {
        syntaxError();
    }
    return left;
}

// '(' condition ')' where a condition starts with a parenthesis. When what the parentheses hold is
// a value, as in "(a + 1) * 2 > b", nothing is taken and the caller reads it as a value.
ExprPtr Parser::parseParenthesizedCondition() {
    std::size_t start = pos_;
    int depth = depth_;
    std::size_t literals = literalMark();
    next();
    ExprPtr inner = parseCondition();
    if (isCondition(*inner)) {
        expectSymbol(")");
        return inner;
    }
    pos_ = start;
    depth_ = depth;
    literalUses_.resize(literals);  // their nodes go with `inner`; the value is read again
    return nullptr;
}

bool Parser::isCondition(const Expr& e) {
    switch (e.kind) {
        case ExprKind::Compare:
        case ExprKind::And:
        case ExprKind::Or:
        case ExprKind::Not:
        case ExprKind::IsNull:
        case ExprKind::Like:
        case ExprKind::InList:
        case ExprKind::InQuery:
        case ExprKind::Between:
        case ExprKind::Exists:
            return true;
        default:
            return false;
    }
}

// additive := multiplicative {(+ | - | & | '|' | ^) multiplicative}
ExprPtr Parser::parseAdditive() {
    ExprPtr left = parseMultiplicative();
    int chain = 0;
    for (;;) {
        const Token& t = peek();
        if (t.kind != TokenKind::Symbol ||
            (t.text != "+" && t.text != "-" && t.text != "&" && t.text != "|" && t.text != "^")) {
            depth_ -= chain;
            return left;
        }
        enter();
        ++chain;
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Binary;
        e->line = t.line;
        e->op = next().text;
        e->args.push_back(std::move(left));
        e->args.push_back(parseMultiplicative());
        left = std::move(e);
    }
}

// multiplicative := unary {(* | / | %) unary}
ExprPtr Parser::parseMultiplicative() {
    ExprPtr left = parseUnary();
    int chain = 0;
    for (;;) {
        const Token& t = peek();
        if (t.kind != TokenKind::Symbol || (t.text != "*" && t.text != "/" && t.text != "%")) {
            depth_ -= chain;
            return left;
        }
        enter();
        ++chain;
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Binary;
        e->line = t.line;
        e->op = next().text;
        e->args.push_back(std::move(left));
        e->args.push_back(parseUnary());
        left = std::move(e);
    }
}

// unary := (- | + | ~) unary | primary {COLLATE name | AT TIME ZONE primary}
ExprPtr Parser::parseUnary() {
    const Token& t = peek();
    if (t.kind == TokenKind::Symbol && (t.text == "-" || t.text == "+" || t.text == "~")) {
        enter();
        int line = t.line;
        std::string op = next().text;
        ExprPtr operand = parseUnary();
        leave();
        // Fold a minus into a numeric literal so that -2147483648 stays an int.
        if (op == "-" && operand->kind == ExprKind::Literal && !operand->literal.isNull() &&
            !operand->parts.empty()) {
            if (!literalUses_.empty() && literalUses_.back().node == operand.get()) {
                literalUses_.pop_back();  // the signed literal is a node of its own, kept as written
            }
            std::string text = "-" + operand->parts[0];
            ExprPtr folded = parseNumber(Token::make(TokenKind::Number, text, line));
            return folded;
        }
        auto e = std::make_unique<Expr>();
        e->kind = ExprKind::Unary;
        e->line = line;
        e->op = op;
        e->args.push_back(std::move(operand));
        return e;
    }
    ExprPtr e = parsePrimary();
    while (true) {
        if (isKeyword("COLLATE")) {
            auto collated = std::make_unique<Expr>();
            collated->kind = ExprKind::Collate;
            collated->line = next().line;
            collated->op = parseName();
            collated->args.push_back(std::move(e));
            e = std::move(collated);
        } else if (isKeyword("AT") && isKeyword("TIME", 1) && isKeyword("ZONE", 2)) {
            // a builtin of its own, under a name no call can spell
            auto zoned = std::make_unique<Expr>();
            zoned->kind = ExprKind::Function;
            zoned->line = next().line;
            next();
            next();
            zoned->op = "AT TIME ZONE";
            zoned->args.push_back(std::move(e));
            zoned->args.push_back(parsePrimary());
            e = std::move(zoned);
        } else {
            return e;
        }
    }
}

ExprPtr Parser::parseNumber(const Token& t) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Literal;
    e->line = t.line;
    e->parts.push_back(t.text);  // the literal text, for folding a sign
    e->literal = literalValue(t);
    return e;
}

Value Parser::literalValue(const Token& t) {
    if (t.kind == TokenKind::String) {
        return Value::text(t.text, t.national ? TypeId::NVarChar : TypeId::VarChar);
    }
    // The usual key or count: up to nine digits are always an int.
    if (!t.text.empty() && t.text.size() <= 9 &&
        std::all_of(t.text.begin(), t.text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        std::int64_t v = 0;
        for (char c : t.text) {
            v = v * 10 + (c - '0');
        }
        return Value(TypeInfo{TypeId::Int}, v);
    }
    std::string text = t.text;
    bool negative = !text.empty() && text[0] == '-';
    std::string digits = negative ? text.substr(1) : text;
    TypeInfo type = numericLiteralType(digits);
    if (digits.size() == 10 && digits == "2147483648" && negative) {
        type = TypeInfo{TypeId::Int};
    }
    std::string number = digits[0] == '$' ? digits.substr(1) : digits;
    if (number.find_first_of("eE") == std::string::npos) {
        std::size_t significant = 0;
        bool leading = true;
        for (char c : number) {
            if (c == '.') {
                continue;
            }
            leading = leading && c == '0';
            significant += leading ? 0 : 1;
        }
        if (significant > 38) {
            SqlError err =
                makeError(1007,
                          "The number '" + digits +
                              "' is out of the range for numeric representation (maximum precision 38).",
                          15);
            Message m = err.message();
            m.line = t.line;
            throw SqlError(m);
        }
    }
    if (negative) {
        number = "-" + number;
    }
    if (isIntegerType(type.id)) {
        return Value(type, static_cast<std::int64_t>(std::strtoll(number.c_str(), nullptr, 10)));
    }
    if (isExactNumericType(type.id)) {
        if (auto exact = decimalFromText(number)) {  // all 38 digits, exactly as written
            if (type.id != TypeId::Numeric) {
                exact = rescaleDecimal(*exact, 4);
            }
            if (exact) {
                return Value(type, *exact);
            }
        }
    }
    return Value(type, std::strtod(number.c_str(), nullptr));
}

// primary := literal | @v | @@v | '(' expr ')' | '(' select ')' | CASE ... | CAST ... | CONVERT ...
//          | name '(' args ')' | qualified_name | NULL
ExprPtr Parser::parsePrimary() {
    const Token& t = peek();
    int line = t.line;
    switch (t.kind) {
        case TokenKind::Number: {
            std::size_t token = pos_;
            ExprPtr e = parseNumber(next());
            useLiteral(token, e.get());
            return e;
        }
        case TokenKind::String: {
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Literal;
            e->line = line;
            useLiteral(pos_, e.get());
            e->literal = literalValue(next());
            return e;
        }
        case TokenKind::Binary: {
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Literal;
            e->line = line;
            std::string hex = next().text;
            if (hex.size() % 2) {
                hex = "0" + hex;
            }
            Blob b;
            for (std::size_t i = 0; i < hex.size(); i += 2) {
                b.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
            }
            e->literal = Value::binary(std::move(b));
            return e;
        }
        case TokenKind::Variable: {
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Variable;
            e->line = line;
            e->op = next().text;
            return e;
        }
        case TokenKind::GlobalVariable: {
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::GlobalVariable;
            e->line = line;
            e->op = upper(next().text);
            return e;
        }
        case TokenKind::Symbol:
            if (t.text == "(") {
                next();
                if (isKeyword("SELECT") || isKeyword("WITH")) {
                    auto e = std::make_unique<Expr>();
                    e->kind = ExprKind::Subquery;
                    e->line = line;
                    e->query = parseSelect();
                    expectSymbol(")");
                    return e;
                }
                ExprPtr inner = parseExpr();
                expectSymbol(")");
                return inner;
            }
            syntaxError();
        case TokenKind::Identifier:
        case TokenKind::QuotedName:
            return parseNameExpression();
        default:
            syntaxError();
    }
}

ExprPtr Parser::parseNameExpression() {
    const Token& t = peek();
    int line = t.line;
    if (t.kind == TokenKind::Identifier) {
        std::string kw = upper(t.text);
        if (kw == "NULL") {
            next();
            auto e = std::make_unique<Expr>();
            e->kind = ExprKind::Literal;
            e->line = line;
            e->literal = Value::null();
            return e;
        }
        if (kw == "CASE") {
            return parseCase();
        }
        if ((kw == "CAST" || kw == "CONVERT" || kw == "TRY_CAST" || kw == "TRY_CONVERT") &&
            isSymbol("(", 1)) {
            next();
            return parseCast(kw, line);
        }
        if (kw == "CURRENT_TIMESTAMP" || kw == "CURRENT_USER" || kw == "SESSION_USER" ||
            kw == "SYSTEM_USER" || kw == "USER") {
            if (!isSymbol("(", 1)) {
                next();
                auto e = std::make_unique<Expr>();
                e->kind = ExprKind::Function;
                e->line = line;
                e->op = kw == "CURRENT_TIMESTAMP" ? "GETDATE" : "SUSER_SNAME";
                return e;
            }
        }
        if ((kw == "LEFT" || kw == "RIGHT") && isSymbol("(", 1)) {
            next();
            return parseFunctionCall(kw, line);
        }
        if (isReserved(t)) {
            syntaxError();
        }
    }
    std::vector<std::string> parts = parseQualifiedName();
    if (isSymbol("(")) {
        std::string name = parts.back();
        ExprPtr call = parseFunctionCall(upper(name), line);
        call->parts = std::move(parts);  // schema.f(...): a user-defined function
        return call;
    }
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Column;
    e->line = line;
    e->parts = std::move(parts);
    return e;
}

// A value or DEFAULT (in VALUES, and as an argument of a user-defined function).
ExprPtr Parser::parseExprOrDefault() {
    int line = peek().line;
    if (acceptKeyword("DEFAULT")) {
        auto d = std::make_unique<Expr>();
        d->kind = ExprKind::Default;
        d->line = line;
        return d;
    }
    return parseExpr();
}

// function_call := name '(' [DISTINCT | ALL] [ '*' | expr {, expr} ] ')' [WITHIN GROUP (ORDER BY ...)]
//                  [OVER (...)]
ExprPtr Parser::parseFunctionCall(std::string name, int line) {
    std::size_t callMark = literalMark();
    expectSymbol("(");
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Function;
    e->line = line;
    e->op = std::move(name);
    if (acceptSymbol("*")) {
        e->star = true;
    } else if (!isSymbol(")")) {
        if (acceptKeyword("DISTINCT")) {
            e->distinct = true;
        } else {
            acceptKeyword("ALL");
        }
        const bool datePartFirst = e->op == "DATEADD" || e->op == "DATEDIFF" || e->op == "DATEDIFF_BIG" ||
                                   e->op == "DATEPART" || e->op == "DATENAME";
        const bool conditionFirst = e->op == "IIF";  // IIF(condition, value, value)
        do {
            std::size_t mark = literalMark();
            e->args.push_back(conditionFirst && e->args.empty() ? parseCondition() : parseExprOrDefault());
            if (datePartFirst && e->args.size() == 1) {
                fixLiterals(mark);
            }
        } while (acceptSymbol(","));
    }
    expectSymbol(")");
    if (e->op == "STRING_AGG" && acceptKeyword("WITHIN")) {
        expectKeyword("GROUP");
        expectSymbol("(");
        for (OrderItem& o : parseOrderBy()) {
            e->args.push_back(std::move(o.expr));
            e->withinGroup += o.descending ? 'D' : 'A';
        }
        expectSymbol(")");
    }
    if (isKeyword("OVER")) {
        e->over = parseOver();
        fixLiterals(callMark);  // NTILE(n), LAG(x, n): the counts are checked when compiled
    }
    return e;
}

// case := CASE expr WHEN expr THEN expr {WHEN expr THEN expr} [ELSE expr] END
//       | CASE WHEN condition THEN expr {WHEN condition THEN expr} [ELSE expr] END
ExprPtr Parser::parseCase() {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Case;
    e->line = next().line;
    if (!isKeyword("WHEN")) {
        e->caseOperand = parseExpr();
    }
    if (!isKeyword("WHEN")) {
        syntaxError();
    }
    while (acceptKeyword("WHEN")) {
        e->args.push_back(e->caseOperand ? parseExpr() : parseCondition());
        expectKeyword("THEN");
        e->args.push_back(parseExpr());
    }
    if (acceptKeyword("ELSE")) {
        e->caseElse = parseExpr();
    }
    expectKeyword("END");
    return e;
}

// Types without length or precision reject "(n)" in CAST/CONVERT (291).
void Parser::checkCastAttributes(const TypeInfo& t) const {
    if (!lastTypeHadArguments_) {
        return;
    }
    switch (t.id) {
        case TypeId::Bit:
        case TypeId::TinyInt:
        case TypeId::SmallInt:
        case TypeId::Int:
        case TypeId::BigInt:
        case TypeId::Money:
        case TypeId::SmallMoney:
        case TypeId::Date:
        case TypeId::DateTime:
        case TypeId::SmallDateTime:
        case TypeId::UniqueIdentifier:
        case TypeId::Text:
        case TypeId::NText:
        case TypeId::Image: {
            SqlError e = makeError(
                291, "CAST or CONVERT: invalid attributes specified for type '" + typeName(t.id) + "'");
            Message m = e.message();
            m.line = peek().line;
            throw SqlError(m);
        }
        default:
            break;
    }
}

// cast := CAST '(' expr AS type ')' | CONVERT '(' type ',' expr [',' expr] ')'
ExprPtr Parser::parseCast(const std::string& name, int line) {
    auto e = std::make_unique<Expr>();
    e->kind = ExprKind::Cast;
    e->line = line;
    e->op = name;
    expectSymbol("(");
    if (name == "CAST" || name == "TRY_CAST") {
        e->args.push_back(parseExpr());
        expectKeyword("AS");
        e->castType = parseType();
        checkCastAttributes(e->castType);
    } else {
        e->castType = parseType();
        checkCastAttributes(e->castType);
        expectSymbol(",");
        e->args.push_back(parseExpr());
        if (acceptSymbol(",")) {
            std::size_t mark = literalMark();
            e->args.push_back(parseExpr());
            fixLiterals(mark);  // the style chooses the conversion
        }
    }
    expectSymbol(")");
    return e;
}

}  // namespace tsql
