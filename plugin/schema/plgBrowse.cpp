#include "plugin/schema/plgBrowse.h"

#include <iterator>

#include "plugin/schema/plgTabulky.h"

namespace {

const TplgVychoziNastaveniBrowse Browse[] = {
    {},
    {.SelfIdent = b_PreruseniOperace,
     .Jmeno = "Kódy přerušení operace",
     .HlavniTabulka = t_CisPreruseni,
     .JmenoView = "qvw__CisPreruseni",
     .DefiniceView = "SELECT * FROM MTab_CisPreruseni",
     .SELECT = "Kod\rNazev",
     .DMAkceClass = "TplgAkcePrehledu",
     .EditorClass = "TfrmPlgEditor_preruseni",
     .Soudek = sdLCD,
     .GUID_ActionNew = "{FC891B99-465A-4947-A5EF-65273CBC8435}",
     .GUID_ActionEdit = "{E680E86A-24BF-4ED5-9CB3-B37F4BC71157}",
     .GUID_ActionDelete = "{E94E77D0-5DDA-4FDE-9D75-0648A46BE1CA}"},
    {.SelfIdent = b_LCDTerminal,
     .Jmeno = "LCD Terminál",
     .HlavniTabulka = t_LCDTerminal,
     .JmenoView = "qvw__LCDTerminal",
     .DefiniceView = "SELECT * FROM MTab_LCDTerminal",
     .SELECT = "Akce\rDatumPor\rKusyDobre\rKusySpatne_neopr\rCelkCasS",
     .DMAkceClass = "TdmPlgEALogLCD",
     .Soudek = sdLCD},
    {.SelfIdent = b_LCDKonfigurace,
     .Jmeno = "*",
     .HlavniTabulka = t_LCDKonfigurace,
     .JmenoView = "qvw_LCDKonfigurace",
     .DefiniceView = "SELECT *  FROM MTab_LCDKonfigurace",
     .BlobTableName = "MTab_LCDKonfigurace",
     .SELECT = "*",
     .DMAkceClass = "TplgAkcePrehledu",
     .EditorClass = "TEditor_USKonfigurace",
     .GUID_ActionEdit = "{39016F4B-3032-425E-A9AC-8462C621CDB2}"},
    {.SelfIdent = b_CisPCFiltrPracovist,
     .Jmeno = "*",
     .HlavniTabulka = t_CisPCFiltrPracovist,
     .JmenoView = "qvw_CisPCFiltrPracovist",
     .DefiniceView = "SELECT *  FROM MTab_CisPCFiltrPracovist",
     .BlobTableName = "MTab_CisPCFiltrPracovist",
     .SELECT = "*",
     .DMAkceClass = "TplgAkcePrehledu",
     .EditorClass = "TfrmPlgEditor_filtrPracovist",
     .GUID_ActionNew = "{F3507301-F7A0-4685-9DE4-BC451DB7208C}",
     .GUID_ActionEdit = "{CE236AF6-6B9D-472C-B467-C44AB16BEAA3}",
     .GUID_ActionDelete = "{5D8FC7DD-AA5B-4D3D-AA4A-CCFDAF92F21C}"},
    {.SelfIdent = b_Spolupracovnici,
     .Jmeno = "*",
     .HlavniTabulka = t_Spolupracovnici,
     .JmenoView = "qvw__Spolupracovnici",
     .DefiniceView = "SELECT *  FROM MTab_Spolupracovnici",
     .BlobTableName = "MTab_Spolupracovnici",
     .SELECT = "*",
     .DMAkceClass = "TdmSpolupracovnici"},
};

const std::string Soudky[] = {"", "Taktrum"};

const TplgExtAkceDef ExtAkce[] = {
    {},
    {.BrowseID = 86, .DMAkceClass = "TdmPlgTabCisZam"},
};

}  // namespace

std::span<const TplgVychoziNastaveniBrowse> BrowsePluginu() {
    return Browse;
}

const TplgVychoziNastaveniBrowse* BrowseDef(TplgBrowse browse) {
    if (browse <= bZadny || static_cast<std::size_t>(browse) >= std::size(Browse)) {
        return nullptr;
    }
    return &Browse[browse];
}

std::span<const std::string> SoudkyPluginu() {
    return Soudky;
}

std::string NazevSoudku(TplgSoudek soudek) {
    if (soudek <= sdNeniVidet || static_cast<std::size_t>(soudek) >= std::size(Soudky)) {
        return {};
    }
    return Soudky[soudek];
}

std::span<const TplgExtAkceDef> ExtAkcePluginu() {
    return ExtAkce;
}
