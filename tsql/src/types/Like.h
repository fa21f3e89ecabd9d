// The LIKE operator: % any run, _ one character, [abc] [a-z] [^x] sets, an optional ESCAPE
// character; case-insensitive under the default collation.
#pragma once

#include <optional>
#include <string_view>

namespace tsql {

bool likeMatch(std::string_view text, std::string_view pattern, std::optional<char32_t> escape = {});

}  // namespace tsql
