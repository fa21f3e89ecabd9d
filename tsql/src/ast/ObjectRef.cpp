#include "ast/ObjectRef.h"

#include <cctype>

namespace tsql {

namespace {

bool isDbo(std::string_view schema) {
    return schema.size() == 3 && std::tolower(static_cast<unsigned char>(schema[0])) == 'd' &&
           std::tolower(static_cast<unsigned char>(schema[1])) == 'b' &&
           std::tolower(static_cast<unsigned char>(schema[2])) == 'o';
}

}  // namespace

std::string objectRef(std::string_view schema, std::string_view name) {
    if (schema.empty() || isDbo(schema) || (!name.empty() && name[0] == '#')) {
        return std::string(name);  // temporary tables are dbo's of tempdb
    }
    std::string r(schema);
    r += kSchemaSeparator;
    r += name;
    return r;
}

std::string objectRef(const std::vector<std::string>& parts) {
    if (parts.empty()) {
        return {};
    }
    return objectRef(parts.size() >= 2 ? std::string_view(parts[parts.size() - 2]) : std::string_view(),
                     parts.back());
}

std::string_view refSchema(std::string_view ref) {
    std::size_t at = ref.find(kSchemaSeparator);
    return at == std::string_view::npos ? std::string_view() : ref.substr(0, at);
}

std::string_view refName(std::string_view ref) {
    std::size_t at = ref.find(kSchemaSeparator);
    return at == std::string_view::npos ? ref : ref.substr(at + 1);
}

std::string displayName(std::string_view ref) {
    std::string r(ref);
    if (std::size_t at = r.find(kSchemaSeparator); at != std::string::npos) {
        r[at] = '.';
    }
    return r;
}

std::string qualifiedName(std::string_view ref) {
    if (ref.size() > 2 && ref.substr(0, 2) == "#@") {
        // a table variable's own table "#@name_serial": messages name the variable, as dbo.@name
        std::string_view name = ref.substr(1);
        return "dbo." + std::string(name.substr(0, name.rfind('_')));
    }
    return refSchema(ref).empty() ? "dbo." + std::string(ref) : displayName(ref);
}

}  // namespace tsql
