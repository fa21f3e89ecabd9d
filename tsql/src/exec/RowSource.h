// The virtual table __tsql_rows: rows that one SQLite statement cannot give by itself, read in its
// FROM clause as a table-valued function.
//
//   __tsql_rows('Q' || sql, args...)   the rows of a query run as a statement of its own, its
//                                      parameters ?1.. bound to the arguments: the right side of
//                                      CROSS / OUTER APPLY, whose arguments are columns of the
//                                      tables left of it, so that it runs once per left row;
//   __tsql_rows('F' || types || '/' || name, args...)
//                                      the rows a multi-statement table-valued function returns,
//                                      its body run by the session's interpreter (`types`: the
//                                      parameter type codes, separated by '|').
//
//   __tsql_rows('S', string, separator)
//                                      STRING_SPLIT: the pieces of the string, in column c0.
//   __tsql_rows('J' || columns, json, path)
//                                      OPENJSON: key, value and type of each member at the path,
//                                      or with `columns` (type code, path and AS JSON flag of
//                                      each, separated by 0x1F, ended by 0x1E) those columns.
//
// The arguments fill the hidden columns a1..; the rows' columns are c0, c1, ...
#pragma once

#include <sqlite3.h>

#include <string>

namespace tsql {

class SessionImpl;

inline constexpr int kRowSourceColumns = 256;
inline constexpr int kRowSourceArguments = 128;
inline const std::string kRowSourceTable = "__tsql_rows";

// The name of the row source's column `i` in SQL.
std::string rowSourceColumn(std::size_t i);

// STRING_SPLIT's error for a separator that is not one character.
[[noreturn]] void raiseSplitSeparator();

void registerRowSource(sqlite3* db, SessionImpl* session);

}  // namespace tsql
