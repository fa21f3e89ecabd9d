// Pure scalar builtin functions (string, math, date, conversion, NEWID, ISNUMERIC, QUOTENAME...).
// Functions that need the catalog or the session (OBJECT_ID, SCOPE_IDENTITY, ERROR_*, @@ROWCOUNT,
// aggregates) and CAST/CONVERT/IIF/CASE (they take a type or a condition) belong to the engine.
#pragma once

#include <chrono>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "tsql/value.h"
#include "types/Collation.h"

namespace tsql {

struct FunctionContext {
    std::chrono::system_clock::time_point now;  // local wall-clock time
    std::chrono::system_clock::time_point utcNow;
    std::string loginName;
    std::string hostName;
    std::string databaseName;
    bool quotedIdentifier = true;  // SET QUOTED_IDENTIFIER of the session
    // The most memory one value may take (SessionOptions::memoryLimitBytes; 0 = no limit).
    std::size_t memoryLimitBytes = 0;
    // 128 random bits for NEWID(); null = std::random_device.
    std::function<void(unsigned char (&)[16])> random;
    // The collation the call compares its text arguments under (REPLACE, CHARINDEX, PATINDEX).
    CollationId collation = kDefaultCollation;
};

struct BuiltinFunction {
    std::string_view name;  // upper case, e.g. "DATEADD"
    int minArgs;
    int maxArgs;
    // Static result type from the static argument types.
    TypeInfo (*resultType)(std::span<const TypeInfo>);
    // Arguments carry their static T-SQL type. The result carries resultType's type.
    Value (*eval)(std::span<const Value>, const FunctionContext&);
    // The first argument is a bare datepart name (DATEADD, DATEDIFF, DATEPART, DATENAME): the
    // engine passes it as a varchar Value holding the name.
    bool firstArgIsDatePart = false;
};

// The SQL Server version the engine answers for (SERVERPROPERTY, @@VERSION).
inline constexpr std::string_view kProductVersion = "15.0.2000.5";

// Case-insensitive lookup; nullptr for an unknown name.
const BuiltinFunction* findBuiltin(std::string_view name);

}  // namespace tsql
