#pragma once
// The kit's message texts. Each has a code above 4999999: an error whose whole message is such a
// code is shown with the text of that code.

#include <string>

enum TplgZprava : int {
    zpVerzeSQLServeruNizka = 5000001,  // %s = the required version
    zpVerzeQuintoruNizka,              // %s = the required version
    zpNovejsiDatabaze,
    zpNeniNainstalovan,
    zpStarsiVerzeVDatabazi,
    zpPokynInstalace,
    zpZmenyNeprovedeny,
    zpPokynZmeny,
    zpPrehledNenalezen,
    zpVerzeVDatabazi,
    zpVerzeKnihovny,
    zpChybyKonfigurace,
    zpChyba,
    zpPotvrditOdinstalaci,  // %s = the public name
    zpOdinstalovano,        // %s = the public name
    zpNainstalovano,        // %s = the public name
};

/// The text of a kit message; "" for a code the kit does not have.
std::string plgZprava(long long kod);

/// The kit's text-translation hook for captions: the plug-in speaks its own language, so the text
/// comes back unchanged.
std::string plgPreloz(const std::string& text);
