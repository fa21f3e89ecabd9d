// Completion of column declarations before use: user types fill the fields a column leaves
// empty, unstated nullability becomes NOT NULL, unstated visibility and requirement become "no".
#pragma once

#include <span>

#include "kit/TplgTabulkaDef.h"

class TplgNormalizace {
  public:
    // Completes one column in place. Throws for a user type the kit does not know.
    static void normalizujAtribut(TplgAtributTabulky& atribut);
    // Completes every column of every table (element 0 of the array included: it has none).
    static void normalizujTabulky(std::span<TplgTabulkaDef> tabulky);
    // Runs normalizujTabulky once per process for the given array; later calls do nothing.
    static void normalizujJednou(std::span<TplgTabulkaDef> tabulky);
};
