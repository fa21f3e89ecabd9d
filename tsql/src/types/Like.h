// The LIKE operator: % any run, _ one character, [abc] [a-z] [^x] sets, an optional ESCAPE
// character; characters compare as the collation has them (case-insensitive under the default). Blanks at the end of the pattern must
// match; blanks at the end of the text only count when it is Unicode (nchar/nvarchar/ntext):
// 'a ' LIKE 'a' is true, N'a ' LIKE N'a' is false, 'a' LIKE 'a ' is false.
#pragma once

#include <optional>
#include <string_view>

#include "types/Collation.h"

namespace tsql {

bool likeMatch(std::string_view text, std::string_view pattern, std::optional<char32_t> escape = {},
               bool unicode = false, CollationId collation = kDefaultCollation);

}  // namespace tsql
