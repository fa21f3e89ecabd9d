// JSON text as SQL Server's JSON functions read it: a parsed tree that remembers where each value
// stands in the text (JSON_QUERY and OPENJSON give fragments as written), and SQL Server's paths
// ("lax $.a.b[0]", "strict $.\"key with spaces\"").
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tsql {

struct JsonNode {
    // In the order OPENJSON numbers its `type` column: null 0, string 1, number 2, true/false 3,
    // array 4, object 5.
    enum class Kind { Null = 0, String = 1, Number = 2, Boolean = 3, Array = 4, Object = 5 };
    Kind kind = Kind::Null;
    std::size_t begin = 0;  // bytes of the text the value takes
    std::size_t end = 0;
    std::size_t keyBegin = 0;  // a member of an object: where its key's opening quote stands
    std::string scalar;  // a string unescaped; a number or true/false as written
    std::vector<std::pair<std::string, JsonNode>> members;  // object (key, value); array ("", item)

    bool isContainer() const { return kind == Kind::Array || kind == Kind::Object; }
};

// The tree of a JSON text, or nothing; `failedAt` (when given) gets the character position of the
// first character that does not fit.
std::optional<JsonNode> parseJson(std::string_view text, std::size_t* failedAt = nullptr);
// The same, raising 13609 "JSON text is not properly formatted..." for bad text.
JsonNode parseJsonOrRaise(std::string_view text);

struct JsonPath {
    struct Step {
        bool isIndex = false;
        std::string key;
        std::size_t index = 0;
    };
    bool strict = false;
    bool append = false;  // JSON_MODIFY's "append" prefix
    std::vector<Step> steps;
};

// Raises 13607 "JSON path is not properly formatted..." for a bad path.
JsonPath parseJsonPath(std::string_view path, bool allowAppend = false);
// The value the path names, or null.
const JsonNode* findJsonPath(const JsonNode& root, const JsonPath& path);

// A JSON string literal (quoted, with SQL Server's escapes).
std::string jsonQuote(std::string_view text);

}  // namespace tsql
