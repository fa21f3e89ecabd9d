// The table-valued functions the engine has built in, read through the row source: STRING_SPLIT.
#include <string>

#include "catalog/TableDef.h"
#include "codegen/Translator.h"
#include "exec/Errors.h"
#include "exec/RowSource.h"
#include "types/Collation.h"
#include "types/TypeSystem.h"

namespace tsql {

bool Translator::isBuiltinRowSource(const TableRef& t) {
    return t.parts.size() == 1 && sameName(t.parts[0], "STRING_SPLIT");
}

// STRING_SPLIT(string, separator): one row per piece, column `value` of the string's type.
std::string Translator::builtinRowSource(const TableRef& t, const Scope& argScope, Scope& scope) {
    const std::string name = "string_split";
    if (t.args.size() < 2) {
        raiseError(313, "An insufficient number of arguments were supplied for the procedure or function " + name +
                            ".");
    }
    if (t.args.size() > 2) {
        raiseError(8144, "Procedure or function " + name + " has too many arguments specified.");
    }
    Sql text = expr(*t.args[0], argScope);
    Sql separator = expr(*t.args[1], argScope);
    if (text.type.id != TypeId::Null && !isStringType(text.type.id)) {
        raiseError(8116, "Argument data type " + typeName(text.type.id) + " is invalid for argument 1 of " + name +
                             " function.");
    }
    const bool badSeparator =
        (separator.type.id != TypeId::Null && !isStringType(separator.type.id)) ||
        (separator.isLiteral && separator.literal.isText() && utf8Length(separator.literal.asText()) != 1);
    if (badSeparator) {
        raiseSplitSeparator();
    }
    const bool unicode = isUnicodeType(text.type.id) || isUnicodeType(separator.type.id);
    int length = text.type.length == 0 ? (unicode ? 4000 : 8000) : text.type.length;
    if (text.type.id == TypeId::Text || text.type.id == TypeId::NText) {
        length = TypeInfo::kMax;
    }
    Source src;
    src.alias = t.alias.empty() ? name : t.alias;
    src.sqlAlias = src.alias;
    src.tableName = name;
    SourceColumn value{t.columnAliases.empty() ? "value" : t.columnAliases[0],
                       {unicode ? TypeId::NVarChar : TypeId::VarChar, length},
                       rowSourceColumn(0)};
    if (isStringType(text.type.id)) {
        value.collation = {text.collation.id, CollationLabel::Implicit};
    }
    if (t.columnAliases.size() > 1) {
        raiseError(8159, "'" + src.alias + "' has fewer columns than were specified in the column list.");
    }
    src.columns.push_back(value);
    scope.sources.push_back(src);
    return quoteIdentifier(kRowSourceTable) + "('S', " + text.text + ", " + separator.text + ") AS " +
           quoteIdentifier(src.sqlAlias);
}

}  // namespace tsql
