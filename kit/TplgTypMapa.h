// The map from declared column types to SQL types.
#pragma once

#include <cstdint>
#include <string>

#include "kit/plgTypy.h"

struct TplgSqlTyp {
    const char* Slovo;  // SQL type word; empty for taBlbe
    bool Identity;      // " IDENTITY" follows the word
    int Presnost;       // precision of the fixed numerics, else 0
    int Meritko;        // their scale
    bool MaDelku;       // "(n)" / "(MAX)" is written for this type
};

class TplgTypMapa {
  public:
    static const TplgSqlTyp& typ(TplgTypAtributu typ);
    // The full type text of a column: "INT IDENTITY", "NUMERIC(19,6)", "NVARCHAR(30)",
    // "NVARCHAR(MAX)". Throws for taBlbe or an unknown value.
    static std::string sqlText(TplgTypAtributu typ, std::int16_t delka);
};
