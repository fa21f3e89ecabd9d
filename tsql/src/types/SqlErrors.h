// The conversion and arithmetic errors of the types layer, with SQL Server's numbers and texts.
#pragma once

#include <string>
#include <string_view>

#include "tsql/tsql.h"
#include "tsql/value.h"

namespace tsql {

// A state 1 error, of severity 16 unless told (15 for errors SQL Server reports while compiling).
[[noreturn]] void throwSqlError(int number, std::string text, int severity = 16);

// SQL Server's name of a type in error texts ("nvarchar", "numeric", "datetime").
std::string errorTypeName(TypeId id);

[[noreturn]] void throwConversionFailed(TypeId from, std::string_view text, TypeId to);  // 245
[[noreturn]] void throwErrorConverting(TypeId from, TypeId to);                          // 8114
[[noreturn]] void throwOverflowConverting(std::string_view what, TypeId to);             // 8115
[[noreturn]] void throwExplicitNotAllowed(TypeId from, TypeId to);                       // 529
[[noreturn]] void throwDateFromString();                                                 // 241
[[noreturn]] void throwDivideByZero();                                                   // 8134

}  // namespace tsql
