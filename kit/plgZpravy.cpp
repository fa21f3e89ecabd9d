#include "kit/plgZpravy.h"

std::string plgZprava(long long kod) {
    switch (kod) {
        case zpVerzeSQLServeruNizka:
            return "Verze SQL Serveru je pro tento plugin příliš nízká.\rPlugin vyžaduje SQL Server verze %s "
                   "nebo vyšší.";
        case zpVerzeQuintoruNizka:
            return "Verze Quintoru je pro tento plugin příliš nízká.\rPlugin vyžaduje Quintor verze %s nebo "
                   "vyšší.";
        case zpNovejsiDatabaze:
            return "Databáze obsahuje novější verzi pluginu, než je verze této knihovny. Plugin nelze "
                   "spustit; použijte knihovnu pluginu ve verzi odpovídající databázi.";
        case zpNeniNainstalovan:
            return "Plugin není v této databázi nainstalován.";
        case zpStarsiVerzeVDatabazi:
            return "V databázi je nainstalována starší verze pluginu, než je verze této knihovny.";
        case zpPokynInstalace:
            return "Nainstalujte plugin v přehledu pluginů příkazem Instalovat.";
        case zpZmenyNeprovedeny:
            return "Změny databáze, které plugin potřebuje, nebyly provedeny.";
        case zpPokynZmeny:
            return "Spusťte v přehledu pluginů znovu instalaci pluginu.";
        case zpPrehledNenalezen:
            return "Přehled nebyl v databázi nalezen.";
        case zpVerzeVDatabazi:
            return "Verze v databázi";
        case zpVerzeKnihovny:
            return "Verze knihovny";
        case zpChybyKonfigurace:
            return "Chyby konfigurace";
        case zpChyba:
            return "Chyba";
        case zpPotvrditOdinstalaci:
            return "Opravdu odinstalovat plugin %s?\rJeho tabulky budou odstraněny i s daty.";
        case zpOdinstalovano:
            return "Plugin %s byl odinstalován.";
        case zpNainstalovano:
            return "Plugin %s byl nainstalován.";
        default:
            return {};
    }
}

std::string plgPreloz(const std::string& text) {
    return text;
}
