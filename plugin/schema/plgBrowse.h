// The plug-in's browses, its folder in the host's navigation and its action container on the
// host's employee browse.
#pragma once

#include <span>
#include <string>

#include "kit/TplgVychoziNastaveniBrowse.h"

constexpr TplgBrowse b_PreruseniOperace = TplgBrowse(1);
constexpr TplgBrowse b_LCDTerminal = TplgBrowse(2);
constexpr TplgBrowse b_LCDKonfigurace = TplgBrowse(3);
constexpr TplgBrowse b_CisPCFiltrPracovist = TplgBrowse(4);
constexpr TplgBrowse b_Spolupracovnici = TplgBrowse(5);

constexpr TplgSoudek sdLCD = TplgSoudek(1);

// Indexed by TplgBrowse value; element 0 is empty.
std::span<const TplgVychoziNastaveniBrowse> BrowsePluginu();
// nullptr for bZadny or an unknown value.
const TplgVychoziNastaveniBrowse* BrowseDef(TplgBrowse browse);
// Indexed by TplgSoudek value; element 0 (sdNeniVidet) is empty.
std::span<const std::string> SoudkyPluginu();
std::string NazevSoudku(TplgSoudek soudek);
// Action containers on host browses, from index 1; element 0 is empty.
std::span<const TplgExtAkceDef> ExtAkcePluginu();
