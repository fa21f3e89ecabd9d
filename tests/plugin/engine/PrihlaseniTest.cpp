// Login by number, by number and code, by badge; workplace grouping; co-worker logout.
#include "EngineFixture.h"

#include "com/OleDate.h"

namespace {

using Prihlaseni = EngineFixture;

const char* const kNenalezen = "Zaměstnanec nebyl nalezen.";

TEST_F(Prihlaseni, NumberAndCodeFindsOnlyTheEmployeeWithThatCode) {
    struct Pripad {
        int cislo;
        std::string kod;
        bool prihlasen;
    };
    const std::string hash101 = value("SELECT _VstupniKodLCD FROM TabCisZam_EXT WHERE ID=1");
    ASSERT_EQ(hash101.size(), 20u);
    const Pripad pripady[] = {
        {101, "12'34", true},                     // stored hashed, the apostrophe is part of the code
        {101, "1234", false},                     // wrong code
        {101, hash101, false},                    // the stored hash itself is no code
        {102, "2580", true},                      // stored in the clear by an older installation
        {102, "2581", false},  {104, "", false},  // no code at all: never by code, not even an empty one
        {999, "12'34", false},                    // no such employee
    };
    for (const Pripad& p : pripady) {
        std::unique_ptr<TGlobalData> gd;
        const std::string text =
            zprava([&] { gd = TGlobalData::Prihlaseni(quintor(), p.cislo, p.kod, 0, 0, 0); });
        EXPECT_EQ(gd != nullptr, p.prihlasen) << p.cislo << " " << p.kod;
        EXPECT_EQ(text, p.prihlasen ? "" : kNenalezen) << p.cislo << " " << p.kod;
        if (gd) {
            EXPECT_EQ(gd->GCisZam, p.cislo);
        }
    }
}

TEST_F(Prihlaseni, SessionCarriesTheEmployeeAndTheServerTime) {
    FiltrZakazka = "Z1";
    FiltrPrikaz = "VP";
    FiltrRegCis = "V1";
    FiltrDatumUkonceni = "1.1.2026";
    auto gd = TGlobalData::Prihlaseni(quintor(), 101, "12'34", 77, 0, 0);
    ASSERT_TRUE(gd);
    EXPECT_EQ(gd->GIDZam, 1);
    EXPECT_EQ(gd->GJmenoZam, "Novák Jan");
    EXPECT_EQ(gd->GetJmenoZam(), "101 - Novák Jan");
    EXPECT_EQ(gd->IDPracoviste, 0);
    EXPECT_EQ(gd->IDStroje, 0);
    EXPECT_EQ(IDTiskuPostupu, 77);
    EXPECT_EQ(FiltrZakazka + FiltrPrikaz + FiltrRegCis, "");
    EXPECT_EQ(FiltrDatumUkonceni, "1.1.2026");
    const com::CivilTime cas = com::fromOleDate(gd->GCasPrihlaseni);
    EXPECT_EQ(cas, (com::CivilTime{2026, 3, 2, 8, 0, 0, 0}));
    gd->IDPracoviste = idP01_;
    gd->IDStroje = idS1_;
    EXPECT_EQ(gd->GetJmenoPrac(), "P01 Soustruhy");
    EXPECT_EQ(gd->GetJmenoStroje(), "S1 SV 18");
}

TEST_F(Prihlaseni, NumberOnly) {
    EXPECT_TRUE(prihlas(104));
    std::unique_ptr<TGlobalData> gd;
    EXPECT_EQ(zprava([&] { gd = prihlas(999); }), kNenalezen);
    EXPECT_FALSE(gd);
}

TEST_F(Prihlaseni, BadgeByTheConfiguredColumn) {
    nastavKonfiguraci("SysNazevSlSKodemCipu=N'_DallasChipCode'");
    auto gd = TGlobalData::PrihlaseniKodemZamestnance(quintor(), "0001ABC", 0);
    ASSERT_TRUE(gd);
    EXPECT_EQ(gd->GCisZam, 101);
    EXPECT_EQ(gd->IDPracoviste, -1);
    EXPECT_EQ(gd->IDStroje, -1);
    EXPECT_EQ(gd->GetJmenoPrac(), "");
    EXPECT_EQ(gd->GetJmenoStroje(), "");
    for (const char* kod : {"0001AB'", ""}) {
        EXPECT_EQ(zprava([&] { gd = TGlobalData::PrihlaseniKodemZamestnance(quintor(), kod, 0); }),
                  kNenalezen);
        EXPECT_FALSE(gd) << kod;
    }
}

TEST_F(Prihlaseni, BadgeInThePasswordColumnComparesTheStoredForm) {
    // A fresh configuration names _VstupniKodLCD for both the chip code and the password.
    auto gd = TGlobalData::PrihlaseniKodemZamestnance(quintor(), "12'34", 0);
    ASSERT_TRUE(gd);
    EXPECT_EQ(gd->GCisZam, 101);
    gd = TGlobalData::PrihlaseniKodemZamestnance(quintor(), "2580", 0);
    ASSERT_TRUE(gd);
    EXPECT_EQ(gd->GCisZam, 102);
    EXPECT_EQ(zprava([&] { gd = TGlobalData::PrihlaseniKodemZamestnance(quintor(), "", 0); }), kNenalezen);
}

TEST_F(Prihlaseni, BadgeWithoutOrWithAStrangeColumn) {
    nastavKonfiguraci("SysNazevSlSKodemCipu=NULL");
    std::unique_ptr<TGlobalData> gd;
    EXPECT_EQ(zprava([&] { gd = TGlobalData::PrihlaseniKodemZamestnance(quintor(), "0001ABC", 0); }),
              "V konfiguraci není vyplněn sloupec, který obsahuje kód čipu zaměstnance.");
    EXPECT_FALSE(gd);
    // The configured name stays one identifier: no statement can be smuggled in through it.
    nastavKonfiguraci("SysNazevSlSKodemCipu=N'ID]=0 OR 1=1 --'");
    EXPECT_THROW(TGlobalData::PrihlaseniKodemZamestnance(quintor(), "x", 0), std::exception);
}

TEST_F(Prihlaseni, WorkplaceGrouping) {
    EXPECT_FALSE(TGlobalData::JePovolenoGrupovaniPracovist(quintor()));
    nastavKonfiguraci("SjednPracDleSloupce=1, SysNazSlSjedPracov=N'_SkupinaPracovist'");
    EXPECT_TRUE(TGlobalData::JePovolenoGrupovaniPracovist(quintor()));
    EXPECT_EQ(TGlobalData::GetJmenoSloupceProGrupovaniPracovist(quintor()), "_SkupinaPracovist");

    GrupovaniPracovist = true;
    SloupecGrupovaniPracovist = "_SkupinaPracovist";
    EXPECT_EQ(prihlas(101)->GetJmenoPrac(), "Obrobna");
    GrupovaniPracovist = false;

    const char* const chybi =
        "Sloupec pro sjednocení pracovišť, který uveden v konfiguraci LCD, nad číselníkem pracovišť "
        "neexistuje";
    for (const char* sloupec : {"_Neni", "a''b"}) {
        nastavKonfiguraci(std::string("SysNazSlSjedPracov=N'") + sloupec + "'");
        bool povoleno = true;
        EXPECT_EQ(zprava([&] { povoleno = TGlobalData::JePovolenoGrupovaniPracovist(quintor()); }), chybi)
            << sloupec;
        EXPECT_FALSE(povoleno);
    }
}

TEST_F(Prihlaseni, CoWorkerLogoutKeepsTheOwnRow) {
    spolupracovnici(101, 1, {{102, 1}, {103, 2}});
    spolupracovnici(102, 1, {{103, 1}});
    prihlas(101)->OdhlasitSpolupracovniky();
    EXPECT_EQ(radky("SELECT CisloZam, CisloSP FROM MTab_Spolupracovnici ORDER BY ID"),
              "101|101,102|102,102|103");
}

}  // namespace
