// Declaration record of an extension attribute: a stored column of a host table's extension table
// (TypExtAtr = eaNormal) or an expression the host evaluates in browses (eaUserDef).
#pragma once

#include <cstdint>
#include <string>

#include "kit/plgTypy.h"

struct TplgExterniAtribut {
    std::string NazevTabulky{};  // host table (without "_EXT") or plug-in view
    std::string JmenoSys{};      // column name, beginning with an underscore
    std::string JmenoVerejne{};
    TplgTypAtributu Typ = taBlbe;
    std::int16_t Delka = 0;
    TplgTypExtAtr TypExtAtr = eaNormal;
    bool Verejny = false;
    bool Editovatelny = false;
    std::string ExtEd_Zalozka{};  // page of the host's record editor; empty = none
    bool Sumovat = false;
    bool Tisk = false;
    std::string ExtEd_Atr{};  // expression of a computed attribute
    int Poradi = 1;
};
