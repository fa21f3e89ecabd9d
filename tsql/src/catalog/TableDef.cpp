#include "catalog/TableDef.h"

#include "types/TypeSystem.h"

#include <cctype>

#include "types/Collation.h"

namespace tsql {

bool sameName(std::string_view a, std::string_view b) {
    if (a.size() == b.size()) {
        bool equal = true;
        for (std::size_t i = 0; i < a.size() && equal; ++i) {
            unsigned char x = static_cast<unsigned char>(a[i]);
            unsigned char y = static_cast<unsigned char>(b[i]);
            if (x >= 0x80 || y >= 0x80) {
                return compareText(a, b) == 0;
            }
            equal = std::tolower(x) == std::tolower(y);
        }
        if (equal) {
            return true;
        }
    }
    bool ascii = true;
    for (char c : a) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    for (char c : b) {
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    }
    return !ascii && compareText(a, b) == 0;
}

std::string quoteIdentifier(std::string_view name) {
    std::string r = "\"";
    for (char c : name) {
        if (c == '"') {
            r += '"';
        }
        r += c;
    }
    return r + "\"";
}

std::string quoteString(std::string_view text) {
    std::string r = "'";
    for (char c : text) {
        if (c == '\'') {
            r += '\'';
        }
        r += c;
    }
    return r + "'";
}

const ColumnDef* TableDef::findColumn(std::string_view n) const {
    int i = columnIndex(n);
    return i < 0 ? nullptr : &columns[static_cast<std::size_t>(i)];
}

int TableDef::columnIndex(std::string_view n) const {
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (sameName(columns[i].name, n)) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

const ColumnDef* TableDef::rowidKey() const {
    for (const auto& k : constraints) {
        if (k.kind == "PRIMARY KEY" && k.columns.size() == 1) {
            const ColumnDef* c = findColumn(k.columns.front());
            return c && c->identity && !c->isComputed() && isIntegerType(c->type.id) ? c : nullptr;
        }
    }
    return nullptr;
}

const ColumnDef* TableDef::identityColumn() const {
    for (const auto& c : columns) {
        if (c.identity) {
            return &c;
        }
    }
    return nullptr;
}

std::string TableDef::storageName() const {
    auto startsWith = [&](std::string_view prefix) {
        if (name.size() < prefix.size()) {
            return false;
        }
        for (std::size_t i = 0; i < prefix.size(); ++i) {
            if (std::tolower(static_cast<unsigned char>(name[i])) != prefix[i]) {
                return false;
            }
        }
        return true;
    };
    if (!schema.empty()) {
        return "__tsql_s" + std::to_string(schema.size()) + "_" + schema + "." + name;
    }
    if (startsWith("sqlite_") || startsWith("__tsql") || startsWith("tsqlix_")) {
        return "__tsql_user_" + name;
    }
    return name;
}

std::string TableDef::sqliteName() const {
    return (temporary ? std::string("temp.") : std::string("main.")) + quoteIdentifier(storageName());
}

}  // namespace tsql
