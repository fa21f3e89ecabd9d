#include "exec/BatchValidator.h"

#include "codegen/Translator.h"
#include "exec/Errors.h"
#include "types/TypeSystem.h"

namespace tsql {

namespace {

bool rejectsBatch(int number) {
    switch (number) {
        case 134:   // variable declared twice
        case 137:   // undeclared variable
        case 141:   // assignment mixed with retrieval
        case 207:   // invalid column
        case 209:   // ambiguous column
        case 4104:  // multi-part identifier not bound
        case 8120:  // column not in GROUP BY
        case 8127:  // ORDER BY column not in GROUP BY
        case 1087:  // undeclared table variable
        case 447:   // COLLATE on an expression that is no text
        case 448:   // unknown collation
        case 468:   // collation conflict
            return true;
        default:
            return false;
    }
}

}  // namespace

void BatchValidator::validate(const std::vector<StatementPtr>& statements, const std::string& procedure,
                              const std::vector<ProcParam>* params) {
    procedure_ = procedure;
    declared_.clear();
    Frame frame;
    if (params) {
        for (const auto& p : *params) {
            TypeInfo t = declarationDefaults(p.type);
            frame.variables[nameKey(p.name)] = Variable{t, Value::null(t)};
            declared_.insert(nameKey(p.name));
        }
    }
    std::set<std::string> volatileTables;
    frame.serial = ++s_.frameSerial;
    s_.frames.push_back(std::move(frame));
    s_.validationVolatile = &volatileTables;
    struct Restore {
        SessionImpl& s;
        ~Restore() {
            s.frames.pop_back();
            s.validationVolatile = nullptr;
        }
    } restore{s_};
    block(statements);
}

void BatchValidator::block(const std::vector<StatementPtr>& statements) {
    for (const auto& st : statements) {
        statement(*st);
    }
}

void BatchValidator::attempt(const Statement& st, const std::function<void(Translator&)>& body) {
    std::vector<ParamRef> params;
    Translator tr(s_, params);
    try {
        body(tr);
    } catch (const SqlError& e) {
        if (!rejectsBatch(e.number())) {
            return;  // left to run time
        }
        Message m = e.message();
        m.line = st.line;
        m.procedure = procedure_;
        throw SqlError(m);
    } catch (const std::exception&) {
        return;  // run time reports it with the batch's own error handling
    }
}

void BatchValidator::expressions(const Statement& st, const std::vector<const Expr*>& exprs) {
    std::vector<const Expr*> present;
    for (const Expr* e : exprs) {
        if (e && e->kind != ExprKind::Default) {
            present.push_back(e);
        }
    }
    if (!present.empty()) {
        attempt(st, [&](Translator& tr) { tr.expressions(present); });
    }
}

void BatchValidator::requireVariable(const Statement& st, const std::string& name) {
    if (!s_.findVariable(name)) {
        Message m = makeError(137, "Must declare the scalar variable \"@" + name + "\".", 15).message();
        m.line = st.line;
        m.procedure = procedure_;
        throw SqlError(m);
    }
}

void BatchValidator::statement(const Statement& st) {
    auto& volatileTables = *s_.validationVolatile;
    switch (st.kind) {
        case StatementKind::Select:
            if (!st.select->into.empty()) {
                volatileTables.insert(catalogKey(objectRef(st.select->into)));
            }
            attempt(st, [&](Translator& tr) { tr.select(*st.select); });
            break;
        case StatementKind::Insert:
            if (st.insertExec) {
                statement(*st.insertExec);
            } else {
                attempt(st, [&](Translator& tr) { tr.insert(st); });
            }
            break;
        case StatementKind::Update:
            attempt(st, [&](Translator& tr) { tr.update(st); });
            break;
        case StatementKind::Delete:
            attempt(st, [&](Translator& tr) { tr.remove(st); });
            break;
        case StatementKind::CreateTable:
            volatileTables.insert(catalogKey(objectRef(st.target)));
            break;
        case StatementKind::DropTable:
            for (const auto& t : st.dropTargets) {
                volatileTables.insert(catalogKey(objectRef(t)));
            }
            break;
        case StatementKind::CreateProcedure: {
            BatchValidator inner(s_);
            std::set<std::string>* outer = s_.validationVolatile;
            // the body's one-part names mean the procedure's schema's objects first
            ModuleSchemaScope schema(s_, std::string(refSchema(objectRef(st.target))));
            inner.validate(st.body, st.target.back(), &st.params);
            s_.validationVolatile = outer;
            break;
        }
        case StatementKind::Declare:
            for (const auto& d : st.declarations) {
                std::string key = nameKey(d.name);
                if (!declared_.insert(key).second) {
                    Message m = makeError(134,
                                          "The variable name '@" + d.name +
                                              "' has already been declared. Variable names must be unique "
                                              "within a query batch or stored procedure.",
                                          15)
                                    .message();
                    m.line = st.line;
                    m.procedure = procedure_;
                    throw SqlError(m);
                }
                if (d.init) {
                    expressions(st, {d.init.get()});
                }
                Frame& f = s_.frames.back();
                if (d.isCursor) {
                    continue;
                }
                if (d.isTable) {
                    f.tableVariables[key] = "#@" + d.name + "_unbound";
                    volatileTables.insert(nameKey(f.tableVariables[key]));
                } else {
                    TypeInfo t = declarationDefaults(d.type);
                    f.variables[key] = Variable{t, Value::null(t)};
                }
            }
            break;
        case StatementKind::DeclareCursor:
            attempt(st, [&](Translator& tr) { tr.select(*st.select); });
            break;
        case StatementKind::SetVariable:
            requireVariable(st, st.sets[0].variable);
            expressions(st, {st.sets[0].value.get()});
            break;
        case StatementKind::If:
            expressions(st, {st.condition.get()});
            statement(*st.thenBranch);
            if (st.elseBranch) {
                statement(*st.elseBranch);
            }
            break;
        case StatementKind::While:
            expressions(st, {st.condition.get()});
            statement(*st.thenBranch);
            break;
        case StatementKind::Block:
            block(st.body);
            break;
        case StatementKind::TryCatch:
            block(st.body);
            block(st.catchBody);
            break;
        case StatementKind::Return:
        case StatementKind::Print:
            expressions(st, {st.value.get()});
            break;
        case StatementKind::RaisError:
        case StatementKind::Throw:
        case StatementKind::Exec: {
            std::vector<const Expr*> exprs;
            for (const auto& a : st.args) {
                exprs.push_back(a.value.get());
            }
            if (st.procExpr) {
                exprs.push_back(st.procExpr.get());
            }
            expressions(st, exprs);
            if (!st.returnVariable.empty()) {
                requireVariable(st, st.returnVariable);
            }
            break;
        }
        case StatementKind::ExecString:
            expressions(st, {st.procExpr.get()});
            break;
        case StatementKind::FetchCursor:
            for (const auto& v : st.intoVariables) {
                requireVariable(st, v);
            }
            break;
        default:
            break;
    }
}

}  // namespace tsql
