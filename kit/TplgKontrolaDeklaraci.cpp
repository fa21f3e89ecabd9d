#include "kit/TplgKontrolaDeklaraci.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <set>

#include "kit/TplgDDL.h"
#include "kit/TplgNormalizace.h"

namespace {

using Chyby = std::vector<std::string>;

std::size_t pocetZnaku(const std::string& utf8) {
    return static_cast<std::size_t>(std::count_if(
        utf8.begin(), utf8.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

std::string velkymi(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

void kontrolujOmezeni(const TplgTabulkaDef& t, const TplgConstraintTabulky& c, int& clusterovanych,
                      Chyby& out) {
    const std::string kde = "Tabulka " + t.JmenoSys + ": ";
    const bool maAtributy = !TplgDDL::seznamAtributu(c.Atributy).empty();
    switch (c.Typ) {
        case coDefault:
            out.push_back(kde + "výchozí hodnota se deklaruje u atributu, ne jako omezení.");
            break;
        case coPrimaryKey:
        case coUnique:
            if (!c.JmenoSys.empty()) {
                out.push_back(kde + "omezení PRIMARY KEY a UNIQUE nesmí mít vlastní jméno (" + c.JmenoSys +
                              ").");
            }
            if (!maAtributy) {
                out.push_back(kde + "omezení PRIMARY KEY nebo UNIQUE nemá žádný atribut.");
            }
            if (c.Typ == coPrimaryKey) {
                ++clusterovanych;
            }
            break;
        case coCheck:
            if (c.JmenoSys.empty()) {
                out.push_back(kde + "omezení CHECK musí mít jméno.");
            }
            if (c.Vyraz.empty()) {
                out.push_back(kde + "omezení CHECK nemá výraz.");
            }
            break;
        case coForeignKey:
            if (!c.JmenoSys.empty()) {
                out.push_back(kde + "cizí klíč nesmí mít vlastní jméno (" + c.JmenoSys + ").");
            }
            if ((c.VlastniAtributy.empty() && !maAtributy) || c.CiziTabulka.empty() ||
                c.CiziAtributy.empty()) {
                out.push_back(kde + "cizí klíč musí uvést své atributy, cizí tabulku a její atributy.");
            }
            break;
        case coIndex:
        case coIndexClustered:
            if (!maAtributy) {
                out.push_back(kde + "index nemá žádný atribut.");
            }
            if (c.Typ == coIndexClustered) {
                ++clusterovanych;
            }
            break;
        default:
            out.push_back(kde + "omezení neplatného druhu.");
    }
}

bool jePrazdna(const TplgTabulkaDef& t) {
    return t.SelfIdent == tZadna && t.JmenoSys.empty() && t.PocetAtributu == 0 && t.PocetConstraints == 0;
}

bool jePrazdny(const TplgVychoziNastaveniBrowse& b) {
    return b.SelfIdent == bZadny && b.JmenoView.empty();
}
bool jePrazdna(const TplgExtAkceDef& e) {
    return e.BrowseID == 0 && e.DMAkceClass.empty();
}
bool jePrazdny(const TplgVztahDef& v) {
    return v.GUIDVazby.empty() && v.TabLStr.empty() && v.TabPStr.empty();
}
bool jePrazdny(const TplgExterniAtribut& a) {
    return a.NazevTabulky.empty() && a.JmenoSys.empty();
}

class GUIDyAkci {
  public:
    void pridej(const std::string& guid, const std::string& kde, Chyby& out) {
        if (guid.empty()) {
            return;
        }
        if (!TplgKontrolaDeklaraci::jePlatnyGUID(guid)) {
            out.push_back(kde + ": chybný tvar GUID akce " + guid + ".");
            return;
        }
        if (!videne_.insert(velkymi(guid)).second) {
            out.push_back(kde + ": GUID akce " + guid + " je použit vícekrát.");
        }
    }

  private:
    std::set<std::string> videne_;
};

void kontrolujBrowse(const TplgDeklaracePluginu& d, GUIDyAkci& guidy, Chyby& out) {
    for (std::size_t i = 1; i < d.Browse.size(); ++i) {
        const auto& b = d.Browse[i];
        const std::string kde = "Přehled " + b.JmenoView;
        if (pocetZnaku(b.Jmeno) > 50) {
            out.push_back(kde + ": veřejné jméno je delší než 50 znaků.");
        }
        guidy.pridej(b.GUID_ActionNew, kde, out);
        guidy.pridej(b.GUID_ActionEdit, kde, out);
        guidy.pridej(b.GUID_ActionDelete, kde, out);
    }
}

void kontrolujExtAkce(const TplgDeklaracePluginu& d, GUIDyAkci& guidy, Chyby& out) {
    std::set<int> browse;
    std::set<std::string> tridy;
    for (std::size_t i = 1; i < d.ExtAkce.size(); ++i) {
        const auto& e = d.ExtAkce[i];
        const std::string kde = "Externí akce pro přehled " + std::to_string(e.BrowseID);
        if (e.BrowseID < 1 || e.BrowseID > 99999) {
            out.push_back(kde + ": číslo přehledu musí být v rozsahu 1 až 99999.");
        } else if (!browse.insert(e.BrowseID).second) {
            out.push_back(kde + ": přehled je uveden vícekrát.");
        }
        if (e.DMAkceClass.empty()) {
            out.push_back(kde + ": chybí třída kontejneru akcí.");
        } else if (!tridy.insert(e.DMAkceClass).second) {
            out.push_back(kde + ": třída " + e.DMAkceClass + " už slouží jinému přehledu.");
        }
        guidy.pridej(e.GUID_ActionNew, kde, out);
        guidy.pridej(e.GUID_ActionEdit, kde, out);
        guidy.pridej(e.GUID_ActionDelete, kde, out);
    }
}

void kontrolujSmer(const std::string& kde, TplgTypVztahu typ, const std::string& nazev,
                   const std::string& nazevSys, Chyby& out) {
    if (typ != tvZadny && (nazev.empty() || nazevSys.empty())) {
        out.push_back(kde + ": směr vazby nemá jméno.");
    }
    if (pocetZnaku(nazev) > 100 || pocetZnaku(nazevSys) > 100) {
        out.push_back(kde + ": jméno vazby je delší než 100 znaků.");
    }
}

void kontrolujVztahy(const TplgDeklaracePluginu& d, Chyby& out) {
    for (std::size_t i = 1; i < d.Vztahy.size(); ++i) {
        const auto& v = d.Vztahy[i];
        const std::string kde = "Vazba " + v.GUIDVazby;
        kontrolujSmer(kde, v.TypLP, v.NazevLP, v.NazevLPSys, out);
        kontrolujSmer(kde, v.TypPL, v.NazevPL, v.NazevPLSys, out);
    }
}

template <typename Pole, typename Test>
void kontrolujNulty(const Pole& pole, Test jePrazdnyPrvek, const std::string& druh, Chyby& out) {
    if (!pole.empty() && !jePrazdnyPrvek(pole[0])) {
        out.push_back(druh + ": prvek s indexem 0 musí zůstat prázdný.");
    }
}

}  // namespace

bool TplgKontrolaDeklaraci::jePlatnyGUID(const std::string& g) {
    if (g.size() != 38 || g.front() != '{' || g.back() != '}') {
        return false;
    }
    for (std::size_t i = 1; i < 37; ++i) {
        const bool pomlcka = i == 9 || i == 14 || i == 19 || i == 24;
        if (pomlcka ? g[i] != '-' : !std::isxdigit(static_cast<unsigned char>(g[i]))) {
            return false;
        }
    }
    return true;
}

std::vector<std::string> TplgKontrolaDeklaraci::chybyTabulky(const TplgTabulkaDef& t) {
    Chyby out;
    int clusterovanych = 0;
    for (int i = 0; i < t.PocetAtributu; ++i) {
        // The rules apply to the column as it will be, with its user type filled in.
        TplgAtributTabulky a = t.Atributy[i];
        try {
            TplgNormalizace::normalizujAtribut(a);
        } catch (const std::invalid_argument& e) {
            out.push_back("Tabulka " + t.JmenoSys + ": " + e.what());
            continue;
        }
        if (a.PK_UQ == puPrimaryKey) {
            ++clusterovanych;
        }
        if (a.JmenoSys.empty() || (a.Typ == taBlbe && a.Pocitany.empty())) {
            out.push_back("Tabulka " + t.JmenoSys + ": atribut " + std::to_string(i + 1) +
                          " nemá jméno nebo typ.");
        }
    }
    for (int i = 0; i < t.PocetConstraints; ++i) {
        kontrolujOmezeni(t, t.Constraints[i], clusterovanych, out);
    }
    if (clusterovanych > 1) {
        out.push_back("Tabulka " + t.JmenoSys +
                      ": smí mít nejvýše jeden clusterovaný index (i primární klíč).");
    }
    return out;
}

std::vector<std::string> TplgKontrolaDeklaraci::chyby(const TplgDeklaracePluginu& d) {
    Chyby out;
    kontrolujNulty(
        d.Tabulky, [](const TplgTabulkaDef& t) { return jePrazdna(t); }, "Tabulky", out);
    kontrolujNulty(
        d.Browse, [](const auto& b) { return jePrazdny(b); }, "Přehledy", out);
    kontrolujNulty(
        d.Soudky, [](const std::string& s) { return s.empty(); }, "Šuplíky", out);
    kontrolujNulty(
        d.ExtAkce, [](const auto& e) { return jePrazdna(e); }, "Externí akce", out);
    kontrolujNulty(
        d.Vztahy, [](const auto& v) { return jePrazdny(v); }, "Vazby", out);
    kontrolujNulty(
        d.ExterniAtributy, [](const auto& a) { return jePrazdny(a); }, "Externí atributy", out);
    kontrolujNulty(
        d.ZmenoveSkripty, [](const std::string& s) { return s.empty(); }, "Změnové skripty", out);
    for (std::size_t i = 1; i < d.Tabulky.size(); ++i) {
        for (auto& c : chybyTabulky(d.Tabulky[i])) {
            out.push_back(std::move(c));
        }
    }
    GUIDyAkci guidy;
    kontrolujBrowse(d, guidy, out);
    kontrolujExtAkce(d, guidy, out);
    kontrolujVztahy(d, out);
    return out;
}

void TplgKontrolaDeklaraci::zkontroluj(const TplgDeklaracePluginu& d) {
    const Chyby seznam = chyby(d);
    if (seznam.empty()) {
        return;
    }
    std::string text = "Deklarace pluginu " + d.SystemoveJmeno + " porušují pravidla:";
    for (const auto& c : seznam) {
        text += "\r- " + c;
    }
    throw TplgChybaDeklarace(text);
}
