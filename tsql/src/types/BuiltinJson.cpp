// JSON builtins: ISJSON, JSON_VALUE, JSON_QUERY, JSON_MODIFY, with SQL Server's lax and strict paths.
#include <string>

#include "types/BuiltinSupport.h"
#include "types/Json.h"
#include "types/SqlErrors.h"

namespace tsql::builtin {

namespace {

constexpr int kJsonValueLength = 4000;

[[noreturn]] void raiseNotFound() {
    throwSqlError(13608, "Property cannot be found on the specified JSON path.");
}

TypeInfo jsonValueType(ArgTypes) {
    return {TypeId::NVarChar, kJsonValueLength};
}

TypeInfo jsonTextType(ArgTypes) {
    return {TypeId::NVarChar, TypeInfo::kMax};
}

Value isJsonEval(Args a, const FunctionContext&) {
    if (a[0].isNull()) {
        return Value::null();
    }
    std::optional<JsonNode> n = parseJson(textArg(a[0]));
    return Value::integer(n && n->isContainer() ? 1 : 0);
}

Value jsonValueEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    std::string text = textArg(a[0]);
    JsonNode root = parseJsonOrRaise(text);
    JsonPath path = parseJsonPath(textArg(a[1]));
    const JsonNode* n = findJsonPath(root, path);
    if (!n) {
        if (path.strict) {
            raiseNotFound();
        }
        return Value::null();
    }
    if (n->isContainer()) {
        if (path.strict) {
            throwSqlError(13623, "Scalar value cannot be found in the specified JSON path.");
        }
        return Value::null();
    }
    if (n->kind == JsonNode::Kind::Null) {
        return Value::null();
    }
    if (utf8Length(n->scalar) > kJsonValueLength) {
        if (path.strict) {
            throwSqlError(13625, "String value in the specified JSON path would be truncated.");
        }
        return Value::null();
    }
    return Value::text(n->scalar);
}

Value jsonQueryEval(Args a, const FunctionContext&) {
    if (anyNull(a)) {
        return Value::null();
    }
    std::string text = textArg(a[0]);
    JsonNode root = parseJsonOrRaise(text);
    JsonPath path = parseJsonPath(a.size() > 1 ? textArg(a[1]) : std::string("$"));
    const JsonNode* n = findJsonPath(root, path);
    if (!n) {
        if (path.strict) {
            raiseNotFound();
        }
        return Value::null();
    }
    if (!n->isContainer()) {
        if (path.strict) {
            throwSqlError(13624, "Object or array cannot be found in the specified JSON path.");
        }
        return Value::null();
    }
    return Value::text(text.substr(n->begin, n->end - n->begin));
}

// The JSON text of JSON_MODIFY's new value: text quoted (unless it is JSON already, from
// JSON_QUERY or JSON_MODIFY), numbers as written, bits as true / false.
std::string jsonLiteral(const Value& v, bool isJson) {
    TypeInfo t = staticTypeOf(v);
    if (t.id == TypeId::Bit) {
        return intArg(v) ? "true" : "false";
    }
    if (isJson) {
        return textArg(v);
    }
    bool number = isIntegerType(t.id) || t.id == TypeId::Numeric || t.id == TypeId::Money ||
                  t.id == TypeId::SmallMoney || t.id == TypeId::Float || t.id == TypeId::Real;
    return number ? textArg(v) : jsonQuote(textArg(v));
}

std::string splice(const std::string& text, std::size_t from, std::size_t to, const std::string& put) {
    return text.substr(0, from) + put + text.substr(to);
}

// The text without member i of an object (and the comma that joined it).
std::string withoutMember(const std::string& text, const JsonNode& object, std::size_t i) {
    const auto& m = object.members;
    if (i > 0) {
        return splice(text, m[i - 1].second.end, m[i].second.end, "");
    }
    return splice(text, m[0].second.keyBegin, m.size() > 1 ? m[1].second.keyBegin : m[0].second.end, "");
}

// Adds an item to an array or a member to an object, after the last one.
std::string withAdded(const std::string& text, const JsonNode& container, const std::string& member) {
    if (container.members.empty()) {
        return splice(text, container.begin + 1, container.begin + 1, member);
    }
    std::size_t at = container.members.back().second.end;
    return splice(text, at, at, "," + member);
}

Value jsonModifyEval(Args a, const FunctionContext&) {
    if (a[0].isNull() || a[1].isNull()) {
        return Value::null();
    }
    std::string text = textArg(a[0]);
    JsonNode root = parseJsonOrRaise(text);
    JsonPath path = parseJsonPath(textArg(a[1]), true);
    const bool isNull = a[2].isNull();
    const std::string value = isNull ? "null" : jsonLiteral(a[2], a.size() > 3);
    if (path.steps.empty()) {
        return Value::text(path.append && root.kind == JsonNode::Kind::Array ? withAdded(text, root, value) : value);
    }
    JsonPath parentPath = path;
    JsonPath::Step last = parentPath.steps.back();
    parentPath.steps.pop_back();
    const JsonNode* parent = findJsonPath(root, parentPath);
    const JsonNode* target = findJsonPath(root, path);
    if (path.append) {
        if (target && target->kind == JsonNode::Kind::Array) {
            return Value::text(withAdded(text, *target, value));
        }
        if (target || path.strict || !parent || parent->kind != JsonNode::Kind::Object || last.isIndex) {
            if (path.strict) {
                raiseNotFound();
            }
            return Value::text(text);
        }
        return Value::text(withAdded(text, *parent, jsonQuote(last.key) + ":[" + value + "]"));
    }
    if (!target) {
        if (path.strict) {
            raiseNotFound();
        }
        if (isNull || !parent || parent->kind != JsonNode::Kind::Object || last.isIndex) {
            return Value::text(text);
        }
        return Value::text(withAdded(text, *parent, jsonQuote(last.key) + ":" + value));
    }
    if (isNull && !path.strict && parent->kind == JsonNode::Kind::Object) {
        for (std::size_t i = 0; i < parent->members.size(); ++i) {
            if (&parent->members[i].second == target) {
                return Value::text(withoutMember(text, *parent, i));
            }
        }
    }
    return Value::text(splice(text, target->begin, target->end, value));
}

constexpr BuiltinFunction kJson[] = {
    {"ISJSON", 1, 1, intResult, typed<isJsonEval, intResult>},
    {"JSON_VALUE", 2, 2, jsonValueType, typed<jsonValueEval, jsonValueType>},
    {"JSON_QUERY", 1, 2, jsonTextType, typed<jsonQueryEval, jsonTextType>},
    // a fourth argument, added by the translator, says the new value is JSON text already
    {"JSON_MODIFY", 3, 3, jsonTextType, typed<jsonModifyEval, jsonTextType>},
};

}  // namespace

std::span<const BuiltinFunction> jsonFunctions() {
    return kJson;
}

}  // namespace tsql::builtin
