#include "plugin/shell/SpusteniPluginu.h"

#include <algorithm>

#include "com/ComError.h"
#include "kit/TplgAplikace.h"
#include "kit/frmInstalacePluginu.h"
#include "kit/frmLadeniPluginu.h"
#include "kit/frmOPluginu.h"
#include "kit/frmPrekladyPluginu.h"
#include "kit/plgFormat.h"
#include "kit/plgSql.h"
#include "kit/plgVerze.h"
#include "kit/plgZpravy.h"
#include "plugin/shell/PluginKonfig.h"
#include "plugin/shell/SpusteniExtAkce.h"

namespace {

enum TPrikaz : int {
    pLadeni = -8,
    pOdinstalace = -7,
    pPrekladDoKnihovny = -6,
    pPrekladNaWebu = -5,
    pKonfigurace = -4,
    pInstalaceSPriznakem = -3,
    pOPluginu = -2,
    pInstalace = -1,
    pExtKomIDJeNula = 0,
};

constexpr int64_t kMinimalniVerzeQuintoru2 = 0x0000020020150300;
constexpr int64_t kMinimalniVerzeQuintoru3 = 0x0000030020170300;
constexpr const char* kNulovaVerze = "000000000000";
constexpr char kZvyrazneni = '\x01';

std::string MalaPismena(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

TSpusteniPluginu::TSpusteniPluginu(TPluginKonfig& konfig, TQuintor quintor)
    : FKonfig(konfig), FQuintor(std::move(quintor)) {}

void TSpusteniPluginu::Spust() {
    TplgAplikace::PrevezmiVzhled(FQuintor);
    TplgAplikace::StartProUzivatele(FQuintor);
    FKonfig.VlastniInicializacePluginu(FQuintor);

    const bool zeSeznamuPluginu = FQuintor.CurrentBrowseNumber() == kSeznamPluginu;
    const int akce = FQuintor.ActionNumber();
    if (zeSeznamuPluginu && SpustPrikazSeznamuPluginu(akce))
        return;

    KontrolaVerzeSQLServeru();
    KontrolaVerzeQuintoru();
    const TInstalace instalace = NactiInstalaci();
    if (instalace.Stav == siNovejsiDatabaze)
        throw com::ComError(Hlavicka() + plgZprava(zpNovejsiDatabaze) + "\r\r" +
                            PopisVerzi(instalace.VerzeVDatabazi));
    if (zeSeznamuPluginu && (akce == pInstalace || akce == pInstalaceSPriznakem)) {
        TfrmInstalacePluginu::go(FKonfig, FQuintor, akce == pInstalaceSPriznakem);
        return;
    }
    KontrolaInstalace(instalace);
    SpustAkci(akce);
}

// Commands of the host's plug-in list that need neither a version check nor an installation.
bool TSpusteniPluginu::SpustPrikazSeznamuPluginu(int akce) {
    switch (akce) {
        case pOdinstalace:
            FKonfig.PluginUninstall(FQuintor);
            return true;
        case pPrekladDoKnihovny:
            TfrmPrekladyPluginu::go(FKonfig, TplgRezimPrekladu::DoJazykoveKnihovny);
            return true;
        case pPrekladNaWebu:
            TfrmPrekladyPluginu::go(FKonfig, TplgRezimPrekladu::NaWebu);
            return true;
        case pOPluginu:
            TfrmOPluginu::go(FKonfig);
            return true;
        default:
            return false;
    }
}

std::string TSpusteniPluginu::Hlavicka() const {
    return plgFormat("%s (%s)\r\r", {FKonfig.GetPluginVerejneJmeno(), FKonfig.FPluginSystemoveJmeno});
}

void TSpusteniPluginu::KontrolaVerzeSQLServeru() {
    const int32_t pozadovana = FKonfig.FPluginMinimalniPozadovanaVerzeSQLServeru;
    if (FQuintor.SqlServerVersion() < pozadovana)
        throw com::ComError(Hlavicka() +
                            plgFormat(plgZprava(zpVerzeSQLServeruNizka), {plgVerzeSQLText(pozadovana)}));
}

int64_t TSpusteniPluginu::PozadovanaVerzeQuintoru(const TPluginKonfig& konfig, int64_t verzeQuintoru) {
    // The major part is compared as text, as the host's own plug-ins do.
    if (plgHlavniCastVerze(verzeQuintoru) < "3")
        return std::max(konfig.FPluginMinimalniPozadovanaVerzeQuintoru, kMinimalniVerzeQuintoru2);
    return std::max(konfig.FPluginMinimalniPozadovanaVerzeQuintoru_ver3, kMinimalniVerzeQuintoru3);
}

void TSpusteniPluginu::KontrolaVerzeQuintoru() {
    const int64_t verze = FQuintor.HostVersion();
    const int64_t pozadovana = PozadovanaVerzeQuintoru(FKonfig, verze);
    if (verze < pozadovana)
        throw com::ComError(Hlavicka() +
                            plgFormat(plgZprava(zpVerzeQuintoruNizka), {plgVerzeText(pozadovana)}));
}

std::string TSpusteniPluginu::DotazNaInstalaci(const std::string& systemoveJmeno) {
    return plgFormat(
        "IF EXISTS(SELECT*FROM TabPluginInfo WHERE NazevSys=%s)\rSELECT VerzePluginu, CAST(ZmenyOK AS INT) "
        "FROM "
        "TabPluginInfo WHERE NazevSys=%0:s\rELSE\rSELECT %s, CAST(0 AS INT)",
        {sqlText(systemoveJmeno), sqlText(kNulovaVerze)});
}

TSpusteniPluginu::TStavInstalace TSpusteniPluginu::StavInstalace(const std::string& verzeVDatabazi,
                                                                 const std::string& verzeBuildu) {
    const std::string ulozena = MalaPismena(verzeVDatabazi);
    const std::string buildu = MalaPismena(verzeBuildu);
    if (ulozena == buildu)
        return siAktualni;
    return verzeVDatabazi > verzeBuildu ? siNovejsiDatabaze : siNenainstalovano;
}

TSpusteniPluginu::TInstalace TSpusteniPluginu::NactiInstalaci() {
    TQuQuery dotaz = FQuintor.OpenSqlQuery(DotazNaInstalaci(FKonfig.FPluginSystemoveJmeno));
    TInstalace instalace;
    if (!dotaz.Eof()) {
        instalace.VerzeVDatabazi = dotaz.FieldValue(0).toString();
        const com::Variant zmeny = dotaz.FieldValue(1);
        instalace.ZmenyOK = !zmeny.isNullOrEmpty() && zmeny.toInt() != 0;
    }
    instalace.Stav = StavInstalace(instalace.VerzeVDatabazi, plgVerze12(FKonfig.FPluginVerze));
    return instalace;
}

std::string TSpusteniPluginu::PopisVerzi(const std::string& verzeVDatabazi) const {
    const auto ulozena = plgVerzeZ12(verzeVDatabazi);
    return plgFormat("%s: %s\r%s: %s",
                     {plgZprava(zpVerzeVDatabazi), ulozena ? plgVerzeText(*ulozena) : verzeVDatabazi,
                      plgZprava(zpVerzeKnihovny), plgVerzeText(FKonfig.FPluginVerze)});
}

void TSpusteniPluginu::KontrolaInstalace(const TInstalace& instalace) {
    if (instalace.Stav == siNenainstalovano) {
        const bool nikdy = instalace.VerzeVDatabazi.empty() || instalace.VerzeVDatabazi == kNulovaVerze;
        throw com::ComError(Hlavicka() + plgZprava(nikdy ? zpNeniNainstalovan : zpStarsiVerzeVDatabazi) +
                            "\r" + kZvyrazneni + plgZprava(zpPokynInstalace) + kZvyrazneni + "\r\r" +
                            PopisVerzi(instalace.VerzeVDatabazi));
    }
    if (!instalace.ZmenyOK)
        throw com::ComError(Hlavicka() + plgZprava(zpZmenyNeprovedeny) + "\r" + kZvyrazneni +
                            plgZprava(zpPokynZmeny) + kZvyrazneni);
}

void TSpusteniPluginu::SpustAkci(int akce) {
    switch (akce) {
        case pLadeni:
            TfrmLadeniPluginu::go(FKonfig, FQuintor);
            break;
        case pExtKomIDJeNula:
            FKonfig.ExtKomIDJeRovnoNule(FQuintor);
            break;
        case pKonfigurace:
            FKonfig.PluginConfiguration(FQuintor);
            break;
        default:
            TSpusteniExtAkce(FQuintor, FKonfig.FPluginSystemoveJmeno).Spust(akce);
            break;
    }
}
