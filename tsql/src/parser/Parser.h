// Recursive-descent parser of T-SQL batches. A syntax error rejects the whole batch.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "ast/Ast.h"
#include "parser/Token.h"

namespace tsql {

class Parser {
  public:
    // `quotedIdentifier`: the QUOTED_IDENTIFIER setting the text is read with (see Lexer).
    explicit Parser(std::string_view text, bool quotedIdentifier = true);
    // From the batch's tokens (text's own, read with `quotedIdentifier`), noting which literal
    // tokens became parameter nodes (Batch::literals), so that batches differing only in those
    // literals can share one parse.
    Parser(std::string_view text, std::vector<Token> tokens, bool quotedIdentifier = true);

    // The value a number or string token stands for, as a literal of the batch would have it;
    // throws SqlError 1007 for a number beyond 38 digits.
    static Value literalValue(const Token& t);

    // batch := { statement [';'] }
    Batch parseBatch();
    // A single expression (defaults and computed columns kept as text).
    ExprPtr parseStandaloneExpression();
    // type := name [ '(' n | MAX [',' s] ')' ]  (a whole text such as "numeric(19,6)")
    TypeInfo parseStandaloneType();

  private:
    // Token access.
    const Token& peek(std::size_t ahead = 0) const;
    const Token& next();
    bool isKeyword(std::string_view kw, std::size_t ahead = 0) const;
    bool acceptKeyword(std::string_view kw);
    bool acceptIfExists();
    void expectKeyword(std::string_view kw);
    bool isSymbol(std::string_view s, std::size_t ahead = 0) const;
    bool acceptSymbol(std::string_view s);
    void expectSymbol(std::string_view s);
    [[noreturn]] void syntaxError() const;
    bool isReserved(const Token& t) const;
    bool atStatementEnd() const;
    std::string parseName();
    std::vector<std::string> parseQualifiedName();
    std::string textBetween(std::size_t fromToken, std::size_t toToken) const;
    std::string expressionText(std::size_t fromToken, std::size_t toToken) const;
    void enter();
    void leave() { --depth_; }

    // Statements.
    StatementPtr parseStatement();
    StatementPtr parseStatementOrBlock();
    StatementPtr parseSelectStatement();
    StatementPtr parseWith();
    StatementPtr parseInsert();
    StatementPtr parseUpdate();
    StatementPtr parseDelete();
    StatementPtr parseTruncate();
    StatementPtr parseCreate();
    StatementPtr parseCreateTable(std::size_t start);
    StatementPtr parseCreateIndex(bool unique);
    StatementPtr parseCreateView(std::size_t start, bool orAlter);
    StatementPtr parseCreateProcedure(std::size_t start, bool orAlter);
    StatementPtr parseCreateTrigger(std::size_t start, bool orAlter);
    StatementPtr parseCreateSchema();
    StatementPtr parseSwitchTrigger();
    void parseModuleOptions();
    void parseModuleBody(Statement& s);
    StatementPtr parseCreateFunction(std::size_t start, bool orAlter);
    std::vector<ProcParam> parseParameters();
    StatementPtr parseAlter();
    StatementPtr parseDrop();
    StatementPtr parseDeclare();
    StatementPtr parseSet();
    StatementPtr parseIf();
    StatementPtr parseWhile();
    StatementPtr parseBegin();
    StatementPtr parseReturn();
    StatementPtr parseExec();
    StatementPtr parseRaisError();
    ExprPtr parseExecArgument();
    StatementPtr parseThrow();
    StatementPtr parseTransaction(StatementKind kind);
    StatementPtr parseCursorStatement(StatementKind kind);
    StatementPtr parseFetch();
    void parseColumnDefinition(Statement& s);
    void parseTableElement(std::vector<ColumnSpec>& cols, std::vector<ConstraintSpec>& cons);
    ConstraintSpec parseConstraint(std::string name);
    std::vector<std::string> parseColumnList();
    std::vector<CommonTable> parseCommonTables();
    void skipParenthesized();
    void skipToken(int& depth);
    int parseQueryOptions();
    void skipIndexOptions();
    void parseReferentialActions(ConstraintSpec& c);
    void parseCursorDefinition(Statement& s);
    void checkLabels(const std::vector<StatementPtr>& statements);
    std::string parseCursorName();

    // Queries.
    SelectPtr parseSelect();
    SelectPtr parseSelectCore();
    SelectPtr parseQueryTerm();
    void parseSelectItem(SelectStmt& s);
    std::vector<TableRefPtr> parseFrom();
    TableRefPtr parseTableSource();
    TableRefPtr parseTablePrimary();
    void parseAlias(TableRef& t);
    void skipTableHints();
    bool atHintsWithoutWith() const;
    std::vector<OrderItem> parseOrderBy();
    void parseOffsetFetch(SelectStmt& s);
    void parseOutput(Statement& s);
    void parseSetList(Statement& s);
    void parseFromWhereOption(Statement& s);
    StatementPtr parseMerge();
    std::unique_ptr<WindowSpec> parseOver();

    // Expressions.
    ExprPtr parseExpr();
    ExprPtr parseExprOrDefault();
    ExprPtr parseTopCount();
    ExprPtr parseOptionalTop();
    ExprPtr parseCondition();
    ExprPtr parseParenthesizedCondition();
    static bool isCondition(const Expr& e);
    ExprPtr parseAnd();
    ExprPtr parseNot();
    ExprPtr parsePredicate();
    ExprPtr parseAdditive();
    ExprPtr parseMultiplicative();
    ExprPtr parseUnary();
    ExprPtr parsePrimary();
    ExprPtr parseNameExpression();
    ExprPtr parseFunctionCall(std::string name, int line);
    ExprPtr parseCase();
    ExprPtr parseCast(const std::string& name, int line);
    ExprPtr parseNumber(const Token& t);
    TypeInfo parseType();
    void parseOpenJsonColumns(TableRef& t);
    SelectStmt::ForJson parseForJson();
    void checkCastAttributes(const TypeInfo& t) const;

    // Literal tokens that became parameter nodes; a range of them is dropped again (fixLiterals)
    // where the value is part of the statement's meaning.
    struct LiteralUse {
        std::size_t token;
        Expr* node;
    };
    void useLiteral(std::size_t token, Expr* node);
    std::size_t literalMark() const { return literalUses_.size(); }
    void fixLiterals(std::size_t mark);
    void noteLiterals(Batch& batch) const;

    std::string_view text_;
    std::vector<Token> tokens_;
    std::size_t pos_ = 0;
    bool lockingHints_ = false;  // the statement being parsed reads WITH (UPDLOCK) and the like
    bool collectLiterals_ = false;
    bool keepLiterals_ = false;
    bool quotedIdentifier_ = true;  // as the lexer read the text at the current token
    std::optional<bool> quotedIdentifierAfter_;  // set by the batch's last SET QUOTED_IDENTIFIER  // DDL or a global cursor: every literal keeps its value
    std::vector<LiteralUse> literalUses_;
    int depth_ = 0;
    bool lastTypeHadArguments_ = false;
};

// Parses a batch; throws SqlError 102/105/113/191 on a syntax error.
Batch parseBatch(std::string_view text, bool quotedIdentifier = true);

}  // namespace tsql
