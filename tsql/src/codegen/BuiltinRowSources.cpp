// The table-valued functions the engine has built in, read through the row source: STRING_SPLIT and
// OPENJSON.
#include <cctype>
#include <string>
#include <vector>

#include "catalog/TableDef.h"
#include "codegen/Translator.h"
#include "exec/Errors.h"
#include "exec/RowSource.h"
#include "types/Collation.h"
#include "types/Json.h"
#include "types/TypeSystem.h"

namespace tsql {

bool Translator::isBuiltinRowSource(const TableRef& t) {
    return t.parts.size() == 1 && (sameName(t.parts[0], "STRING_SPLIT") || sameName(t.parts[0], "OPENJSON"));
}

// STRING_SPLIT(string, separator): one row per piece, column `value` of the string's type.
std::string Translator::builtinRowSource(const TableRef& t, const Scope& argScope, Scope& scope) {
    if (sameName(t.parts[0], "OPENJSON")) {
        return openJsonSource(t, argScope, scope);
    }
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

namespace {

std::string defaultJsonPath(const std::string& column) {
    bool plain = !column.empty();
    for (char c : column) {
        plain = plain && (std::isalnum(static_cast<unsigned char>(c)) || c == '_');
    }
    return plain ? "$." + column : "$.\"" + column + "\"";
}

}  // namespace

// OPENJSON(json [, path]) [WITH (...)]: the members of the object or array at the path, as key,
// value and type, or as the WITH clause's columns (each read by its own path within the item).
std::string Translator::openJsonSource(const TableRef& t, const Scope& argScope, Scope& scope) {
    const std::string name = "openjson";
    if (t.args.empty() || t.args.size() > 2) {
        raiseError(189, "The openjson function requires 1 to 2 arguments.");
    }
    Sql json = expr(*t.args[0], argScope);
    Sql path = t.args.size() > 1 ? expr(*t.args[1], argScope) : literal(Value::text("$"));
    if (path.isLiteral && path.literal.isText()) {
        parseJsonPath(path.literal.asText());
    }
    Source src;
    src.alias = t.alias.empty() ? name : t.alias;
    src.sqlAlias = src.alias;
    src.tableName = name;
    std::string spec = "J";
    if (t.jsonColumns.empty()) {
        SourceColumn key{"key", {TypeId::NVarChar, 4000}, rowSourceColumn(0)};
        if (auto bin2 = findCollation("Latin1_General_BIN2")) {
            key.collation = {*bin2, CollationLabel::Implicit};
        }
        src.columns.push_back(key);
        src.columns.push_back(SourceColumn{"value", {TypeId::NVarChar, TypeInfo::kMax}, rowSourceColumn(1)});
        src.columns.push_back(SourceColumn{"type", {TypeId::Int}, rowSourceColumn(2)});
    }
    for (const JsonColumn& c : t.jsonColumns) {
        if (c.asJson && !(c.type.id == TypeId::NVarChar && c.type.length == TypeInfo::kMax)) {
            raiseError(13618, "AS JSON option can be specified only for column of nvarchar(max) type in WITH clause.");
        }
        std::string columnPath = c.path.empty() ? defaultJsonPath(c.name) : c.path;
        parseJsonPath(columnPath);
        if (src.columns.size() >= static_cast<std::size_t>(kRowSourceColumns)) {
            raiseError(50000, "OPENJSON gives more than " + std::to_string(kRowSourceColumns) +
                                  " columns; this engine reads no more through one.");
        }
        src.columns.push_back(SourceColumn{c.name, c.type, rowSourceColumn(src.columns.size())});
        spec += encodeType(c.type) + "\x1f" + columnPath + "\x1f" + (c.asJson ? "1" : "0") + "\x1e";
    }
    if (!t.columnAliases.empty()) {
        if (t.columnAliases.size() != src.columns.size()) {
            raiseError(t.columnAliases.size() < src.columns.size() ? 8158 : 8159,
                       "'" + src.alias + "' has " + (t.columnAliases.size() < src.columns.size() ? "more" : "fewer") +
                           " columns than were specified in the column list.");
        }
        for (std::size_t i = 0; i < src.columns.size(); ++i) {
            src.columns[i].name = t.columnAliases[i];
        }
    }
    scope.sources.push_back(src);
    return quoteIdentifier(kRowSourceTable) + "(" + quoteString(spec) + ", " + json.text + ", " + path.text +
           ") AS " + quoteIdentifier(src.sqlAlias);
}

}  // namespace tsql
