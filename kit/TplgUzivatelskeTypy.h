// The kit's predefined columns ("user types"): a column declared with one of them takes every
// field it leaves empty from the predefined column.
#pragma once

#include "kit/TplgTabulkaDef.h"

class TplgUzivatelskeTypy {
  public:
    // The predefined column of a user type; nullptr for plg_utaZadny and for the kit's user types
    // that have no column definition here.
    static const TplgAtributTabulky* sloupec(TplgUzivatelskyTypAtributu typ);
};
