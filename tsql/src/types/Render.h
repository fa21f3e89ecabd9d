// renderValue (declared in tsql/tsql.h): values as SQL Server tools show them.
#pragma once

#include <string>

#include "tsql/tsql.h"

namespace tsql {

// FLOAT/REAL as the tools show them: shortest text that reads back ("0.1", "1E+20").
std::string renderFloat(double v, bool isReal = false);

// NUMERIC/MONEY with exactly `scale` decimals ("12.500000").
std::string renderFixed(double v, int scale);

}  // namespace tsql
