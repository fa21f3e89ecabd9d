// How the engine names an object of the catalog in one string: a table, view, procedure, function
// or trigger of dbo by its name alone (so everything a database held before schemas existed keeps
// its name), one of another schema by the schema's name, a unit separator and its name.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tsql {

inline constexpr char kSchemaSeparator = '\x1f';

// The reference of `name` in `schema` (empty or dbo: the name itself).
std::string objectRef(std::string_view schema, std::string_view name);
// The reference of a name as written: [db.][schema.]name; the schema part when there is one.
std::string objectRef(const std::vector<std::string>& parts);
// The schema of a reference (empty for dbo) and its name.
std::string_view refSchema(std::string_view ref);
std::string_view refName(std::string_view ref);
// schema.name as messages show it (the name alone for dbo).
std::string displayName(std::string_view ref);
// schema.name with dbo too ("dbo.t"), as messages naming a table's object show it.
std::string qualifiedName(std::string_view ref);

}  // namespace tsql
