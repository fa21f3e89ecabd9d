// tsql_for_json(shape, columns...): the rows of a query FOR JSON, as one JSON text. The shape (see
// Translator::forJson) holds the options and each column's type, name and whether it is JSON text
// already (a nested FOR JSON or JSON_QUERY). PATH nests the columns named "a.b" in objects.
#include "exec/JsonAggregate.h"

#include <string>
#include <string_view>
#include <vector>

#include "exec/Errors.h"
#include "exec/SessionImpl.h"
#include "exec/ValueBinding.h"
#include "types/Convert.h"
#include "types/Json.h"
#include "types/TypeSystem.h"

namespace tsql {

namespace {

struct ColumnShape {
    TypeInfo type;
    std::vector<std::string> path;  // the keys from the row's object down to the value
    bool rawJson = false;
};

struct Shape {
    bool includeNulls = false;
    bool withoutArray = false;
    std::optional<std::string> root;
    std::vector<ColumnShape> columns;
};

std::vector<std::string_view> splitOn(std::string_view s, char sep) {
    std::vector<std::string_view> parts;
    for (std::size_t from = 0;;) {
        std::size_t at = s.find(sep, from);
        parts.push_back(s.substr(from, at == std::string_view::npos ? at : at - from));
        if (at == std::string_view::npos) {
            return parts;
        }
        from = at + 1;
    }
}

Shape parseShape(std::string_view text) {
    Shape s;
    std::vector<std::string_view> parts = splitOn(text, '\x1e');
    std::string_view flags = parts.at(0);
    s.includeNulls = flags.find('N') != std::string_view::npos;
    s.withoutArray = flags.find('W') != std::string_view::npos;
    if (flags.find('R') != std::string_view::npos) {
        s.root = std::string(parts.at(1));
    }
    const bool pathMode = flags.find('P') != std::string_view::npos;
    for (std::size_t i = 2; i < parts.size(); ++i) {
        if (parts[i].empty()) {
            continue;
        }
        std::vector<std::string_view> f = splitOn(parts[i], '\x1f');
        ColumnShape c;
        c.type = decodeType(f.at(0));
        for (std::string_view key : pathMode ? splitOn(f.at(1), '.') : std::vector<std::string_view>{f.at(1)}) {
            c.path.emplace_back(key);
        }
        c.rawJson = f.at(2) == "1";
        s.columns.push_back(std::move(c));
    }
    return s;
}

// A value as FOR JSON writes it: numbers bare, bits true/false, dates in ISO 8601, text quoted.
std::string jsonOf(sqlite3_value* raw, const ColumnShape& c) {
    if (sqlite3_value_type(raw) == SQLITE_NULL) {
        return "null";
    }
    Value v = valueFromSqlite(raw, c.type);
    TypeId id = c.type.id;
    if (id == TypeId::Bit) {
        return v.asInteger() ? "true" : "false";
    }
    if (c.rawJson) {
        return convertValue(v, {TypeId::NVarChar, TypeInfo::kMax}).asText();
    }
    if (isNumericType(id)) {
        return convertValue(v, {TypeId::VarChar, 100}).asText();
    }
    int style = isDateTimeType(id) ? 126 : -1;
    return jsonQuote(convertValue(v, {TypeId::NVarChar, TypeInfo::kMax}, style).asText());
}

// An object being built: members in the order they came, nested objects for dotted names.
struct Member {
    std::string key;
    std::string value;  // empty for a nested object
    std::vector<Member> members;
};

void place(std::vector<Member>& members, const std::vector<std::string>& path, std::size_t at, std::string value) {
    if (at + 1 == path.size()) {
        members.push_back({path[at], std::move(value), {}});
        return;
    }
    if (members.empty() || members.back().key != path[at] || !members.back().value.empty()) {
        members.push_back({path[at], "", {}});
    }
    place(members.back().members, path, at + 1, std::move(value));
}

std::string objectText(const std::vector<Member>& members) {
    std::string out = "{";
    for (std::size_t i = 0; i < members.size(); ++i) {
        out += (i ? "," : "") + jsonQuote(members[i].key) + ":" +
               (members[i].value.empty() ? objectText(members[i].members) : members[i].value);
    }
    return out + "}";
}

struct Aggregate {
    Shape shape;
    std::string rows;
    std::size_t count = 0;
};

Aggregate* stateOf(sqlite3_context* ctx, bool create) {
    auto** slot = static_cast<Aggregate**>(sqlite3_aggregate_context(ctx, create ? sizeof(Aggregate*) : 0));
    if (!slot) {
        return nullptr;
    }
    if (!*slot && create) {
        *slot = new Aggregate;
    }
    return *slot;
}

std::string textArg(sqlite3_value* v) {
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string();
}

void step(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
    try {
        Aggregate* a = stateOf(ctx, true);
        if (!a) {
            sqlite3_result_error_nomem(ctx);
            return;
        }
        if (a->count == 0) {
            a->shape = parseShape(textArg(argv[0]));
        }
        std::vector<Member> members;
        for (int i = 1; i < argc && static_cast<std::size_t>(i - 1) < a->shape.columns.size(); ++i) {
            const ColumnShape& c = a->shape.columns[static_cast<std::size_t>(i - 1)];
            if (sqlite3_value_type(argv[i]) == SQLITE_NULL && !a->shape.includeNulls) {
                continue;
            }
            place(members, c.path, 0, jsonOf(argv[i], c));
        }
        a->rows += (a->count++ ? "," : "") + objectText(members);
    } catch (...) {
        Message m = messageOfCurrentException();
        sqlite3_result_error(ctx, m.text.c_str(), -1);
        static_cast<SessionImpl*>(sqlite3_user_data(ctx))->pendingError = std::move(m);
    }
}

// No rows give NULL.
void finish(sqlite3_context* ctx) {
    Aggregate* a = stateOf(ctx, false);
    if (!a || a->count == 0) {
        sqlite3_result_null(ctx);
        delete a;
        return;
    }
    std::string out = a->shape.withoutArray ? a->rows : "[" + a->rows + "]";
    if (a->shape.root) {
        out = "{" + jsonQuote(*a->shape.root) + ":" + out + "}";
    }
    sqlite3_result_text(ctx, out.data(), static_cast<int>(out.size()), SQLITE_TRANSIENT);
    delete a;
}

}  // namespace

void registerJsonAggregate(sqlite3* db, SessionImpl* session) {
    sqlite3_create_function(db, "tsql_for_json", -1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, session, nullptr, step,
                            finish);
}

}  // namespace tsql
