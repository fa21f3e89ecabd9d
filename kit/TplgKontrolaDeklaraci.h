// The kit's rules on a plug-in's declarations, checked before anything is installed.
#pragma once

#include <stdexcept>
#include <string>
#include <vector>

#include "kit/TplgDeklaracePluginu.h"

class TplgChybaDeklarace : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class TplgKontrolaDeklaraci {
  public:
    // Every broken rule as one line of text naming the declaration; empty when all hold.
    static std::vector<std::string> chyby(const TplgDeklaracePluginu& deklarace);
    static std::vector<std::string> chybyTabulky(const TplgTabulkaDef& tabulka);
    // Throws TplgChybaDeklarace listing every broken rule.
    static void zkontroluj(const TplgDeklaracePluginu& deklarace);
    // "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}" with hexadecimal digits.
    static bool jePlatnyGUID(const std::string& guid);
};
