#include "kit/TplgUzivatelskeTypy.h"

namespace {

TplgAtributTabulky sloupecSystemoveCislo(TplgTypAtributu typ) {
    TplgAtributTabulky a;
    a.JmenoSys = "ID";
    a.JmenoVerejne = "Systémové číslo";
    a.JmenoVerejneZkr = "Sys.č.";
    a.Typ = typ;
    a.PK_UQ = puPrimaryKey;
    a.Verejny = vFalse;
    a.Vyzadovany = vTrue;
    return a;
}

TplgAtributTabulky sloupec(const char* jmeno, const char* popis, TplgTypAtributu typ, std::int16_t delka,
                           TplgNULL null, const char* vychozi, int sirka) {
    TplgAtributTabulky a;
    a.JmenoSys = jmeno;
    a.JmenoVerejne = popis;
    a.Typ = typ;
    a.Delka = delka;
    a.NULL_ = null;
    a.ServerDEFAULT = vychozi;
    a.Verejny = vTrue;
    a.Vyzadovany = vFalse;
    a.SirkaSloupce = sirka;
    return a;
}

}  // namespace

const TplgAtributTabulky* TplgUzivatelskeTypy::sloupec(TplgUzivatelskyTypAtributu typ) {
    static const TplgAtributTabulky systemoveCislo = sloupecSystemoveCislo(taIdentity);
    static const TplgAtributTabulky systemoveCislo64 = sloupecSystemoveCislo(taIdentity64);
    static const TplgAtributTabulky autor =
        ::sloupec("Autor", "Autor", taNVarChar, 128, nNic, "SUSER_SNAME()", 15);
    static const TplgAtributTabulky datPorizeni =
        ::sloupec("DatPorizeni", "Datum pořízení", taDateTime, 0, nNic, "GETDATE()", 20);
    static const TplgAtributTabulky zmenil = ::sloupec("Zmenil", "Změnil", taNVarChar, 128, nNULL, "", 20);
    static const TplgAtributTabulky datZmeny =
        ::sloupec("DatZmeny", "Datum změny", taDateTime, 0, nNULL, "", 20);
    switch (typ) {
        case plg_utaSystemoveCislo:
            return &systemoveCislo;
        case plg_utaSystemoveCislo64:
            return &systemoveCislo64;
        case plg_utaAutor:
            return &autor;
        case plg_utaDatPorizeni:
            return &datPorizeni;
        case plg_utaZmenil:
            return &zmenil;
        case plg_utaDatZmeny:
            return &datZmeny;
        default:
            return nullptr;
    }
}
