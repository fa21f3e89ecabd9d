// The kit's rules on declarations: each case breaks one rule of a small valid declaration and must
// be rejected with a line that names what broke.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "kit/TplgKontrolaDeklaraci.h"

namespace {

struct Vzor {
    std::vector<TplgAtributTabulky> sloupce{{.UTyp = plg_utaSystemoveCislo},
                                            {.JmenoSys = "Kod", .Typ = taNVarChar, .Delka = 10}};
    std::vector<TplgConstraintTabulky> omezeni{{.Typ = coUnique, .Atributy = "Kod"}};
    std::vector<TplgTabulkaDef> tabulky{{}, {}};
    std::vector<TplgVychoziNastaveniBrowse> browse{
        {},
        {.SelfIdent = TplgBrowse(1),
         .Jmeno = "Kódy",
         .JmenoView = "qvw__Kody",
         .GUID_ActionNew = "{FC891B99-465A-4947-A5EF-65273CBC8435}",
         .GUID_ActionEdit = "{E680E86A-24BF-4ED5-9CB3-B37F4BC71157}"}};
    std::vector<std::string> soudky{"", "Šuplík"};
    std::vector<TplgExtAkceDef> extAkce{{}, {.BrowseID = 86, .DMAkceClass = "TdmZam"}};
    std::vector<TplgVztahDef> vztahy{{},
                                     {.GUIDVazby = "{F9CD66D2-CA77-4133-8EDC-431F3CFAE1AA}",
                                      .TabLStr = "qvw__Kody",
                                      .NazevLP = "Příkaz",
                                      .NazevLPSys = "Prikaz",
                                      .TypLP = tv11,
                                      .TabPStr = "TabPrikaz",
                                      .Join = "(1=1)"}};
    std::vector<TplgExterniAtribut> atributy{{}};
    std::vector<std::string> skripty{""};

    TplgDeklaracePluginu deklarace() {
        tabulky[1] = {.SelfIdent = TplgTabulka(1),
                      .JmenoSys = "XTab_Kody",
                      .PocetAtributu = static_cast<int>(sloupce.size()),
                      .Atributy = sloupce.data(),
                      .PocetConstraints = static_cast<int>(omezeni.size()),
                      .Constraints = omezeni.data()};
        TplgDeklaracePluginu d;
        d.SystemoveJmeno = "PlugZkouska";
        d.Tabulky = tabulky;
        d.Browse = browse;
        d.Soudky = soudky;
        d.ExtAkce = extAkce;
        d.Vztahy = vztahy;
        d.ExterniAtributy = atributy;
        d.ZmenoveSkripty = skripty;
        return d;
    }
};

std::string spoj(const std::vector<std::string>& radky) {
    std::string s;
    for (const auto& r : radky) {
        s += r + "\n";
    }
    return s;
}

}  // namespace

TEST(TplgKontrolaDeklaraci, ValidDeclarationPasses) {
    Vzor v;
    EXPECT_EQ(spoj(TplgKontrolaDeklaraci::chyby(v.deklarace())), "");
    EXPECT_NO_THROW(TplgKontrolaDeklaraci::zkontroluj(v.deklarace()));
}

TEST(TplgKontrolaDeklaraci, EachBrokenRuleIsReported) {
    struct Pripad {
        const char* pravidlo;
        std::function<void(Vzor&)> poruseni;
        const char* vZprave;
    };
    const std::string dlouhe51(51, 'x');
    const std::string dlouhe101(101, 'y');
    const Pripad pripady[] = {
        {"non-empty element 0", [](Vzor& v) { v.browse[0].JmenoView = "qvw__Nic"; }, "indexem 0"},
        {"non-empty change script 0", [](Vzor& v) { v.skripty[0] = "SELECT 1"; }, "Změnové skripty"},
        {"browse name over 50", [&](Vzor& v) { v.browse[1].Jmeno = dlouhe51; }, "50 znaků"},
        {"50 Czech letters are fine, 51 are not",
         [](Vzor& v) {
             v.browse[1].Jmeno.clear();
             for (int i = 0; i < 51; ++i) v.browse[1].Jmeno += "č";
         },
         "50 znaků"},
        {"ext action browse 0", [](Vzor& v) { v.extAkce[1].BrowseID = 0; }, "1 až 99999"},
        {"ext action browse 100000", [](Vzor& v) { v.extAkce[1].BrowseID = 100000; }, "1 až 99999"},
        {"repeated BrowseID",
         [](Vzor& v) { v.extAkce.push_back({.BrowseID = 86, .DMAkceClass = "TdmJiny"}); }, "vícekrát"},
        {"no container class", [](Vzor& v) { v.extAkce[1].DMAkceClass.clear(); }, "chybí třída"},
        {"class used twice", [](Vzor& v) { v.extAkce.push_back({.BrowseID = 5, .DMAkceClass = "TdmZam"}); },
         "už slouží"},
        {"malformed action GUID", [](Vzor& v) { v.browse[1].GUID_ActionEdit = "{E680E86A-24BF}"; },
         "chybný tvar"},
        {"duplicate action GUID",
         [](Vzor& v) { v.extAkce[1].GUID_ActionNew = "{fc891b99-465a-4947-a5ef-65273cbc8435}"; }, "vícekrát"},
        {"link direction without name", [](Vzor& v) { v.vztahy[1].TypPL = tv1N; }, "nemá jméno"},
        {"link name over 100", [&](Vzor& v) { v.vztahy[1].NazevLP = dlouhe101; }, "100 znaků"},
        {"default as a constraint",
         [](Vzor& v) { v.omezeni.push_back({.Typ = coDefault, .Atributy = "Kod", .Vyraz = "''"}); },
         "výchozí hodnota"},
        {"named unique constraint", [](Vzor& v) { v.omezeni[0].JmenoSys = "UQ_Kod"; }, "vlastní jméno"},
        {"named foreign key",
         [](Vzor& v) {
             v.omezeni.push_back({.JmenoSys = "FK_x",
                                  .Typ = coForeignKey,
                                  .Atributy = "Kod",
                                  .CiziTabulka = "TabX",
                                  .CiziAtributy = "Kod"});
         },
         "vlastní jméno"},
        {"CHECK without name", [](Vzor& v) { v.omezeni.push_back({.Typ = coCheck, .Vyraz = "ID>0"}); },
         "musí mít jméno"},
        {"CHECK without expression",
         [](Vzor& v) { v.omezeni.push_back({.JmenoSys = "Kladne", .Typ = coCheck}); }, "nemá výraz"},
        {"primary key and clustered index",
         [](Vzor& v) { v.omezeni.push_back({.Typ = coIndexClustered, .Atributy = "Kod"}); }, "clusterovaný"},
        {"unique without columns", [](Vzor& v) { v.omezeni[0].Atributy = " , "; }, "nemá žádný atribut"},
        {"index without columns", [](Vzor& v) { v.omezeni.push_back({.Typ = coIndex}); },
         "nemá žádný atribut"},
        {"foreign key without other table",
         [](Vzor& v) {
             v.omezeni.push_back({.Typ = coForeignKey, .Atributy = "Kod", .CiziAtributy = "Kod"});
         },
         "cizí tabulku"},
        {"column without type", [](Vzor& v) { v.sloupce[1].Typ = taBlbe; }, "nemá jméno nebo typ"},
        {"unknown user type", [](Vzor& v) { v.sloupce.push_back({.UTyp = plg_utaMena}); },
         "není v této verzi"},
    };
    for (const auto& p : pripady) {
        Vzor v;
        p.poruseni(v);
        const std::string zprava = spoj(TplgKontrolaDeklaraci::chyby(v.deklarace()));
        EXPECT_NE(zprava.find(p.vZprave), std::string::npos) << p.pravidlo << ":\n" << zprava;
        EXPECT_THROW(TplgKontrolaDeklaraci::zkontroluj(v.deklarace()), TplgChybaDeklarace) << p.pravidlo;
    }
}

TEST(TplgKontrolaDeklaraci, MessageNamesTheTable) {
    Vzor v;
    v.omezeni[0].JmenoSys = "UQ_Kod";
    try {
        TplgKontrolaDeklaraci::zkontroluj(v.deklarace());
        FAIL() << "no rejection";
    } catch (const TplgChybaDeklarace& e) {
        EXPECT_NE(std::string(e.what()).find("Tabulka XTab_Kody"), std::string::npos) << e.what();
    }
}
