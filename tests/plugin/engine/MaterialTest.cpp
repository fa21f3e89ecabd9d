// Material issue with a finish: the quantity the worker typed, the automatic issue by the wage
// record, and whether the order's job has any material issued.
#include "EngineFixture.h"

namespace {

class Material : public EngineFixture {
  protected:
    void SetUp() override {
        EngineFixture::SetUp();
        if (HasFatalFailure())
            return;
        gd_ = prihlas(101);
        ASSERT_TRUE(gd_);
        spolupracovnici(101, 1, {});
        nastavKonfiguraci("RealizVydMat=1");
    }
    void ukonci(double dobre, double material) {
        gd_->ZahajitOperaci(idPrikaz_, 1, "A");
        gd_->UkoncitOperaci(cislo("SELECT MAX(ID) FROM MTab_LCDTerminal WHERE Akce=10"), dobre, 0, material,
                            0, false);
    }
    std::string radekM1() {
        return radky(
            "SELECT KV.mnoz_zad, ISNULL(E._PuvZadMnoz, -1) FROM TabPrKVazby KV "
            "LEFT JOIN TabPrKVazby_EXT E ON E.ID=KV.ID WHERE KV.nizsi=2");
    }
    std::string doklady() {
        return radky(
            "SELECT DZ.RadaDokladu, DZ.DruhPohybuZbo, DZ.Realizovano, PZ.IDKmenZbozi, PZ.Mnozstvi "
            "FROM TabDokladyZbozi DZ INNER JOIN TabPohybyZbozi PZ ON PZ.IDDoklad=DZ.ID ORDER BY PZ.ID");
    }
    std::string sklad(int idKmen) {
        return value("SELECT Mnozstvi FROM TabStavSkladu WHERE IDKmenZbozi=" + std::to_string(idKmen));
    }

    std::unique_ptr<TGlobalData> gd_;
};

TEST_F(Material, TypedQuantityReplacesThenAddsToThePlannedQuantity) {
    EXPECT_FALSE(gd_->JeVydanNejakyMaterialZak(idPrikaz_));
    ukonci(5, 2.5);
    EXPECT_EQ(radekM1(), "2.5|5");
    EXPECT_EQ(doklady(), "351|4|True|2|2.5");
    EXPECT_EQ(sklad(2), "97.5");
    ukonci(5, 1.5);
    EXPECT_EQ(radekM1(), "4|5");  // the quantity from before the first change stays
    EXPECT_EQ(doklady(), "351|4|True|2|2.5,351|4|True|2|1.5");
    EXPECT_EQ(sklad(2), "96");

    // Only document types checked by the terminal count.
    EXPECT_FALSE(gd_->JeVydanNejakyMaterialZak(idPrikaz_));
    exec("UPDATE TabDruhDokZbo_EXT SET _KontrolaLCD=1");
    EXPECT_TRUE(gd_->JeVydanNejakyMaterialZak(idPrikaz_));
}

TEST_F(Material, PlannedQuantityZeroBeforeIsReplacedEveryTime) {
    exec("UPDATE TabPrKVazby SET mnoz_zad=0 WHERE nizsi=2");
    ukonci(5, 2);
    ukonci(5, 3);
    EXPECT_EQ(radekM1(), "3|0");
}

TEST_F(Material, TwoMatchingLinesIssueNothing) {
    exec(
        "INSERT INTO TabPrKVazby(IDPrikaz, Doklad, vyssi, nizsi, operace, Sklad, mnozstvi, mnoz_zad) "
        "VALUES (1, 3, 1, 2, N'0020', N'100', 1, 7)");
    ukonci(5, 2.5);
    EXPECT_EQ(radky("SELECT mnoz_zad FROM TabPrKVazby WHERE nizsi=2 ORDER BY ID"), "5,7");
    EXPECT_EQ(doklady(), "");
    EXPECT_EQ(value("SELECT COUNT(*) FROM TabPrikazMzdyAZmetky"), "1");
}

TEST_F(Material, FailedRealisationRollsTheWholeFinishBack) {
    exec("UPDATE TabStavSkladu SET Mnozstvi=1 WHERE IDKmenZbozi=2");
    gd_->ZahajitOperaci(idPrikaz_, 1, "A");
    const int start = cislo("SELECT MAX(ID) FROM MTab_LCDTerminal WHERE Akce=10");
    try {
        gd_->UkoncitOperaci(start, 5, 0, 2.5, 0, false);
        ADD_FAILURE() << "the finish should fail";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Nepodařilo se realizovat výdejku!");
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM TabPrikazMzdyAZmetky"), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM MTab_LCDTerminal WHERE Akce=11"), "0");
    EXPECT_EQ(value("SELECT COUNT(*) FROM TabDokladyZbozi"), "0");
    EXPECT_EQ(value("SELECT Kusy_odv FROM TabPrPostup WHERE Doklad=1"), "0");
    EXPECT_EQ(radekM1(), "5|-1");
    EXPECT_EQ(value("SELECT ISNULL(IDKolegy, 0) FROM MTab_LCDTerminal WHERE ID=" + std::to_string(start)),
              "0");

    // With the stock there the worker finishes the same run.
    exec("UPDATE TabStavSkladu SET Mnozstvi=10 WHERE IDKmenZbozi=2");
    gd_->UkoncitOperaci(start, 5, 0, 2.5, 0, false);
    EXPECT_EQ(doklady(), "351|4|True|2|2.5");
    EXPECT_EQ(value("SELECT COUNT(*) FROM MTab_LCDTerminal WHERE Akce=11"), "1");
}

TEST_F(Material, AutomaticIssueRoundsIndivisibleUnitsUp) {
    nastavKonfiguraci("GenerVydMatMzdy=1");
    // Part D1 (pieces, indivisible): 3 for 10 pieces, so 7 pieces need 2.1, issued as 3.
    exec(
        "INSERT INTO TabPrKVazby(IDPrikaz, Doklad, vyssi, nizsi, operace, Sklad, mnozstvi, mnoz_zad) "
        "VALUES (1, 2, 1, 3, N'0010', N'100', 0.3, 3)");
    ukonci(7, 0);
    EXPECT_EQ(doklady(), "351|4|True|2|3.5,351|4|True|3|3");
    EXPECT_EQ(value("SELECT GenerovanaMatVydejka FROM TabPrikazMzdyAZmetky"), "True");
    EXPECT_EQ(sklad(3), "97");
    EXPECT_EQ(value("SELECT CASE WHEN OBJECT_ID('tempdb..#TabPrKVazbyGen') IS NULL "
                    "AND OBJECT_ID('tempdb..#TabGenRezVyd') IS NULL "
                    "AND OBJECT_ID('tempdb..#TabPrKVazbyGen_IDMzdy') IS NULL THEN 1 ELSE 0 END"),
              "1");
}

TEST_F(Material, AutomaticIssueAfterATypedIssueDoesNothingAndDropsTheWorkTables) {
    nastavKonfiguraci("GenerVydMatMzdy=1");
    exec(
        "INSERT INTO TabPrKVazby(IDPrikaz, Doklad, vyssi, nizsi, operace, Sklad, mnozstvi, mnoz_zad) "
        "VALUES (1, 2, 1, 3, N'0010', N'100', 0.3, 3)");
    ukonci(5, 2.5);  // the typed issue leaves its #TabPrKVazbyGen on the connection
    EXPECT_EQ(doklady(), "351|4|True|2|2.5");
    EXPECT_EQ(value("SELECT GenerovanaMatVydejka FROM TabPrikazMzdyAZmetky"), "False");
    EXPECT_EQ(value("SELECT CASE WHEN OBJECT_ID('tempdb..#TabPrKVazbyGen') IS NULL "
                    "AND OBJECT_ID('tempdb..#TabGenRezVyd') IS NULL THEN 1 ELSE 0 END"),
              "1");
    // The next finish issues automatically again (M1 is issued in full by now).
    ukonci(5, 0);
    EXPECT_EQ(doklady(), "351|4|True|2|2.5,351|4|True|3|2");
}

}  // namespace

namespace {

TEST_F(Material, AutomaticIssueOfARecordWithoutPiecesDoesNothing) {
    nastavKonfiguraci("GenerVydMatMzdy=1");
    exec(
        "INSERT INTO TabPrikazMzdyAZmetky(IDPrikaz, DokladPrPostup, AltPrPostup, IDTabKmen, Zamestnanec, "
        "Datum) "
        "VALUES (" +
        std::to_string(idPrikaz_) + ", 1, N'A', 1, 1, GETDATE())");
    gd_->VydejMaterialNaMzdu(cislo("SELECT MAX(ID) FROM TabPrikazMzdyAZmetky"));
    EXPECT_EQ(doklady(), "");
    EXPECT_EQ(value("SELECT GenerovanaMatVydejka FROM TabPrikazMzdyAZmetky"), "False");
}

}  // namespace
