// The one place where values become SQL text. Every batch of the plug-in and of the kit quotes
// through these functions.
#pragma once

#include <string>
#include <string_view>

// N'text' with every apostrophe doubled.
std::string sqlText(std::string_view text);
// 'text' with every apostrophe doubled (for the few places that want no N prefix).
std::string sqlTextA(std::string_view text);
// [name] with every ']' doubled: a delimited identifier.
std::string sqlIdent(std::string_view name);
