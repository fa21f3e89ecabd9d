#include "plugin/shell/SpusteniExtAkce.h"

#include <algorithm>
#include <cctype>

#include "com/ComError.h"
#include "kit/TplgAkcePrehledu.h"
#include "kit/plgFormat.h"
#include "kit/plgSql.h"
#include "plugin/schema/plgBrowse.h"

namespace {

constexpr int kNejvyssiCisloPrehleduHostitele = 99999;

std::string Orizni(const std::string& text) {
    const auto zacatek = text.find_first_not_of(" \t\r\n");
    if (zacatek == std::string::npos)
        return {};
    return text.substr(zacatek, text.find_last_not_of(" \t\r\n") - zacatek + 1);
}

bool StejneBezOhleduNaVelikost(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// A host browse number as the override procedure names it; 0 when the text is not a number.
int CisloPrehledu(const std::string& text) {
    try {
        return com::Variant(text).toInt();
    } catch (const com::ComError&) {
        return 0;
    }
}

}  // namespace

TSpusteniExtAkce::TSpusteniExtAkce(const TQuintor& quintor, std::string systemoveJmeno)
    : TSpusteniExtAkce(quintor, std::move(systemoveJmeno), BrowsePluginu(), ExtAkcePluginu()) {}

TSpusteniExtAkce::TSpusteniExtAkce(const TQuintor& quintor, std::string systemoveJmeno,
                                   std::span<const TplgVychoziNastaveniBrowse> browse,
                                   std::span<const TplgExtAkceDef> extAkce)
    : FQuintor(quintor), FSystemoveJmeno(std::move(systemoveJmeno)), FBrowse(browse), FExtAkce(extAkce) {}

std::string TSpusteniExtAkce::NazevProcedury(const std::string& systemoveJmeno, const std::string& guid) {
    std::string bezZnaku;
    for (char c : guid)
        if (c != '{' && c != '}' && c != '-')
            bezZnaku += c;
    return "dbo.epx_" + systemoveJmeno + "_" + bezZnaku;
}

int TSpusteniExtAkce::IndexBrowsePodleView(const std::string& jmenoView) const {
    const std::string hledane = Orizni(jmenoView);
    for (size_t i = 1; i < FBrowse.size(); ++i)
        if (StejneBezOhleduNaVelikost(Orizni(FBrowse[i].JmenoView), hledane))
            return static_cast<int>(i);
    return 0;
}

std::string TSpusteniExtAkce::GuidAkce(int idExtAkce) const {
    TQuQuery dotaz = FQuintor.OpenSqlQuery(
        plgFormat("SELECT CAST(CAST(GUID AS UNIQUEIDENTIFIER) AS NVARCHAR(36))\rFROM TabExtKom WHERE ID=%s",
                  {std::to_string(idExtAkce)}));
    if (dotaz.Eof())
        throw com::ComError("Externí akce číslo " + std::to_string(idExtAkce) +
                            " není v databázi zaregistrována (TabExtKom).");
    const com::Variant guid = dotaz.FieldValue(0);
    if (guid.isNullOrEmpty())
        throw com::ComError("Externí akce číslo " + std::to_string(idExtAkce) +
                            " nemá v databázi vyplněný GUID.");
    return plgFormat("{%s}", {guid.toString()});
}

bool TSpusteniExtAkce::ExistujeProcedura(const std::string& nazev) const {
    TQuQuery dotaz =
        FQuintor.OpenSqlQuery("IF OBJECT_ID(" + sqlText(nazev) + ", N'P') IS NULL SELECT 0 ELSE SELECT 1");
    return !dotaz.Eof() && dotaz.FieldValue(0).toInt() == 1;
}

void TSpusteniExtAkce::Spust(int idExtAkce) {
    std::string guid = GuidAkce(idExtAkce);
    const std::string procedura = NazevProcedury(FSystemoveJmeno, guid);
    int index = 0;
    int cisloPrehledu = 0;
    if (ExistujeProcedura(procedura)) {
        // The name is built from our system name and a GUID the server has formatted: no outside text.
        TQuQuery presmerovani = FQuintor.OpenSqlQuery("EXEC " + procedura);
        if (presmerovani.Eof())
            return;
        guid = presmerovani.FieldValue(0).toString();
        const std::string prehled = presmerovani.FieldValue(1).toString();
        if (prehled.size() >= 4 && StejneBezOhleduNaVelikost(prehled.substr(0, 4), "qvw_"))
            index = IndexBrowsePodleView(prehled);
        else
            cisloPrehledu = CisloPrehledu(prehled);
    } else {
        cisloPrehledu = FQuintor.CurrentBrowseNumber();
        if (cisloPrehledu > kNejvyssiCisloPrehleduHostitele)
            index = IndexBrowsePodleView(FQuintor.CurrentBrowseName());
    }
    if (index != 0)
        SpustVKontejneruBrowse(index, guid);
    else
        SpustVKontejneruHostitele(cisloPrehledu, guid);
}

void TSpusteniExtAkce::SpustVKontejneruBrowse(int index, const std::string& guid) const {
    const TplgVychoziNastaveniBrowse& browse = FBrowse[static_cast<size_t>(index)];
    auto kontejner = TplgAkcePrehledu::Vytvor(browse.DMAkceClass, FQuintor,
                                              TplgNastaveniKontejneru::zBrowse(TplgBrowse(index), browse));
    if (!kontejner)
        throw com::ComError("Akce přehledu " + browse.JmenoView + " nelze spustit: třída akcí " +
                            browse.DMAkceClass + " není v pluginu k dispozici.");
    kontejner->SpustAkci(guid);
}

void TSpusteniExtAkce::SpustVKontejneruHostitele(int cisloPrehledu, const std::string& guid) const {
    const auto ext = FExtAkce;
    for (size_t i = 1; i < ext.size(); ++i) {
        if (ext[i].BrowseID != cisloPrehledu)
            continue;
        auto kontejner =
            TplgAkcePrehledu::Vytvor(ext[i].DMAkceClass, FQuintor, TplgNastaveniKontejneru::zExtAkce(ext[i]));
        if (!kontejner)
            throw com::ComError("Akce přehledu " + std::to_string(cisloPrehledu) +
                                " nelze spustit: třída akcí " + ext[i].DMAkceClass +
                                " není v pluginu k dispozici.");
        kontejner->SpustAkci(guid);
        return;
    }
}
