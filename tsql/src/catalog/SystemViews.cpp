#include "catalog/SystemViews.h"

#include <algorithm>

#include <tuple>

#include "catalog/Catalog.h"
#include "parser/Parser.h"
#include "types/DateTime.h"
#include "types/TypeSystem.h"

namespace tsql {

namespace {

const TypeInfo kSysname{TypeId::NVarChar, 128};
const TypeInfo kInt{TypeId::Int};
const TypeInfo kSmall{TypeId::SmallInt};
const TypeInfo kTiny{TypeId::TinyInt};
const TypeInfo kBit{TypeId::Bit};
const TypeInfo kDate{TypeId::DateTime};
const TypeInfo kChar2{TypeId::Char, 2};
const TypeInfo kText4000{TypeId::NVarChar, 4000};
const TypeInfo kVar10{TypeId::VarChar, 10};

std::vector<SystemView> makeViews() {
    std::vector<SystemView> v;
    v.push_back({"INFORMATION_SCHEMA.TABLES",
                 {{"TABLE_CATALOG", kSysname},
                  {"TABLE_SCHEMA", kSysname},
                  {"TABLE_NAME", kSysname},
                  {"TABLE_TYPE", kVar10}}});
    v.push_back({"INFORMATION_SCHEMA.COLUMNS",
                 {{"TABLE_CATALOG", kSysname},
                  {"TABLE_SCHEMA", kSysname},
                  {"TABLE_NAME", kSysname},
                  {"COLUMN_NAME", kSysname},
                  {"ORDINAL_POSITION", kInt},
                  {"COLUMN_DEFAULT", kText4000},
                  {"IS_NULLABLE", {TypeId::VarChar, 3}},
                  {"DATA_TYPE", kSysname},
                  {"CHARACTER_MAXIMUM_LENGTH", kInt},
                  {"CHARACTER_OCTET_LENGTH", kInt},
                  {"NUMERIC_PRECISION", kTiny},
                  {"NUMERIC_PRECISION_RADIX", kSmall},
                  {"NUMERIC_SCALE", kInt},
                  {"DATETIME_PRECISION", kSmall},
                  {"COLLATION_NAME", kSysname}}});
    v.push_back({"INFORMATION_SCHEMA.VIEWS",
                 {{"TABLE_CATALOG", kSysname},
                  {"TABLE_SCHEMA", kSysname},
                  {"TABLE_NAME", kSysname},
                  {"VIEW_DEFINITION", kText4000},
                  {"CHECK_OPTION", {TypeId::VarChar, 7}},
                  {"IS_UPDATABLE", {TypeId::VarChar, 2}}}});
    v.push_back({"INFORMATION_SCHEMA.SCHEMATA",
                 {{"CATALOG_NAME", kSysname},
                  {"SCHEMA_NAME", kSysname},
                  {"SCHEMA_OWNER", kSysname},
                  {"DEFAULT_CHARACTER_SET_CATALOG", kSysname},
                  {"DEFAULT_CHARACTER_SET_SCHEMA", kSysname},
                  {"DEFAULT_CHARACTER_SET_NAME", kSysname}}});
    v.push_back({"INFORMATION_SCHEMA.ROUTINES",
                 {{"SPECIFIC_CATALOG", kSysname},
                  {"SPECIFIC_SCHEMA", kSysname},
                  {"SPECIFIC_NAME", kSysname},
                  {"ROUTINE_CATALOG", kSysname},
                  {"ROUTINE_SCHEMA", kSysname},
                  {"ROUTINE_NAME", kSysname},
                  {"ROUTINE_TYPE", {TypeId::NVarChar, 20}},
                  {"ROUTINE_DEFINITION", kText4000},
                  {"CREATED", kDate},
                  {"LAST_ALTERED", kDate}}});
    v.push_back({"sysobjects",
                 {{"name", kSysname},
                  {"id", kInt},
                  {"xtype", kChar2},
                  {"uid", kSmall},
                  {"parent_obj", kInt},
                  {"crdate", kDate},
                  {"type", kChar2},
                  {"category", kInt}}});
    v.push_back({"syscolumns",
                 {{"name", kSysname},
                  {"id", kInt},
                  {"xtype", kTiny},
                  {"xusertype", kSmall},
                  {"length", kSmall},
                  {"xprec", kTiny},
                  {"xscale", kTiny},
                  {"colid", kSmall},
                  {"colorder", kSmall},
                  {"isnullable", kInt},
                  {"iscomputed", kInt},
                  {"prec", kSmall},
                  {"scale", kInt},
                  {"cdefault", kInt},
                  {"type", kTiny},
                  {"usertype", kSmall}}});
    v.push_back({"systypes",
                 {{"name", kSysname},
                  {"xtype", kTiny},
                  {"xusertype", kSmall},
                  {"length", kSmall},
                  {"xprec", kTiny},
                  {"xscale", kTiny},
                  {"usertype", kSmall},
                  {"variable", kBit},
                  {"allownulls", kBit},
                  {"type", kTiny}}});
    std::vector<SystemViewColumn> objectCols = {{"name", kSysname},
                                                {"object_id", kInt},
                                                {"principal_id", kInt},
                                                {"schema_id", kInt},
                                                {"parent_object_id", kInt},
                                                {"type", kChar2},
                                                {"type_desc", {TypeId::NVarChar, 60}},
                                                {"create_date", kDate},
                                                {"modify_date", kDate},
                                                {"is_ms_shipped", kBit}};
    for (const char* n : {"sys.objects", "sys.tables", "sys.views", "sys.procedures", "sys.all_objects"}) {
        v.push_back({n, objectCols});
    }
    v.push_back({"sys.columns",
                 {{"object_id", kInt},
                  {"name", kSysname},
                  {"column_id", kInt},
                  {"system_type_id", kTiny},
                  {"user_type_id", kInt},
                  {"max_length", kSmall},
                  {"precision", kTiny},
                  {"scale", kTiny},
                  {"collation_name", kSysname},
                  {"is_nullable", kBit},
                  {"is_identity", kBit},
                  {"is_computed", kBit},
                  {"default_object_id", kInt}}});
    v.push_back({"sys.types",
                 {{"name", kSysname},
                  {"system_type_id", kTiny},
                  {"user_type_id", kInt},
                  {"schema_id", kInt},
                  {"max_length", kSmall},
                  {"precision", kTiny},
                  {"scale", kTiny},
                  {"is_nullable", kBit},
                  {"is_user_defined", kBit}}});
    v.push_back({"sys.schemas", {{"name", kSysname}, {"schema_id", kInt}, {"principal_id", kInt}}});
    v.push_back({"sys.time_zone_info",
                 {{"name", kSysname}, {"current_utc_offset", {TypeId::NVarChar, 12}}, {"is_currently_dst", kBit}}});
    v.push_back({"sys.indexes",
                 {{"object_id", kInt},
                  {"name", kSysname},
                  {"index_id", kInt},
                  {"type", kTiny},
                  {"type_desc", {TypeId::NVarChar, 60}},
                  {"is_unique", kBit},
                  {"is_primary_key", kBit},
                  {"is_unique_constraint", kBit}}});
    v.push_back({"sys.index_columns",
                 {{"object_id", kInt},
                  {"index_id", kInt},
                  {"index_column_id", kInt},
                  {"column_id", kInt},
                  {"key_ordinal", kTiny},
                  {"partition_ordinal", kTiny},
                  {"is_descending_key", kBit},
                  {"is_included_column", kBit}}});
    std::vector<SystemViewColumn> foreignKeyCols = objectCols;  // sys.objects' columns, then its own
    foreignKeyCols.insert(foreignKeyCols.end(),
                 {{"referenced_object_id", kInt},
                  {"key_index_id", kInt},
                  {"is_disabled", kBit},
                  {"is_not_for_replication", kBit},
                  {"is_not_trusted", kBit},
                  {"delete_referential_action", kTiny},
                  {"delete_referential_action_desc", {TypeId::NVarChar, 60}},
                  {"update_referential_action", kTiny},
                  {"update_referential_action_desc", {TypeId::NVarChar, 60}},
                  {"is_system_named", kBit}});
    v.push_back({"sys.foreign_keys", foreignKeyCols});
    v.push_back({"sys.foreign_key_columns",
                 {{"constraint_object_id", kInt},
                  {"constraint_column_id", kInt},
                  {"parent_object_id", kInt},
                  {"parent_column_id", kInt},
                  {"referenced_object_id", kInt},
                  {"referenced_column_id", kInt}}});
    v.push_back({"sys.parameters",
                 {{"object_id", kInt},
                  {"name", kSysname},
                  {"parameter_id", kInt},
                  {"system_type_id", kTiny},
                  {"user_type_id", kInt},
                  {"max_length", kSmall},
                  {"precision", kTiny},
                  {"scale", kTiny},
                  {"is_output", kBit},
                  {"is_cursor_ref", kBit},
                  {"has_default_value", kBit},
                  {"is_readonly", kBit},
                  {"is_nullable", kBit}}});
    v.push_back({"sys.triggers",
                 {{"name", kSysname},
                  {"object_id", kInt},
                  {"parent_class", kTiny},
                  {"parent_class_desc", {TypeId::NVarChar, 60}},
                  {"parent_id", kInt},
                  {"type", kChar2},
                  {"type_desc", {TypeId::NVarChar, 60}},
                  {"create_date", kDate},
                  {"modify_date", kDate},
                  {"is_ms_shipped", kBit},
                  {"is_disabled", kBit},
                  {"is_not_for_replication", kBit},
                  {"is_instead_of_trigger", kBit}}});
    v.push_back({"sys.sql_modules",
                 {{"object_id", kInt},
                  {"definition", {TypeId::NVarChar, TypeInfo::kMax}},
                  {"uses_ansi_nulls", kBit},
                  {"uses_quoted_identifier", kBit},
                  {"is_schema_bound", kBit},
                  {"uses_database_collation", kBit},
                  {"is_recompiled", kBit},
                  {"null_on_null_input", kBit},
                  {"execute_as_principal_id", kInt}}});
    std::vector<SystemViewColumn> constraintOf = {{"CONSTRAINT_CATALOG", kSysname}, {"CONSTRAINT_SCHEMA", kSysname},
                                                  {"CONSTRAINT_NAME", kSysname},    {"TABLE_CATALOG", kSysname},
                                                  {"TABLE_SCHEMA", kSysname},       {"TABLE_NAME", kSysname}};
    std::vector<SystemViewColumn> tableConstraints = constraintOf;
    tableConstraints.push_back({"CONSTRAINT_TYPE", {TypeId::VarChar, 11}});
    tableConstraints.push_back({"IS_DEFERRABLE", {TypeId::VarChar, 2}});
    tableConstraints.push_back({"INITIALLY_DEFERRED", {TypeId::VarChar, 2}});
    v.push_back({"INFORMATION_SCHEMA.TABLE_CONSTRAINTS", tableConstraints});
    std::vector<SystemViewColumn> keyColumns = constraintOf;
    keyColumns.push_back({"COLUMN_NAME", kSysname});
    keyColumns.push_back({"ORDINAL_POSITION", kInt});
    v.push_back({"INFORMATION_SCHEMA.KEY_COLUMN_USAGE", keyColumns});
    return v;
}

const std::vector<SystemView>& views() {
    static const std::vector<SystemView> v = makeViews();
    return v;
}

constexpr int kDecimalTypeId = 106;

int systemTypeId(TypeId id) {
    switch (id) {
        case TypeId::Bit:
            return 104;
        case TypeId::TinyInt:
            return 48;
        case TypeId::SmallInt:
            return 52;
        case TypeId::Int:
            return 56;
        case TypeId::BigInt:
            return 127;
        case TypeId::Numeric:
            return 108;
        case TypeId::Money:
            return 60;
        case TypeId::SmallMoney:
            return 122;
        case TypeId::Float:
            return 62;
        case TypeId::Real:
            return 59;
        case TypeId::Char:
            return 175;
        case TypeId::VarChar:
            return 167;
        case TypeId::NChar:
            return 239;
        case TypeId::NVarChar:
            return 231;
        case TypeId::Text:
            return 35;
        case TypeId::NText:
            return 99;
        case TypeId::Date:
            return 40;
        case TypeId::Time:
            return 41;
        case TypeId::DateTime:
            return 61;
        case TypeId::DateTime2:
            return 42;
        case TypeId::SmallDateTime:
            return 58;
        case TypeId::UniqueIdentifier:
            return 36;
        case TypeId::Binary:
            return 173;
        case TypeId::VarBinary:
            return 165;
        case TypeId::Image:
            return 34;
        case TypeId::SqlVariant:
            return 98;
        case TypeId::DateTimeOffset:
            return 43;
        default:
            return 0;
    }
}

const TypeId kAllTypes[] = {TypeId::Bit,           TypeId::TinyInt,
                            TypeId::SmallInt,      TypeId::Int,
                            TypeId::BigInt,        TypeId::Numeric,
                            TypeId::Money,         TypeId::SmallMoney,
                            TypeId::Float,         TypeId::Real,
                            TypeId::Char,          TypeId::VarChar,
                            TypeId::NChar,         TypeId::NVarChar,
                            TypeId::Text,          TypeId::NText,
                            TypeId::Date,          TypeId::Time,
                            TypeId::DateTime,      TypeId::DateTime2,
                            TypeId::SmallDateTime, TypeId::UniqueIdentifier,
                            TypeId::Binary,        TypeId::VarBinary,
                            TypeId::Image,         TypeId::SqlVariant,
                            TypeId::DateTimeOffset};

Value str(std::string s) {
    return Value::text(std::move(s), TypeId::NVarChar);
}
Value num(std::int64_t v, TypeId id = TypeId::Int) {
    return Value::integer(v, id);
}
Value nul() {
    return Value::null();
}
// The collation of a string column, NULL for another type.
Value collationName(const ColumnDef& c) {
    return isStringType(c.type.id) ? str(std::string(collation(c.collation).name)) : nul();
}
Value date(const std::string& s) {
    return s.empty() ? Value::null({TypeId::DateTime}) : Value({TypeId::DateTime}, s);
}

std::string objectTypeDesc(const std::string& t) {
    if (t == "U")
        return "USER_TABLE";
    if (t == "V")
        return "VIEW";
    if (t == "P")
        return "SQL_STORED_PROCEDURE";
    if (t == "FN")
        return "SQL_SCALAR_FUNCTION";
    if (t == "IF")
        return "SQL_INLINE_TABLE_VALUED_FUNCTION";
    if (t == "TF")
        return "SQL_TABLE_VALUED_FUNCTION";
    if (t == "PK")
        return "PRIMARY_KEY_CONSTRAINT";
    if (t == "UQ")
        return "UNIQUE_CONSTRAINT";
    if (t == "C")
        return "CHECK_CONSTRAINT";
    if (t == "D")
        return "DEFAULT_CONSTRAINT";
    if (t == "TR")
        return "SQL_TRIGGER";
    return "FOREIGN_KEY_CONSTRAINT";
}

// The indexes of a table as sys.indexes numbers them: the primary key is the clustered index 1
// (without one the heap is index 0), then its unique constraints and created indexes.
struct IndexRow {
    std::string name;  // empty for the heap
    int id;
    int type;  // 0 heap, 1 clustered, 2 nonclustered
    bool unique, primary, constraint;
    std::vector<std::string> columns;
};

std::vector<IndexRow> indexRows(const TableDef& t) {
    std::vector<IndexRow> rows;
    const ConstraintDef* pk = nullptr;
    for (const auto& c : t.constraints) {
        if (c.kind == "PRIMARY KEY") {
            pk = &c;
        }
    }
    if (pk != nullptr) {
        rows.push_back({pk->name, 1, 1, true, true, false, pk->columns});
    } else {
        rows.push_back({"", 0, 0, false, false, false, {}});
    }
    int id = 2;
    for (const auto& c : t.constraints) {
        if (c.kind == "UNIQUE") {
            rows.push_back({c.name, id++, 2, true, false, true, c.columns});
        }
    }
    for (const auto& i : t.indexes) {
        rows.push_back({i.name, id++, 2, i.unique, false, false, i.columns});
    }
    return rows;
}

// The referenced columns of a foreign key (the primary key when it names none).
std::vector<std::string> referencedColumns(const ConstraintDef& fk, const TableDef* parent) {
    if (!fk.refColumns.empty() || !parent) {
        return fk.refColumns;
    }
    for (const auto& c : parent->constraints) {
        if (c.kind == "PRIMARY KEY") {
            return c.columns;
        }
    }
    return {};
}

int columnId(const TableDef* t, const std::string& column) {
    return t ? t->columnIndex(column) + 1 : 0;
}

int referentialAction(const std::string& action) {
    return action == "CASCADE" ? 1 : action == "SET NULL" ? 2 : action == "SET DEFAULT" ? 3 : 0;
}

std::string referentialActionDesc(const std::string& action) {
    return action.empty() ? "NO_ACTION" : action == "SET NULL" ? "SET_NULL" : action == "SET DEFAULT" ? "SET_DEFAULT" : action;
}

struct ObjectRow {
    std::string name;
    std::int64_t id;
    std::string type;
    std::int64_t parent;
    std::string created;
    std::int64_t schemaId = 1;
};

std::vector<ObjectRow> objectRows(const Catalog& catalog, bool tempdb) {
    std::vector<ObjectRow> rows;
    for (const TableDef* t : catalog.tables(tempdb)) {
        const std::int64_t schemaId = catalog.schemaIdOf(t->schema);
        rows.push_back({t->name, t->objectId, "U", 0, t->created, schemaId});
        for (const auto& c : t->constraints) {
            std::string k = c.kind == "PRIMARY KEY" ? "PK"
                            : c.kind == "UNIQUE"    ? "UQ"
                            : c.kind == "CHECK"     ? "C"
                                                    : "F";
            rows.push_back({c.name, c.objectId, k, t->objectId, t->created, schemaId});
        }
        for (std::size_t i = 0; i < t->columns.size(); ++i) {
            const auto& col = t->columns[i];
            if (!col.defaultName.empty()) {
                rows.push_back({col.defaultName, t->objectId * 1000 + static_cast<std::int64_t>(i) + 1, "D",
                                t->objectId, t->created, schemaId});
            }
        }
    }
    if (!tempdb) {
        for (const ModuleDef* m : catalog.modules()) {
            const TableDef* parent = m->type == 'T' ? catalog.findTable(m->table) : nullptr;
            rows.push_back({m->name, m->objectId, m->typeCode(), parent ? parent->objectId : 0, m->created,
                            catalog.schemaIdOf(m->schema)});
        }
    }
    return rows;
}

}  // namespace

// Precision and scale the catalog shows for a type (sys.columns, sys.types, sys.parameters and
// INFORMATION_SCHEMA.COLUMNS): digits of the numbers, bits of the mantissa for FLOAT and REAL,
// the characters of the longest text of a date or time and its fraction digits (datetime: 23 and
// 3, datetimeoffset(7): 34 and 7); 0 and 0 for text, binary and the other types.
std::pair<int, int> catalogPrecisionScale(const TypeInfo& t) {
    switch (t.id) {
        case TypeId::Numeric:
            return {t.precision, t.scale};
        case TypeId::Bit:
            return {1, 0};
        case TypeId::TinyInt:
            return {3, 0};
        case TypeId::SmallInt:
            return {5, 0};
        case TypeId::Int:
            return {10, 0};
        case TypeId::BigInt:
            return {19, 0};
        case TypeId::Money:
            return {19, 4};
        case TypeId::SmallMoney:
            return {10, 4};
        case TypeId::Float:
            return {53, 0};
        case TypeId::Real:
            return {24, 0};
        case TypeId::Date:
            return {10, 0};
        case TypeId::SmallDateTime:
            return {16, 0};
        case TypeId::DateTime:
            return {23, 3};
        default:
            break;
    }
    if (!hasFractionDigits(t.id)) {
        return {0, 0};
    }
    int digits = t.fractionDigits();
    int whole = t.id == TypeId::Time ? 8 : t.id == TypeId::DateTime2 ? 19 : 26;
    return {whole + (digits > 0 ? digits + 1 : 0), digits};
}


std::optional<std::string> systemTypeName(std::int64_t userTypeId) {
    if (userTypeId == 256) {
        return "sysname";
    }
    if (userTypeId == kDecimalTypeId) {
        return "decimal";
    }
    for (TypeId id : kAllTypes) {
        if (systemTypeId(id) == userTypeId) {
            return typeName(id);
        }
    }
    return std::nullopt;
}

const SystemView* findSystemView(std::string_view schema, std::string_view name) {
    std::string key;
    auto lower = [](std::string_view s) {
        std::string r(s);
        for (char& c : r) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        return r;
    };
    std::string s = lower(schema);
    std::string n = lower(name);
    for (const auto& v : views()) {
        std::string k = lower(v.key);
        if (s == "information_schema" || s == "sys") {
            if (k == s + "." + n) {
                return &v;
            }
        } else if ((s.empty() || s == "dbo") && k == n && k.find('.') == std::string::npos) {
            return &v;
        }
    }
    return nullptr;
}

std::string systemViewTable(const SystemView& v, bool tempdb) {
    std::string name = "__sys_" + v.key + (tempdb ? "_tempdb" : "");
    return "temp.\"" + name + "\"";
}

std::vector<std::vector<Value>> systemViewRows(
    const SystemView& v, const Catalog& catalog, const std::string& db, bool tempdb,
    const std::map<std::int64_t, std::vector<SystemViewColumn>>& viewColumns) {
    // Views show their columns like tables do.
    std::vector<TableDef> viewTables;
    if (!tempdb) {
        for (const ModuleDef* m : catalog.modules()) {
            auto it = viewColumns.find(m->objectId);
            if (m->type != 'V' || it == viewColumns.end()) {
                continue;
            }
            TableDef t;
            t.name = m->name;
            t.schema = m->schema;
            t.objectId = m->objectId;
            t.created = m->created;
            for (const auto& c : it->second) {
                ColumnDef col;
                col.name = c.name;
                col.type = c.type;
                col.collation = c.collation;
                t.columns.push_back(col);
            }
            viewTables.push_back(std::move(t));
        }
    }
    // Tables with computed columns: a copy with each computed column's type as the engine binds it.
    std::vector<TableDef> computedTables;
    for (const TableDef* t : catalog.tables(tempdb)) {
        auto it = viewColumns.find(t->objectId);
        if (it == viewColumns.end() || it->second.size() != t->columns.size()) {
            continue;
        }
        TableDef copy = *t;
        for (std::size_t i = 0; i < copy.columns.size(); ++i) {
            if (copy.columns[i].isComputed()) {
                copy.columns[i].type = it->second[i].type;
            }
        }
        computedTables.push_back(std::move(copy));
    }
    auto tablesAndViews = [&] {
        std::vector<const TableDef*> all;
        for (const TableDef* t : catalog.tables(tempdb)) {
            auto copy = std::find_if(computedTables.begin(), computedTables.end(),
                                     [&](const TableDef& c) { return c.objectId == t->objectId; });
            all.push_back(copy == computedTables.end() ? t : &*copy);
        }
        for (const auto& t : viewTables) {
            all.push_back(&t);
        }
        return all;
    };
    std::vector<std::vector<Value>> rows;
    const std::string& k = v.key;
    std::string catalogName = tempdb ? "tempdb" : db;
    if (k == "INFORMATION_SCHEMA.TABLES") {
        for (const TableDef* t : catalog.tables(tempdb)) {
            rows.push_back(
                {str(catalogName), str(t->schemaName()), str(t->name), Value::text("BASE TABLE", TypeId::VarChar)});
        }
        if (!tempdb) {
            for (const ModuleDef* m : catalog.modules()) {
                if (m->type == 'V') {
                    rows.push_back(
                        {str(catalogName), str(m->schemaName()), str(m->name), Value::text("VIEW", TypeId::VarChar)});
                }
            }
        }
    } else if (k == "INFORMATION_SCHEMA.COLUMNS") {
        for (const TableDef* t : tablesAndViews()) {
            int pos = 0;
            for (const auto& c : t->columns) {
                ++pos;
                const TypeInfo& ty = c.type;
                bool isString = isStringType(ty.id) || isBinaryType(ty.id);
                Value maxLen = isString ? num(ty.length == TypeInfo::kMax ? -1 : ty.length) : nul();
                Value octets = isString ? num(byteLength(ty)) : nul();
                // numbers have a precision in digits (FLOAT and REAL in bits, radix 2) and a scale
                // (none for FLOAT and REAL); dates and times their fraction digits
                bool numeric = isNumericType(ty.id) && ty.id != TypeId::Bit;
                bool approximate = ty.id == TypeId::Float || ty.id == TypeId::Real;
                auto [precision, scale] = catalogPrecisionScale(ty);
                Value dtPrecision = isDateTimeType(ty.id) ? num(scale, TypeId::SmallInt) : nul();
                rows.push_back({str(catalogName), str(t->schemaName()), str(t->name), str(c.name), num(pos),
                                c.defaultText.empty() ? nul() : str("(" + c.defaultText + ")"),
                                Value::text(c.nullable ? "YES" : "NO", TypeId::VarChar),
                                str(ty.id == TypeId::Null ? "int" : typeName(ty.id)), maxLen, octets,
                                numeric ? num(precision, TypeId::TinyInt) : nul(),
                                numeric ? num(approximate ? 2 : 10, TypeId::SmallInt) : nul(),
                                numeric && !approximate ? num(scale) : nul(),
                                dtPrecision, collationName(c)});
            }
        }
    } else if (k == "INFORMATION_SCHEMA.VIEWS") {
        for (const ModuleDef* m : catalog.modules()) {
            if (m->type == 'V' && !tempdb) {
                rows.push_back({str(catalogName), str(m->schemaName()), str(m->name),
                                str(m->definition.substr(0, 4000)), Value::text("NONE", TypeId::VarChar),
                                Value::text("NO", TypeId::VarChar)});
            }
        }
    } else if (k == "INFORMATION_SCHEMA.SCHEMATA") {
        for (const SchemaDef& schema : catalog.schemas()) {
            rows.push_back({str(catalogName), str(schema.name), str(schema.owner), nul(), nul(),
                            str("cp1250")});
        }
    } else if (k == "INFORMATION_SCHEMA.ROUTINES") {
        // procedures and functions
        for (const ModuleDef* m : catalog.modules()) {
            bool function = m->type == 'F' || m->type == 'I' || m->type == 'M';
            if ((m->type == 'P' || function) && !tempdb) {
                rows.push_back({str(catalogName), str(m->schemaName()), str(m->name), str(catalogName), str(m->schemaName()),
                                str(m->name), str(function ? "FUNCTION" : "PROCEDURE"), str(m->definition.substr(0, 4000)),
                                date(m->created), date(m->created)});
            }
        }
    } else if (k == "sysobjects") {
        for (const auto& o : objectRows(catalog, tempdb)) {
            Value type = Value::text(o.type.size() == 1 ? o.type + " " : o.type, TypeId::Char);
            rows.push_back({str(o.name), num(o.id), type, num(1, TypeId::SmallInt), num(o.parent),
                            date(o.created), type, num(0)});
        }
    } else if (k.rfind("sys.", 0) == 0 && (k == "sys.objects" || k == "sys.tables" || k == "sys.views" ||
                                           k == "sys.procedures" || k == "sys.all_objects")) {
        std::string only = k == "sys.tables"       ? "U"
                           : k == "sys.views"      ? "V"
                           : k == "sys.procedures" ? "P"
                                                   : "";
        for (const auto& o : objectRows(catalog, tempdb)) {
            if (!only.empty() && o.type != only) {
                continue;
            }
            Value type = Value::text(o.type.size() == 1 ? o.type + " " : o.type, TypeId::Char);
            rows.push_back({str(o.name), num(o.id), nul(), num(o.schemaId), num(o.parent), type,
                            str(objectTypeDesc(o.type)), date(o.created), date(o.created),
                            num(0, TypeId::Bit)});
        }
    } else if (k == "sys.indexes") {
        // One row per index of a table: the primary key as the clustered index (else the heap,
        // index 0 without a name), then its unique constraints and created indexes, nonclustered.
        for (const TableDef* t : catalog.tables(tempdb)) {
            for (const IndexRow& ix : indexRows(*t)) {
                rows.push_back({num(t->objectId), ix.name.empty() ? nul() : str(ix.name), num(ix.id),
                                num(ix.type, TypeId::TinyInt),
                                str(ix.type == 0   ? "HEAP"
                                    : ix.type == 1 ? "CLUSTERED"
                                                   : "NONCLUSTERED"),
                                num(ix.unique ? 1 : 0, TypeId::Bit), num(ix.primary ? 1 : 0, TypeId::Bit),
                                num(ix.constraint ? 1 : 0, TypeId::Bit)});
            }
        }
    } else if (k == "sys.index_columns") {
        for (const TableDef* t : catalog.tables(tempdb)) {
            for (const IndexRow& ix : indexRows(*t)) {
                int ordinal = 0;
                for (const auto& c : ix.columns) {
                    ++ordinal;
                    rows.push_back({num(t->objectId), num(ix.id), num(ordinal), num(columnId(t, c)),
                                    num(ordinal, TypeId::TinyInt), num(0, TypeId::TinyInt), num(0, TypeId::Bit),
                                    num(0, TypeId::Bit)});
                }
            }
        }
    } else if (k == "sys.foreign_keys" || k == "sys.foreign_key_columns") {
        for (const TableDef* t : catalog.tables(tempdb)) {
            for (const auto& fk : t->constraints) {
                if (fk.kind != "FOREIGN KEY") {
                    continue;
                }
                const TableDef* parent = catalog.findTable(fk.refTable);
                std::vector<std::string> refs = referencedColumns(fk, parent);
                std::int64_t parentId = parent ? parent->objectId : 0;
                if (k == "sys.foreign_key_columns") {
                    for (std::size_t i = 0; i < fk.columns.size(); ++i) {
                        rows.push_back({num(fk.objectId), num(static_cast<std::int64_t>(i) + 1), num(t->objectId),
                                        num(columnId(t, fk.columns[i])), num(parentId),
                                        num(i < refs.size() ? columnId(parent, refs[i]) : 0)});
                    }
                    continue;
                }
                int keyIndex = 0;
                if (parent) {
                    for (const IndexRow& ix : indexRows(*parent)) {
                        if (keyIndex == 0 && ix.unique && ix.columns.size() == refs.size() &&
                            std::equal(ix.columns.begin(), ix.columns.end(), refs.begin(),
                                       [](const std::string& a, const std::string& b) { return sameName(a, b); })) {
                            keyIndex = ix.id;
                        }
                    }
                }
                bool systemNamed = fk.name.rfind("FK__", 0) == 0;
                rows.push_back({str(fk.name), num(fk.objectId), nul(), num(catalog.schemaIdOf(t->schema)), num(t->objectId),
                                Value::text("F ", TypeId::Char), str("FOREIGN_KEY_CONSTRAINT"), date(t->created),
                                date(t->created), num(0, TypeId::Bit), num(parentId), num(keyIndex),
                                num(fk.disabled ? 1 : 0, TypeId::Bit), num(0, TypeId::Bit),
                                num(fk.untrusted ? 1 : 0, TypeId::Bit),
                                num(referentialAction(fk.onDelete), TypeId::TinyInt),
                                str(referentialActionDesc(fk.onDelete)),
                                num(referentialAction(fk.onUpdate), TypeId::TinyInt),
                                str(referentialActionDesc(fk.onUpdate)), num(systemNamed ? 1 : 0, TypeId::Bit)});
            }
        }
    } else if (k == "INFORMATION_SCHEMA.TABLE_CONSTRAINTS" || k == "INFORMATION_SCHEMA.KEY_COLUMN_USAGE") {
        for (const TableDef* t : catalog.tables(tempdb)) {
            for (const auto& c : t->constraints) {
                std::vector<Value> head = {str(catalogName), str(t->schemaName()), str(c.name),
                                           str(catalogName), str(t->schemaName()), str(t->name)};
                if (k == "INFORMATION_SCHEMA.TABLE_CONSTRAINTS") {
                    head.push_back(Value::text(c.kind, TypeId::VarChar));
                    head.push_back(Value::text("NO", TypeId::VarChar));
                    head.push_back(Value::text("NO", TypeId::VarChar));
                    rows.push_back(std::move(head));
                    continue;
                }
                if (c.kind == "CHECK") {
                    continue;
                }
                for (std::size_t i = 0; i < c.columns.size(); ++i) {
                    std::vector<Value> row = head;
                    row.push_back(str(c.columns[i]));
                    row.push_back(num(static_cast<std::int64_t>(i) + 1));
                    rows.push_back(std::move(row));
                }
            }
        }
    } else if (k == "sys.parameters") {
        for (const ModuleDef* m : tempdb ? std::vector<const ModuleDef*>{} : catalog.modules()) {
            if (m->type != 'P' && m->type != 'F' && m->type != 'I' && m->type != 'M') {
                continue;
            }
            Batch b;
            try {
                b = parseBatch(m->definition, m->quotedIdentifier);
            } catch (const std::exception&) {
                continue;  // a definition that no longer parses shows no parameters
            }
            if (b.statements.empty()) {
                continue;
            }
            int id = 0;
            auto row = [&](const std::string& name, const TypeInfo& declared, int parameterId, bool output) {
                TypeInfo ty = declarationDefaults(declared);
                int sys = systemTypeId(ty.id);
                auto [prec, scale] = catalogPrecisionScale(ty);
                rows.push_back({num(m->objectId), str(name), num(parameterId), num(sys, TypeId::TinyInt), num(sys),
                                num(byteLength(ty), TypeId::SmallInt), num(prec, TypeId::TinyInt),
                                num(scale, TypeId::TinyInt), num(output ? 1 : 0, TypeId::Bit), num(0, TypeId::Bit),
                                num(0, TypeId::Bit), num(0, TypeId::Bit), num(1, TypeId::Bit)});
            };
            if (m->type == 'F') {
                // a scalar function's return value: parameter 0, without a name
                row("", b.statements[0]->returnType, 0, true);
            }
            for (const ProcParam& prm : b.statements[0]->params) {
                row(prm.name.rfind('@', 0) == 0 ? prm.name : "@" + prm.name, prm.type, ++id, prm.output);
            }
        }
    } else if (k == "sys.triggers") {
        for (const ModuleDef* m : tempdb ? std::vector<const ModuleDef*>{} : catalog.modules()) {
            if (m->type != 'T') {
                continue;
            }
            const TableDef* table = catalog.findTable(m->table);
            const ModuleDef* view = table ? nullptr : catalog.findModule(m->table);
            if (!table && !view) {
                continue;
            }
            rows.push_back({str(m->name), num(m->objectId), num(1, TypeId::TinyInt), str("OBJECT_OR_COLUMN"),
                            num(table ? table->objectId : view->objectId), Value::text("TR", TypeId::Char), str("SQL_TRIGGER"),
                            date(m->created), date(m->created), num(0, TypeId::Bit),
                            num(m->disabled ? 1 : 0, TypeId::Bit), num(0, TypeId::Bit),
                            num(m->insteadOf ? 1 : 0, TypeId::Bit)});
        }
    } else if (k == "sys.sql_modules") {
        for (const ModuleDef* m : tempdb ? std::vector<const ModuleDef*>{} : catalog.modules()) {
            rows.push_back({num(m->objectId), Value::text(m->definition), num(1, TypeId::Bit),
                            num(m->quotedIdentifier ? 1 : 0, TypeId::Bit), num(0, TypeId::Bit), num(1, TypeId::Bit), num(0, TypeId::Bit), num(0, TypeId::Bit),
                            nul()});
        }
    } else if (k == "syscolumns" || k == "sys.columns") {
        for (const TableDef* t : tablesAndViews()) {
            int pos = 0;
            for (const auto& c : t->columns) {
                ++pos;
                int sys = systemTypeId(c.type.id);
                int len = byteLength(c.type);
                auto [prec, scale] = catalogPrecisionScale(c.type);
                std::int64_t defaultId = c.defaultName.empty() ? 0 : t->objectId * 1000 + pos;
                if (k == "syscolumns") {
                    rows.push_back({str(c.name), num(t->objectId), num(sys, TypeId::TinyInt),
                                    num(sys, TypeId::SmallInt), num(len, TypeId::SmallInt),
                                    num(prec, TypeId::TinyInt), num(scale, TypeId::TinyInt),
                                    num(pos, TypeId::SmallInt), num(pos, TypeId::SmallInt),
                                    num(c.nullable ? 1 : 0), num(c.isComputed() ? 1 : 0),
                                    num(prec, TypeId::SmallInt), num(scale), num(defaultId),
                                    num(sys, TypeId::TinyInt), num(sys, TypeId::SmallInt)});
                } else {
                    rows.push_back({num(t->objectId), str(c.name), num(pos), num(sys, TypeId::TinyInt),
                                    num(sys), num(len, TypeId::SmallInt), num(prec, TypeId::TinyInt),
                                    num(scale, TypeId::TinyInt), collationName(c),
                                    num(c.nullable ? 1 : 0, TypeId::Bit), num(c.identity ? 1 : 0, TypeId::Bit),
                                    num(c.isComputed() ? 1 : 0, TypeId::Bit), num(defaultId)});
                }
            }
        }
    } else if (k == "systypes" || k == "sys.types") {
        // decimal is a type of its own there (106), the same as numeric (108) in this engine
        std::vector<std::tuple<std::string, TypeId, int>> types;
        for (TypeId id : kAllTypes) {
            types.emplace_back(typeName(id), id, systemTypeId(id));
            if (id == TypeId::Numeric) {
                types.emplace_back("decimal", id, kDecimalTypeId);
            }
        }
        for (const auto& [name, id, sys] : types) {
            TypeInfo t = declarationDefaults(TypeInfo{id});
            std::tie(t.precision, t.scale) = catalogPrecisionScale(t);
            int len = byteLength(t);
            bool variable = id == TypeId::VarChar || id == TypeId::NVarChar || id == TypeId::VarBinary;
            if (k == "systypes") {
                rows.push_back({str(name), num(sys, TypeId::TinyInt), num(sys, TypeId::SmallInt),
                                num(len, TypeId::SmallInt), num(t.precision, TypeId::TinyInt),
                                num(t.scale, TypeId::TinyInt), num(sys, TypeId::SmallInt),
                                num(variable ? 1 : 0, TypeId::Bit), num(1, TypeId::Bit),
                                num(sys, TypeId::TinyInt)});
            } else {
                rows.push_back({str(name), num(sys, TypeId::TinyInt), num(sys), num(4),
                                num(len, TypeId::SmallInt), num(t.precision, TypeId::TinyInt),
                                num(t.scale, TypeId::TinyInt), num(1, TypeId::Bit), num(0, TypeId::Bit)});
            }
        }
        if (k == "systypes") {
            rows.push_back({str("sysname"), num(231, TypeId::TinyInt), num(256, TypeId::SmallInt),
                            num(256, TypeId::SmallInt), num(0, TypeId::TinyInt), num(0, TypeId::TinyInt),
                            num(256, TypeId::SmallInt), num(1, TypeId::Bit), num(0, TypeId::Bit),
                            num(231, TypeId::TinyInt)});
        } else {
            rows.push_back({str("sysname"), num(231, TypeId::TinyInt), num(256), num(4),
                            num(256, TypeId::SmallInt), num(0, TypeId::TinyInt), num(0, TypeId::TinyInt),
                            num(0, TypeId::Bit), num(0, TypeId::Bit)});
        }
    } else if (k == "sys.time_zone_info") {
        DateTimeValue now = fromClock(std::chrono::system_clock::now());
        for (const TimeZoneRule& z : timeZones()) {
            rows.push_back({str(std::string(z.name)), str(offsetText(timeZoneOffsetAt(z, now))),
                            num(isSummerTime(z, now) ? 1 : 0, TypeId::Bit)});
        }
    } else if (k == "sys.schemas") {
        for (const SchemaDef& schema : catalog.schemas()) {
            const SchemaDef* owner = catalog.findSchema(schema.owner);  // each principal owns its namesake
            rows.push_back({str(schema.name), num(schema.id), num(owner && owner->id <= 4 ? owner->id : 1)});
        }
    }
    return rows;
}

}  // namespace tsql
