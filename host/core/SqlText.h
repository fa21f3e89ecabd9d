#pragma once
// SQL text helpers of the host: literals and identifiers written so that no value can change what
// a statement does.

#include <string>
#include <string_view>

namespace host {

class SqlText {
  public:
    // N'...' with every apostrophe doubled.
    static std::string literal(std::string_view text);
    // [name] with every ']' doubled.
    static std::string identifier(std::string_view name);
    static bool isBlank(std::string_view text);
};

}  // namespace host
