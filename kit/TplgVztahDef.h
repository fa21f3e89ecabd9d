// Declaration record of a link between a browse (or host table) and another one.
#pragma once

#include <string>

#include "kit/plgTypy.h"

struct TplgVztahDef {
    std::string GUIDVazby{};
    std::string TabLStr{};
    std::string NazevLP{};
    std::string NazevLPSys{};
    TplgTypVztahu TypLP = tvZadny;
    std::string TabPStr{};
    std::string NazevPL{};
    std::string NazevPLSys{};
    TplgTypVztahu TypPL = tvZadny;
    std::string Join{};  // SQL condition relating the two sides
};
