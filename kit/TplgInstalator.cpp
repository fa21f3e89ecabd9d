#include "kit/TplgInstalator.h"

#include <algorithm>
#include <cctype>
#include <set>
#include <stdexcept>

#include "kit/TplgDDL.h"
#include "kit/TplgKontrolaDeklaraci.h"
#include "kit/TplgNormalizace.h"
#include "kit/TplgTypMapa.h"
#include "kit/plgSql.h"

namespace {

constexpr int kPrvniCisloPrehleduPluginu = 100000;
constexpr char kOddelovacPoli = '\x01';

std::string bezZavorek(const std::string& guid) {
    if (guid.size() == 38 && guid.front() == '{' && guid.back() == '}') {
        return guid.substr(1, 36);
    }
    return guid;
}

std::string sqlGuid(const std::string& guid) {
    return "CAST(" + sqlText(bezZavorek(guid)) + " AS UNIQUEIDENTIFIER)";
}

std::string sqlBit(bool b) {
    return b ? "1" : "0";
}

std::string rozsirujiciTabulka(const TplgExterniAtribut& a) {
    return a.NazevTabulky + "_EXT";
}

std::string existujeSloupec(const std::string& tabulka, const std::string& sloupec) {
    return "EXISTS(SELECT * FROM INFORMATION_SCHEMA.COLUMNS WHERE TABLE_NAME=" + sqlText(tabulka) +
           " AND COLUMN_NAME=" + sqlText(sloupec) + ")";
}

// "DECLARE @Cislo INT" filled with the host number of the browse over the view.
std::string nactiCisloPrehledu(const std::string& jmenoView) {
    return "DECLARE @Cislo INT\rSELECT @Cislo=" + std::to_string(kPrvniCisloPrehleduPluginu) +
           "+Cislo FROM TabObecnyPrehled WHERE NazevSys=" + sqlText(jmenoView) + "\r";
}

// SQL names compare without case.
std::string malymi(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool jeUlozenySloupec(const TplgAtributTabulky& a) {
    return a.Typ != taBlbe || !a.Pocitany.empty();
}

}  // namespace

TplgInstalator::TplgInstalator(const TplgDeklaracePluginu& deklarace, const TQuintor& quintor)
    : d_(deklarace), q_(quintor) {}

void TplgInstalator::instaluj() {
    pripravDeklarace();
    vTransakci(&TplgInstalator::instalujVse);
}

void TplgInstalator::odinstaluj() {
    pripravDeklarace();
    vTransakci(&TplgInstalator::odinstalujVse);
}

void TplgInstalator::pripravDeklarace() {
    TplgKontrolaDeklaraci::zkontroluj(d_);
    TplgNormalizace::normalizujJednou(d_.Tabulky);
}

void TplgInstalator::vTransakci(void (TplgInstalator::*krok)()) {
    spust("BEGIN TRANSACTION");
    try {
        (this->*krok)();
        spust("COMMIT TRANSACTION");
    } catch (...) {
        try {
            spust("IF @@TRANCOUNT>0 ROLLBACK TRANSACTION");
        } catch (...) {
            // The first failure is the one the user must read; a failed rollback adds nothing.
        }
        throw;
    }
}

void TplgInstalator::instalujVse() {
    vytvorChybejiciTabulky();
    pridejExterniSloupce();
    vytvorView();
    registrujPrehledy();
    registrujSoudky();
    registrujVazby();
    registrujExterniAtributy();
    registrujAkce();
    zapisPluginInfo();
}

void TplgInstalator::spust(const std::string& batch) const {
    q_.RunSqlBatch(batch);
}

std::set<std::string> TplgInstalator::existujiciTabulky() const {
    std::string seznam;
    for (std::size_t i = 1; i < d_.Tabulky.size(); ++i) {
        seznam += std::string(seznam.empty() ? "" : ", ") + sqlText(d_.Tabulky[i].JmenoSys);
    }
    std::set<std::string> jmena;
    if (seznam.empty()) {
        return jmena;
    }
    TQuQuery q = q_.OpenSqlQuery(
        "SELECT TABLE_NAME FROM INFORMATION_SCHEMA.TABLES WHERE TABLE_TYPE=N'BASE TABLE' AND TABLE_NAME IN "
        "(" +
        seznam + ")");
    for (; !q.Eof(); q.Next()) {
        jmena.insert(malymi(q.FieldValue(0).toString()));
    }
    return jmena;
}

int TplgInstalator::cisloPrehledu(const std::string& jmenoView) const {
    TQuQuery q = q_.OpenSqlQuery("SELECT Cislo FROM TabObecnyPrehled WHERE NazevSys=" + sqlText(jmenoView));
    if (q.Eof() || q.FieldValue(0).isNullOrEmpty()) {
        return -1;
    }
    return kPrvniCisloPrehleduPluginu + q.FieldValue(0).toInt();
}

std::vector<std::string> TplgInstalator::prikazyTabulky(const TplgTabulkaDef& tabulka) {
    std::vector<std::string> prikazy{TplgDDL::createTable(tabulka)};
    for (auto& p : TplgDDL::dodatecnePrikazy(tabulka)) {
        prikazy.push_back(std::move(p));
    }
    return prikazy;
}

void TplgInstalator::vytvorChybejiciTabulky() {
    const std::set<std::string> existujici = existujiciTabulky();
    std::vector<const TplgTabulkaDef*> vytvorene;
    for (std::size_t i = 1; i < d_.Tabulky.size(); ++i) {
        const TplgTabulkaDef& t = d_.Tabulky[i];
        if (existujici.contains(malymi(t.JmenoSys))) {
            continue;
        }
        for (const auto& p : prikazyTabulky(t)) {
            spust(p);
        }
        vytvorene.push_back(&t);
    }
    for (const TplgTabulkaDef* t : vytvorene) {
        if (!t->AfterCreateTable.empty()) {
            spust(t->AfterCreateTable);
        }
    }
}

void TplgInstalator::pridejExterniSloupce() {
    for (std::size_t i = 1; i < d_.ExterniAtributy.size(); ++i) {
        const TplgExterniAtribut& a = d_.ExterniAtributy[i];
        if (a.TypExtAtr != eaNormal) {
            continue;
        }
        const std::string ext = rozsirujiciTabulka(a);
        spust("IF OBJECT_ID(" + sqlText("dbo." + ext) + ", N'U') IS NULL\r  RAISERROR(" +
              sqlText("Rozšiřující tabulka " + ext + " v databázi neexistuje.") + ", 16, 1)\rELSE IF NOT " +
              existujeSloupec(ext, a.JmenoSys) + "\r  ALTER TABLE dbo." + ext + " ADD " + a.JmenoSys + " " +
              TplgTypMapa::sqlText(a.Typ, a.Delka) + " NULL");
    }
}

void TplgInstalator::vytvorView() {
    for (std::size_t i = 1; i < d_.Browse.size(); ++i) {
        const TplgVychoziNastaveniBrowse& b = d_.Browse[i];
        const std::string jmeno = "dbo." + b.JmenoView;
        spust("IF OBJECT_ID(" + sqlText(jmeno) + ") IS NOT NULL DROP VIEW " + jmeno);
        spust("CREATE VIEW " + jmeno + " AS\r" + b.DefiniceView);
    }
}

std::string TplgInstalator::definiceAtributu(const TplgTabulkaDef& t) {
    std::string text;
    int poradi = 0;
    for (int i = 0; i < t.PocetAtributu; ++i) {
        const TplgAtributTabulky& a = t.Atributy[i];
        if (!jeUlozenySloupec(a)) {
            continue;
        }
        const std::string pole[] = {a.JmenoSys,
                                    a.JmenoVerejne,
                                    "",
                                    std::to_string(a.SirkaSloupce),
                                    a.MaskaDisplay,
                                    a.Verejny == vTrue ? "1" : "0",
                                    "0",
                                    "1",
                                    std::to_string(++poradi)};
        for (std::size_t p = 0; p < std::size(pole); ++p) {
            if (p > 0) {
                text += kOddelovacPoli;
            }
            text += pole[p];
        }
        text += '\r';
    }
    return text;
}

void TplgInstalator::registrujPrehledy() {
    for (std::size_t i = 1; i < d_.Browse.size(); ++i) {
        const TplgVychoziNastaveniBrowse& b = d_.Browse[i];
        const TplgTabulkaDef* t = d_.tabulka(b.HlavniTabulka);
        const std::string attrs = t ? definiceAtributu(*t) : std::string();
        const std::string nazevSys = sqlText(b.JmenoView);
        const std::string blob = b.BlobTableName.empty() ? "NULL" : sqlText(b.BlobTableName);
        const std::string plugin = sqlText(d_.SystemoveJmeno);
        spust("IF EXISTS(SELECT * FROM TabObecnyPrehled WHERE NazevSys=" + nazevSys + ")\r" +
              "  UPDATE TabObecnyPrehled SET Skupina=" + sqlText(d_.VerejneJmeno) +
              ", Nazev=" + sqlText(b.Jmeno) + ", DefView=" + sqlText(b.DefiniceView) +
              ", DefAttrs=" + sqlText(attrs) + ", BlobTableName=" + blob +
              ", DefSelect=" + sqlText(b.SELECT) + ", DefOrderBy=" + sqlText(b.ORDERBY) +
              ", NazevSysPluginu=" + plugin + "\r  WHERE NazevSys=" + nazevSys + "\rELSE\r" +
              "  INSERT INTO TabObecnyPrehled(Skupina, Cislo, Nazev, NazevSys, DefView, DefAttrs, "
              "BlobTableName, "
              "DefSelect, DefOrderBy, NazevSysPluginu)\r  SELECT " +
              sqlText(d_.VerejneJmeno) + ", (SELECT ISNULL(MAX(Cislo),0)+1 FROM TabObecnyPrehled), " +
              sqlText(b.Jmeno) + ", " + nazevSys + ", " + sqlText(b.DefiniceView) + ", " + sqlText(attrs) +
              ", " + blob + ", " + sqlText(b.SELECT) + ", " + sqlText(b.ORDERBY) + ", " + plugin);
    }
}

void TplgInstalator::registrujSoudky() {
    for (std::size_t i = 1; i < d_.Browse.size(); ++i) {
        const TplgVychoziNastaveniBrowse& b = d_.Browse[i];
        const std::string soudek = d_.soudek(b.Soudek);
        if (soudek.empty()) {
            continue;
        }
        spust(nactiCisloPrehledu(b.JmenoView) +
              "IF NOT EXISTS(SELECT * FROM TabSoudky WHERE Nazev=" + sqlText(soudek) +
              " AND CisloPrehledu=@Cislo)\r  INSERT INTO TabSoudky(Nazev, CisloPrehledu) VALUES(" +
              sqlText(soudek) + ", @Cislo)");
    }
}

void TplgInstalator::registrujVazby() {
    for (std::size_t i = 1; i < d_.Vztahy.size(); ++i) {
        const TplgVztahDef& v = d_.Vztahy[i];
        const std::string guid = sqlGuid(v.GUIDVazby);
        const std::string hodnoty[] = {
            sqlText(v.TabLStr), sqlText(v.NazevLP),        sqlText(v.NazevLPSys), std::to_string(v.TypLP),
            sqlText(v.TabPStr), sqlText(v.NazevPL),        sqlText(v.NazevPLSys), std::to_string(v.TypPL),
            sqlText(v.Join),    sqlText(d_.SystemoveJmeno)};
        const char* const sloupce[] = {"TabLStr", "NazevLP",    "NazevLPSys", "TypLP",  "TabPStr",
                                       "NazevPL", "NazevPLSys", "TypPL",      "[Join]", "NazevSysPluginu"};
        std::string set, seznam, values;
        for (std::size_t s = 0; s < std::size(sloupce); ++s) {
            set += std::string(s ? ", " : "") + sloupce[s] + "=" + hodnoty[s];
            seznam += std::string(", ") + sloupce[s];
            values += ", " + hodnoty[s];
        }
        spust("IF EXISTS(SELECT * FROM TabObecnaVazba WHERE GUIDVazby=" + guid +
              ")\r  UPDATE TabObecnaVazba SET " + set + " WHERE GUIDVazby=" + guid +
              "\rELSE\r  INSERT INTO TabObecnaVazba(GUIDVazby" + seznam + ") VALUES(" + guid + values + ")");
    }
}

std::string TplgInstalator::viditelnost(const TplgExterniAtribut& a) {
    if (a.Verejny) {
        return a.Editovatelny ? "A" : "V";
    }
    return a.Editovatelny ? "E" : "N";
}

void TplgInstalator::registrujExterniAtributy() {
    for (std::size_t i = 1; i < d_.ExterniAtributy.size(); ++i) {
        const TplgExterniAtribut& a = d_.ExterniAtributy[i];
        const std::string klic =
            "NazevTabulkySys=" + sqlText(a.NazevTabulky) + " AND NazevAtrSys=" + sqlText(a.JmenoSys);
        const std::string vyraz = a.TypExtAtr == eaUserDef ? sqlText(a.ExtEd_Atr) : "NULL";
        const std::string zalozka = a.ExtEd_Zalozka.empty() ? "NULL" : sqlText(a.ExtEd_Zalozka);
        const std::string hodnoty[] = {sqlText(a.JmenoVerejne),
                                       sqlText(TplgTypMapa::sqlText(a.Typ, a.Delka)),
                                       sqlBit(a.TypExtAtr == eaUserDef),
                                       vyraz,
                                       sqlText(viditelnost(a)),
                                       zalozka,
                                       sqlBit(a.Sumovat),
                                       sqlBit(a.Tisk),
                                       sqlText(d_.VerejneJmeno),
                                       std::to_string(a.Poradi),
                                       sqlText(d_.SystemoveJmeno)};
        const char* const sloupce[] = {"NazevAtrVer", "TypAtr",        "Externi",        "ExtEd_Atr",
                                       "Viditelnost", "ExtEd_Zalozka", "Sumovat",        "Tisk",
                                       "Skupina",     "Poradi",        "NazevSysPluginu"};
        std::string set, seznam, values;
        for (std::size_t s = 0; s < std::size(sloupce); ++s) {
            set += std::string(s ? ", " : "") + sloupce[s] + "=" + hodnoty[s];
            seznam += std::string(", ") + sloupce[s];
            values += ", " + hodnoty[s];
        }
        spust("IF EXISTS(SELECT * FROM TabUzivAtr WHERE " + klic + ")\r  UPDATE TabUzivAtr SET " + set +
              " WHERE " + klic + "\rELSE\r  INSERT INTO TabUzivAtr(NazevTabulkySys, NazevAtrSys" + seznam +
              ") VALUES(" + sqlText(a.NazevTabulky) + ", " + sqlText(a.JmenoSys) + values + ")");
    }
}

std::vector<TplgPopisAkce> TplgInstalator::akceKontejneru(const std::string& trida,
                                                          const std::string& guidNew,
                                                          const std::string& guidEdit,
                                                          const std::string& guidDelete) const {
    // The kit's standard actions, offered exactly for the GUIDs that are set.
    const TplgPopisAkce standardni[] = {{"Novy", "Nový", guidNew, 113, "Editace"},
                                        {"Oprava", "Oprava", guidEdit, 13, "Editace"},
                                        {"Zrusit", "Zrušit", guidDelete, 46, "Editace"}};
    std::vector<TplgPopisAkce> akce;
    std::set<std::string> guidy;
    auto pridej = [&](const TplgPopisAkce& a) {
        if (!a.GUID.empty() && guidy.insert(bezZavorek(a.GUID)).second) {
            akce.push_back(a);
        }
    };
    for (const auto& a : standardni) {
        pridej(a);
    }
    if (d_.VlastniAkceKontejneru && !trida.empty()) {
        for (const auto& a : d_.VlastniAkceKontejneru(trida)) {
            pridej(a);
        }
    }
    return akce;
}

void TplgInstalator::registrujAkciProPrehled(int cislo, const TplgPopisAkce& a) {
    const std::string klic = "GUID=" + sqlGuid(a.GUID) + " AND CisloPrehledu=" + std::to_string(cislo);
    const std::string podmenu = a.NazevPodmenu.empty() ? "NULL" : sqlText(a.NazevPodmenu);
    spust("IF EXISTS(SELECT * FROM TabExtKom WHERE " + klic +
          ")\r  UPDATE TabExtKom SET NazevSys=" + sqlText(a.NazevSys) + ", Nazev=" + sqlText(a.Nazev) +
          ", NazevPodmenu=" + podmenu + ", HotKey=" + std::to_string(a.HotKey) +
          ", NazevSysPluginu=" + sqlText(d_.SystemoveJmeno) + " WHERE " + klic +
          "\rELSE\r  INSERT INTO TabExtKom(GUID, CisloPrehledu, NazevSys, Nazev, NazevPodmenu, HotKey, " +
          "NazevSysPluginu) VALUES(" + sqlGuid(a.GUID) + ", " + std::to_string(cislo) + ", " +
          sqlText(a.NazevSys) + ", " + sqlText(a.Nazev) + ", " + podmenu + ", " + std::to_string(a.HotKey) +
          ", " + sqlText(d_.SystemoveJmeno) + ")");
}

void TplgInstalator::registrujAkce() {
    for (std::size_t i = 1; i < d_.Browse.size(); ++i) {
        const TplgVychoziNastaveniBrowse& b = d_.Browse[i];
        const int cislo = cisloPrehledu(b.JmenoView);
        if (cislo < 0) {
            throw std::runtime_error("Přehled " + b.JmenoView + " se nepodařilo zaregistrovat v hostiteli.");
        }
        for (const auto& a :
             akceKontejneru(b.DMAkceClass, b.GUID_ActionNew, b.GUID_ActionEdit, b.GUID_ActionDelete)) {
            registrujAkciProPrehled(cislo, a);
        }
    }
    for (std::size_t i = 1; i < d_.ExtAkce.size(); ++i) {
        const TplgExtAkceDef& e = d_.ExtAkce[i];
        for (const auto& a :
             akceKontejneru(e.DMAkceClass, e.GUID_ActionNew, e.GUID_ActionEdit, e.GUID_ActionDelete)) {
            registrujAkciProPrehled(e.BrowseID, a);
        }
    }
}

void TplgInstalator::zapisPluginInfo() {
    const std::string jmeno = sqlText(d_.SystemoveJmeno);
    spust("IF EXISTS(SELECT * FROM TabPluginInfo WHERE NazevSys=" + jmeno + ")\r  UPDATE TabPluginInfo SET " +
          "NazevVerejny=" + sqlText(d_.VerejneJmeno) + ", VerzePluginu=" + sqlText(d_.VerzePluginu) +
          ", ZmenyOK=1 WHERE NazevSys=" + jmeno +
          "\rELSE\r  INSERT INTO TabPluginInfo(NazevSys, NazevVerejny, VerzePluginu, ZmenyOK) VALUES(" +
          jmeno + ", " + sqlText(d_.VerejneJmeno) + ", " + sqlText(d_.VerzePluginu) + ", 1)");
}

void TplgInstalator::odinstalujVse() {
    spust("DELETE FROM TabExtKom WHERE NazevSysPluginu=" + sqlText(d_.SystemoveJmeno));
    for (std::size_t i = 1; i < d_.ExterniAtributy.size(); ++i) {
        const TplgExterniAtribut& a = d_.ExterniAtributy[i];
        spust("DELETE FROM TabUzivAtr WHERE NazevTabulkySys=" + sqlText(a.NazevTabulky) +
              " AND NazevAtrSys=" + sqlText(a.JmenoSys));
        if (a.TypExtAtr == eaNormal) {
            const std::string ext = rozsirujiciTabulka(a);
            spust("IF " + existujeSloupec(ext, a.JmenoSys) + " ALTER TABLE dbo." + ext + " DROP COLUMN " +
                  a.JmenoSys);
        }
    }
    for (std::size_t i = 1; i < d_.Vztahy.size(); ++i) {
        spust("DELETE FROM TabObecnaVazba WHERE GUIDVazby=" + sqlGuid(d_.Vztahy[i].GUIDVazby));
    }
    for (std::size_t i = 1; i < d_.Browse.size(); ++i) {
        const std::string& view = d_.Browse[i].JmenoView;
        spust(nactiCisloPrehledu(view) + "DELETE FROM TabSoudky WHERE CisloPrehledu=@Cislo\r" +
              "DELETE FROM TabObecnyPrehled WHERE NazevSys=" + sqlText(view));
        spust("IF OBJECT_ID(" + sqlText("dbo." + view) + ") IS NOT NULL DROP VIEW dbo." + view);
    }
    for (std::size_t i = d_.Tabulky.size(); i-- > 1;) {
        const std::string& t = d_.Tabulky[i].JmenoSys;
        spust("IF OBJECT_ID(" + sqlText("dbo." + t) + ", N'U') IS NOT NULL DROP TABLE dbo." + t);
    }
    spust("DELETE FROM TabPluginInfo WHERE NazevSys=" + sqlText(d_.SystemoveJmeno));
}
