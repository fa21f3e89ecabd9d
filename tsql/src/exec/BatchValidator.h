// The compile step of a batch: before anything runs, every statement is bound against the
// catalog and the variables declared so far. Undeclared variables (137), unknown columns of
// existing tables (207) and the like reject the whole batch, as SQL Server compiles a batch
// before it runs it; a table that does not exist yet is left to run time (deferred name
// resolution), as is every table the batch itself creates, drops or alters.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "ast/Ast.h"
#include "exec/SessionImpl.h"

namespace tsql {

class Translator;

class BatchValidator {
  public:
    explicit BatchValidator(SessionImpl& session) : s_(session) {}

    // Throws SqlError with the statement's line when the statements cannot compile.
    void validate(const std::vector<StatementPtr>& statements, const std::string& procedure = {},
                  const std::vector<ProcParam>* params = nullptr);

  private:
    void statement(const Statement& st);
    void block(const std::vector<StatementPtr>& statements);
    void attempt(const Statement& st, const std::function<void(Translator&)>& body);
    void expressions(const Statement& st, const std::vector<const Expr*>& exprs);
    void requireVariable(const Statement& st, const std::string& name);

    SessionImpl& s_;
    std::string procedure_;
    std::set<std::string> declared_;
};

}  // namespace tsql
