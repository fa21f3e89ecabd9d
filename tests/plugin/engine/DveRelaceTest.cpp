// Two terminals on one database file at once: every row arrives and every link by
// SCOPE_IDENTITY() joins the rows of the same run.
#include <thread>

#include "EngineFixture.h"
#include "core/HostServices.h"

namespace {

using DveRelace = EngineFixture;

void pracuj(IQuintor* quintor, int cisloZam, int idPrikaz, int behu, std::string& chyba) {
    try {
        auto gd = TGlobalData::PrihlaseniBezHesla(quintor, cisloZam, 0, 1, 1);
        for (int i = 0; i < behu; ++i) {
            gd->ZahajitOperaci(idPrikaz, 1 + i % 2, "A");
            const int start =
                TQuintor(quintor)
                    .OpenSqlQuery("SELECT MAX(ID) FROM MTab_LCDTerminal WHERE Akce=10 AND IDZam=" +
                                  std::to_string(gd->GIDZam))
                    .FieldValue(0)
                    .toInt();
            gd->PrerusitOperaci(start, 1);
            const int preruseni =
                -TQuintor(quintor)
                     .OpenSqlQuery("SELECT IDKolegy FROM MTab_LCDTerminal WHERE ID=" + std::to_string(start))
                     .FieldValue(0)
                     .toInt();
            gd->UkoncitPreruseniOperace(preruseni);
            gd->UkoncitOperaci(start, 1, 0, 0, 0, false);
        }
    } catch (const std::exception& e) {
        chyba = e.what();
    }
}

TEST_F(DveRelace, NoRowIsLostAndEveryLinkStaysWithinItsRun) {
    constexpr int behu = 15;
    exec("INSERT INTO MTab_CisPreruseni(Kod, Nazev) VALUES (N'X', N'Zkouška')");
    spolupracovnici(101, 1, {});
    spolupracovnici(102, 1, {});
    tsql::Session druhaRelace(dir_.filePath(QStringLiteral("host.db")).toStdString());
    host::Host druhyHost(druhaRelace);
    auto druheSluzby = com::ComPtr<IQuintor>::attach(new host::HostServices(druhyHost, host::CallContext{}));

    std::string chyba1, chyba2;
    std::thread prvni(pracuj, quintor(), 101, idPrikaz_, behu, std::ref(chyba1));
    std::thread druhy(pracuj, druheSluzby.get(), 102, idPrikaz_, behu, std::ref(chyba2));
    prvni.join();
    druhy.join();
    EXPECT_EQ(chyba1, "");
    EXPECT_EQ(chyba2, "");

    EXPECT_EQ(
        radky("SELECT IDZam, Akce, COUNT(*) FROM MTab_LCDTerminal GROUP BY IDZam, Akce ORDER BY IDZam, Akce"),
        "1|10|15,1|11|15,1|20|15,1|21|15,2|10|15,2|11|15,2|20|15,2|21|15");
    // Each pair points at each other, within one employee and one operation.
    const std::string paru =
        "SELECT COUNT(*) FROM MTab_LCDTerminal A INNER JOIN MTab_LCDTerminal B ON B.ID=A.IDKolegy AND "
        "B.IDKolegy=A.ID "
        "AND B.IDZam=A.IDZam AND B.Doklad=A.Doklad AND B.Akce=A.Akce+1 WHERE A.Akce IN (10, 20)";
    EXPECT_EQ(value(paru), std::to_string(4 * behu));
    EXPECT_EQ(
        value("SELECT COUNT(*) FROM MTab_LCDTerminal T INNER JOIN TabPrikazMzdyAZmetky MZ ON MZ.ID=T.IDMzdy "
              "AND MZ.Zamestnanec=T.IDZam AND MZ.DokladPrPostup=T.Doklad WHERE T.Akce=11"),
        std::to_string(2 * behu));
}

}  // namespace

namespace {

TEST_F(DveRelace, TwoTerminalsFinishingOneRunWriteItOnce) {
    spolupracovnici(101, 1, {});
    tsql::Session druhaRelace(dir_.filePath(QStringLiteral("host.db")).toStdString());
    host::Host druhyHost(druhaRelace);
    auto druheSluzby = com::ComPtr<IQuintor>::attach(new host::HostServices(druhyHost, host::CallContext{}));
    auto prvniTerminal = prihlas(101);
    auto druhyTerminal = TGlobalData::PrihlaseniBezHesla(druheSluzby.get(), 101, 0, idP01_, idS1_);
    for (int beh = 0; beh < 5; ++beh) {
        prvniTerminal->ZahajitOperaci(idPrikaz_, 1, "A");
        const int start = cislo("SELECT MAX(ID) FROM MTab_LCDTerminal WHERE Akce=10");
        std::string chyby[2];
        auto ukonci = [start](TGlobalData* gd, std::string* chyba) {
            try {
                gd->UkoncitOperaci(start, 1, 0, 0, 0, false);
            } catch (const std::exception& e) {
                *chyba = e.what();
            }
        };
        std::thread prvni(ukonci, prvniTerminal.get(), &chyby[0]);
        std::thread druhy(ukonci, druhyTerminal.get(), &chyby[1]);
        prvni.join();
        druhy.join();
        EXPECT_EQ(chyby[0].empty() + chyby[1].empty(), 1) << chyby[0] << " / " << chyby[1];
        EXPECT_EQ(chyby[0] + chyby[1],
                  "Operace už není zahájená: mezitím byla ukončena nebo zahájení někdo zrušil.");
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM MTab_LCDTerminal WHERE Akce=11"), "5");
    EXPECT_EQ(value("SELECT COUNT(*) FROM TabPrikazMzdyAZmetky"), "5");
}

}  // namespace
