// System views (INFORMATION_SCHEMA.*, sysobjects, sys.objects, ...) over the catalog. Each is
// materialised into a temp table of the session when a query uses it after a schema change.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tsql/value.h"
#include "types/Collation.h"

namespace tsql {

class Catalog;

struct SystemViewColumn {
    std::string name;
    TypeInfo type;
    CollationId collation = kDefaultCollation;  // a view's text column: its expression's
};

struct SystemView {
    std::string key;  // "INFORMATION_SCHEMA.COLUMNS", "sys.objects", "sysobjects"
    std::vector<SystemViewColumn> columns;
};

// TYPE_NAME: the name of a system type id (sysname for 256), nothing for another id.
std::optional<std::string> systemTypeName(std::int64_t userTypeId);

// Precision and scale of a type as the catalog shows them (int: 10 and 0, datetime: 23 and 3,
// money: 19 and 4, numeric(p,s): p and s); 0 and 0 for a type with neither.
std::pair<int, int> catalogPrecisionScale(const TypeInfo& t);

// The system view a (schema, name) pair means, or nullptr.
const SystemView* findSystemView(std::string_view schema, std::string_view name);

// The temp table holding the view's rows.
std::string systemViewTable(const SystemView& v, bool tempdb);

// The rows of a view for the catalog's current state (tempdb: the session's temporary tables).
// viewColumns: the columns of each view (by object id), as the engine binds them, and of each
// table with computed columns (their types those of the expressions).
std::vector<std::vector<Value>> systemViewRows(
    const SystemView& v, const Catalog& catalog, const std::string& databaseName, bool tempdb,
    const std::map<std::int64_t, std::vector<SystemViewColumn>>& viewColumns);

}  // namespace tsql
