// Start, interrupt, resume and take back; the counters, the net working time, the next operation,
// the one-operation rule and the remaining standard time.
#include "EngineFixture.h"

namespace {

using namespace std::chrono_literals;

class Operace : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        if (HasFatalFailure())
            return;
        gd_ = prihlas(101);
        ASSERT_TRUE(gd_);
        duvod_ = id("MTab_CisPreruseni", "1=1 ORDER BY ID");
        if (duvod_ == 0) {
            exec("INSERT INTO MTab_CisPreruseni(Kod, Nazev) VALUES (N'MAT', N'Chybí materiál')");
            duvod_ = id("MTab_CisPreruseni", "Kod=N'MAT'");
        }
    }
    int zahaj(int doklad = 1) {
        gd_->ZahajitOperaci(idPrikaz_, doklad, "A");
        return cislo("SELECT MAX(ID) FROM MTab_LCDTerminal WHERE Akce=10");
    }
    int posledni(int akce) {
        return cislo("SELECT MAX(ID) FROM MTab_LCDTerminal WHERE Akce=" + std::to_string(akce));
    }
    std::string radek(int idTerm) {
        return radky(
            "SELECT Akce, ISNULL(IDKolegy, 0), ISNULL(CelkCasS, -1), IDDuvodPreruseni FROM MTab_LCDTerminal "
            "WHERE ID=" +
            std::to_string(idTerm));
    }
    std::string selze(const std::function<void()>& akce) {
        try {
            akce();
        } catch (const std::exception& e) {
            return e.what();
        }
        return "";
    }

    std::unique_ptr<TGlobalData> gd_;
    int duvod_ = 0;
};

TEST_F(Operace, StartInterruptTwiceAndResumeWithTheClockMovedBack) {
    const int start = zahaj();
    EXPECT_EQ(radky("SELECT Akce, IDZam, IDPracoviste, IDStroje, IDPrikaz, Doklad, Alt, ISNULL(IDKolegy, 0) "
                    "FROM MTab_LCDTerminal WHERE ID=" +
                    std::to_string(start)),
              "10|1|" + std::to_string(idP01_) + "|" + std::to_string(idS1_) + "|" +
                  std::to_string(idPrikaz_) + "|1|A|0");
    EXPECT_EQ(gd_->GetPocetZahOper(), 1);

    posun(100s);
    gd_->PrerusitOperaci(start, duvod_);
    const int prvni = posledni(20);
    EXPECT_EQ(radek(prvni), "20|0|-1|" + std::to_string(duvod_));
    EXPECT_EQ(cislo("SELECT IDKolegy FROM MTab_LCDTerminal WHERE ID=" + std::to_string(start)), -prvni);

    posun(50s);
    gd_->PrerusitOperaci(start, duvod_);
    const int druhe = posledni(20);
    EXPECT_EQ(cislo("SELECT IDKolegy FROM MTab_LCDTerminal WHERE ID=" + std::to_string(start)), -druhe);
    EXPECT_EQ(radek(prvni), "20|0|-1|" + std::to_string(duvod_));  // the older one stays open
    EXPECT_EQ(gd_->GetPocetPrerOper(), 2);
    EXPECT_EQ(gd_->GetPocetZahOper(), 1);  // interrupted is still begun and not finished

    posun(-300s);
    gd_->UkoncitPreruseniOperace(druhe);
    const int konec = posledni(21);
    EXPECT_EQ(radek(konec), "21|" + std::to_string(druhe) + "|0|NULL");
    EXPECT_EQ(cislo("SELECT IDKolegy FROM MTab_LCDTerminal WHERE ID=" + std::to_string(druhe)), konec);
    EXPECT_EQ(value("SELECT ISNULL(IDKolegy, 0) FROM MTab_LCDTerminal WHERE ID=" + std::to_string(start)),
              "0");
    EXPECT_EQ(gd_->GetPocetPrerOper(), 1);
}

TEST_F(Operace, NetWorkingTimeLeavesOutTheInterruptions) {
    const int start = zahaj();
    posun(600s);
    gd_->PrerusitOperaci(start, duvod_);
    posun(300s);
    gd_->UkoncitPreruseniOperace(posledni(20));
    posun(900s);
    EXPECT_EQ(gd_->GetSkutCasS(start), 1500);
    // Another employee's interruption of the same operation is his own affair.
    auto kolega = prihlas(102);
    kolega->ZahajitOperaci(idPrikaz_, 1, "A");
    kolega->PrerusitOperaci(posledni(10), duvod_);
    posun(100s);
    kolega->UkoncitPreruseniOperace(posledni(20));
    EXPECT_EQ(gd_->GetSkutCasS(start), 1600);
    EXPECT_EQ(gd_->GetSkutCasS(999999), 0);
}

TEST_F(Operace, ActionsCheckTheStateOfTheirRow) {
    const char* const neniZahajena =
        "Operace už není zahájená: mezitím byla ukončena nebo zahájení někdo zrušil.";
    const char* const preruseniNeplati = "Přerušení operace už neplatí: mezitím bylo ukončeno.";
    const int start = zahaj();
    gd_->PrerusitOperaci(start, duvod_);
    const int preruseni = posledni(20);
    gd_->UkoncitPreruseniOperace(preruseni);
    const std::string stav = radky("SELECT * FROM MTab_LCDTerminal ORDER BY ID");
    EXPECT_EQ(selze([&] { gd_->UkoncitPreruseniOperace(preruseni); }), preruseniNeplati);
    EXPECT_EQ(selze([&] { gd_->UkoncitPreruseniOperace(start); }), preruseniNeplati);  // not an interruption
    EXPECT_EQ(radky("SELECT * FROM MTab_LCDTerminal ORDER BY ID"), stav);

    gd_->UkoncitOperaci(start, 1, 0, 0, 0, false);
    const std::string ukonceno = radky("SELECT * FROM MTab_LCDTerminal ORDER BY ID");
    const std::string mzdy = value("SELECT COUNT(*) FROM TabPrikazMzdyAZmetky");
    EXPECT_EQ(selze([&] { gd_->UkoncitOperaci(start, 1, 0, 0, 0, false); }), neniZahajena);
    EXPECT_EQ(selze([&] { gd_->PrerusitOperaci(start, duvod_); }), neniZahajena);
    EXPECT_EQ(selze([&] { gd_->ZrusitZahajeni(start); }), neniZahajena);
    EXPECT_EQ(selze([&] { gd_->ZrusitZahajeni(preruseni); }), neniZahajena);  // not a start row
    EXPECT_EQ(radky("SELECT * FROM MTab_LCDTerminal ORDER BY ID"), ukonceno);
    EXPECT_EQ(value("SELECT COUNT(*) FROM TabPrikazMzdyAZmetky"), mzdy);
}

TEST_F(Operace, TakingBackAStartLeavesItsInterruptionsUnlinked) {
    const int start = zahaj();
    gd_->PrerusitOperaci(start, duvod_);
    const int preruseni = posledni(20);
    gd_->ZrusitZahajeni(start);
    EXPECT_EQ(radky("SELECT Akce, ISNULL(IDKolegy, 0) FROM MTab_LCDTerminal ORDER BY ID"), "20|0");
    EXPECT_EQ(preruseni, posledni(20));
    EXPECT_EQ(gd_->GetPocetZahOper(), 0);
}

TEST_F(Operace, OneOperationRule) {
    EXPECT_FALSE(gd_->JeZahajenaOperace());
    const int start = zahaj();
    bool zahajena = false;
    EXPECT_EQ(zprava([&] { zahajena = gd_->JeZahajenaOperace(); }),
              "Na pracovišti \"Soustruhy\" je již zahájená operace.");
    EXPECT_TRUE(zahajena);
    gd_->PrerusitOperaci(start, duvod_);
    EXPECT_EQ(zprava([&] { zahajena = gd_->JeZahajenaOperace(); }),
              "Na pracovišti \"Soustruhy\" je již zahájená operace.");
    nastavKonfiguraci("JenJednaOperaceZahajena=0");
    EXPECT_EQ(zprava([&] { zahajena = gd_->JeZahajenaOperace(); }), "");
    EXPECT_FALSE(zahajena);
    nastavKonfiguraci("JenJednaOperaceZahajena=1");
    gd_->UkoncitPreruseniOperace(posledni(20));
    gd_->UkoncitOperaci(start, 1, 0, 0, 0, false);
    EXPECT_FALSE(gd_->JeZahajenaOperace());
}

TEST_F(Operace, NextOperationOfThePart) {
    EXPECT_EQ(gd_->GetNextOperaci(zahaj(1)), "0020  Montáž pera");
    EXPECT_EQ(gd_->GetNextOperaci(zahaj(2)), "");
    exec("UPDATE TabPrPostup SET uzavreno=1 WHERE Doklad=2");
    EXPECT_EQ(gd_->GetNextOperaci(posledni(10) - 1), "");
}

TEST_F(Operace, RemainingStandardTime) {
    EXPECT_EQ(gd_->GetZbyvajiciNormovanyCas(), 0);
    const int start = zahaj();  // 10 pieces x 60 s + 600 s set-up = 1200 s
    posun(200s);
    EXPECT_EQ(gd_->GetZbyvajiciNormovanyCas(), 1000);
    gd_->PrerusitOperaci(start, duvod_);
    EXPECT_EQ(gd_->GetZbyvajiciNormovanyCas(), 0);  // interrupted: the stopwatch stands
    posun(500s);
    gd_->UkoncitPreruseniOperace(posledni(20));
    posun(100s);
    EXPECT_EQ(gd_->GetZbyvajiciNormovanyCas(), 900);
    // Time already reported on the line counts as spent.
    exec(
        "INSERT INTO TabPrikazMzdyAZmetky(IDPrikaz, DokladPrPostup, AltPrPostup, Zamestnanec, Datum, "
        "Sk_Cas_S) "
        "VALUES (" +
        std::to_string(idPrikaz_) + ", 1, N'A', 2, GETDATE(), 850)");
    EXPECT_EQ(gd_->GetZbyvajiciNormovanyCas(), 50);
    posun(100s);
    EXPECT_EQ(gd_->GetZbyvajiciNormovanyCas(), 0);
    nastavKonfiguraci("JenJednaOperaceZahajena=0");
    posun(-100s);
    EXPECT_EQ(gd_->GetZbyvajiciNormovanyCas(), 0);
}

}  // namespace
