// The commands of the operations overview through their dialogs, with the event log checked
// after every step.
#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidget>

#include "ModalAnswerer.h"
#include "PrehledFixture.h"
#include "plugin/admin/pdmSpolupracovnici.h"
#include "plugin/screens/frUkonceniOper.h"
#include "plugin/screens/pfrKodPreruseni.h"

namespace {

using namespace std::chrono_literals;

class Prikazy : public PrehledFixture {
  protected:
    // Types the digits on the keypad of a dialog and presses OK.
    static void napis(QWidget* okno, const QString& cislo) {
        for (QChar z : cislo)
            ModalAnswerer::clickButton(
                okno, QStringLiteral("SpeedButtonCalc") + (z == u',' ? QString("Carka") : QString(z)));
        ModalAnswerer::clickButton(okno, "SpeedButtonCalcOK");
    }
    int otevrenaUdalost(int akce) {
        return cislo("SELECT MAX(ID) FROM MTab_LCDTerminal WHERE IDKolegy IS NULL AND Akce=" +
                     std::to_string(akce));
    }
};

TEST_F(Prikazy, StartInterruptResumeFinish) {
    TPrehledOperaciForm& f = otevri();
    fokus(1, 1);

    std::string pozor, otazka;
    {
        ModalAnswerer odpovedi;
        odpovez(odpovedi, "OK", &pozor);
        odpovez(odpovedi, "Ano", &otazka);
        f.ActionZahajitOperExecute();
        EXPECT_TRUE(odpovedi.finished());
    }
    EXPECT_EQ(pozor, "POZOR zakázka nemá vyskladněn materiál.");
    EXPECT_EQ(
        otazka,
        "Zahájit operaci ?\n\nZakázka: Z1\nPříkaz: VP  1\nDílec: 100  V1\n           Hřídel\nOperace: 0010  "
        "Soustružení");
    EXPECT_EQ(udalosti(1, 1), "10");
    EXPECT_EQ(f.FokusovanyRadek(), radek(1, 1));
    EXPECT_EQ(povoleneAkce(), "ActionUkoncitOper ActionZrusitZahajeni ActionPrerusitOper");

    posun(10min);
    {
        ModalAnswerer odpovedi;
        odpovez(odpovedi, "Ano");
        odpovedi.then([](QWidget* okno) {
            auto* duvody = okno->findChild<QTreeWidget*>("dxTreeList1");
            ASSERT_EQ(duvody->topLevelItemCount(), 1);
            EXPECT_EQ(duvody->topLevelItem(0)->text(2), "Chybí materiál");
            duvody->setCurrentItem(duvody->topLevelItem(0));
            ModalAnswerer::clickButton(okno, "SpeedButtonVyber");
            EXPECT_EQ(okno->findChild<QLabel*>("LabelPotvrzeni2")->text(),
                      "Kód přerušení\n   Chybí materiál\n");
            ModalAnswerer::clickButton(okno, "SpeedButtonUlozit");
        });
        f.ActionPrerusitOperExecute();
        EXPECT_TRUE(odpovedi.finished());
    }
    EXPECT_EQ(radky("SELECT Akce, IDDuvodPreruseni FROM MTab_LCDTerminal WHERE ID=" +
                    std::to_string(otevrenaUdalost(20))),
              "20|" + std::to_string(duvod_));
    EXPECT_EQ(povoleneAkce(), "ActionUkoncitPreruseni");

    posun(5min);
    {
        ModalAnswerer odpovedi;
        odpovez(odpovedi, "Ano");
        f.ActionUkoncitPreruseniExecute();
    }
    EXPECT_EQ(otevrenaUdalost(20), 0);
    EXPECT_EQ(povoleneAkce(), "ActionUkoncitOper ActionZrusitZahajeni ActionPrerusitOper");

    posun(5min);
    const int start = otevrenaUdalost(10);
    std::string zprava;
    {
        ModalAnswerer odpovedi;
        odpovedi.then([&](QWidget* okno) {
            zprava = okno->findChild<QLabel*>("LabelMsg")->text().toStdString();
            napis(okno, "8");
            napis(okno, "1");
            ModalAnswerer::clickButton(okno, "SpeedButtonUlozit");
        });
        f.ActionUkoncitOperExecute();
        EXPECT_TRUE(odpovedi.finished());
    }
    EXPECT_NE(zprava.find("Živých kusů: 10\nSkutečně odpracovaný čas [min]: 15"), std::string::npos)
        << zprava;
    EXPECT_NE(zprava.find("Následující operace: 0020"), std::string::npos) << zprava;
    EXPECT_EQ(otevrenaUdalost(10), 0);
    EXPECT_EQ(radky("SELECT Akce, KusyDobre, KusySpatne_neopr FROM MTab_LCDTerminal WHERE IDKolegy=" +
                    std::to_string(start)),
              "11|8|1");
    EXPECT_EQ(f.FokusovanyRadek(), -1);
}

TEST_F(Prikazy, CancelAStartAndAnOperationWhosePredecessorIsNotDone) {
    gd_->ZahajitOperaci(idVP2_, 1, "A");
    TPrehledOperaciForm& f = otevri();
    fokus(2, 1);
    {
        ModalAnswerer odpovedi;
        odpovez(odpovedi, "Ano");
        f.ActionZrusitZahajeniExecute();
    }
    EXPECT_EQ(udalosti(2, 1), "");
    EXPECT_EQ(f.Stav(radek(2, 1)), 0);

    fokus(2, 3);
    std::string text;
    {
        ModalAnswerer odpovedi;
        odpovez(odpovedi, "OK", &text);
        f.ActionZahajitOperExecute();
        EXPECT_TRUE(odpovedi.finished());
    }
    EXPECT_EQ(text, "Není splněna předchozí operace:0020 Frézování");
    EXPECT_EQ(udalosti(2, 3), "");
}

TEST_F(Prikazy, MultipleSelectionStopsAtTheFirstNo) {
    nastavKonfiguraci("JenJednaOperaceZahajena=0");
    TPrehledOperaciForm& f = otevri();
    f.cMultiCheckClick();
    std::vector<std::pair<int, int>> oznacene;
    for (int r = 0; r < f.PocetRadku() && oznacene.size() < 3; ++r) {
        const int prikaz = f.Hodnota(r, "Col_Prikaz").toInt(), doklad = f.Hodnota(r, "Col_Doklad").toInt();
        if (prikaz == 2 && doklad == 3)
            continue;
        f.KlepnutiNaRadek(r);
        oznacene.emplace_back(prikaz, doklad);
    }
    ASSERT_EQ(oznacene.size(), 3u);
    fokus(oznacene[0].first, oznacene[0].second);
    {
        ModalAnswerer odpovedi;
        for (const char* odpoved : {"Ano", "Ne"}) {
            const int prikaz = odpoved == std::string("Ano") ? oznacene[0].first : oznacene[1].first;
            if (!gd_->JeVydanNejakyMaterialZak(id("TabPrikaz", "Prikaz=" + std::to_string(prikaz))))
                odpovez(odpovedi, "OK");
            odpovez(odpovedi, odpoved);
        }
        f.ActionZahajitOperExecute();
        EXPECT_TRUE(odpovedi.finished());
        EXPECT_TRUE(odpovedi.unexpected().isEmpty());
    }
    EXPECT_EQ(udalosti(oznacene[0].first, oznacene[0].second), "10");
    EXPECT_EQ(udalosti(oznacene[1].first, oznacene[1].second), "");
    EXPECT_EQ(udalosti(oznacene[2].first, oznacene[2].second), "");
    for (const auto& [prikaz, doklad] : oznacene)
        EXPECT_EQ(f.Hodnota(radek(prikaz, doklad), "col_vybrano"), "TRUE") << prikaz << "/" << doklad;
}

TEST_F(Prikazy, OnlyOneStartedOperationAllowed) {
    nastavKonfiguraci("JenJednaOperaceZahajena=1");
    TPrehledOperaciForm& f = otevri();
    f.cMultiCheckClick();
    f.KlepnutiNaRadek(radek(2, 1));
    f.KlepnutiNaRadek(radek(2, 2));
    fokus(2, 1);
    std::string zprava;
    {
        ModalAnswerer odpovedi;
        if (!gd_->JeVydanNejakyMaterialZak(idVP2_))
            odpovez(odpovedi, "OK");
        odpovez(odpovedi, "Ano");
        odpovez(odpovedi, "OK", &zprava);
        f.ActionZahajitOperExecute();
        EXPECT_TRUE(odpovedi.finished());
    }
    EXPECT_NE(zprava.find("je již zahájená operace"), std::string::npos) << zprava;
    EXPECT_EQ(cislo("SELECT COUNT(*) FROM MTab_LCDTerminal WHERE Akce=10"), 1);
}

TEST_F(Prikazy, DrawingMissingAndLeaving) {
    TPrehledOperaciForm& f = otevri();
    fokus(1, 1);
    std::string text;
    {
        ModalAnswerer odpovedi;
        odpovez(odpovedi, "OK", &text);
        f.ActionZobrazVykresExecute();
    }
    EXPECT_EQ(text, "Výkres není definován.");

    f.ActionZpetExecute();
    EXPECT_FALSE(f.FOdhlasit);
    EXPECT_EQ(f.ModalResult(), mrCancel);
}

TEST_F(Prikazy, LogOffClosesAlsoWithTheBarcodeFieldFocused) {
    TPrehledOperaciForm& f = otevri();
    f.show();
    f.activateWindow();
    f.cBarcode->setFocus();
    QApplication::processEvents();
    ASSERT_TRUE(f.cBarcode->hasFocus());
    f.ActionOdhlasitExecute();
    EXPECT_TRUE(f.FOdhlasit);
    EXPECT_FALSE(f.isVisible());
}

TEST_F(Prikazy, CoWorkersBrowseAndBillOfMaterials) {
    TPrehledOperaciForm& f = otevri();
    // Shown modally, as the terminal shows it: the host then opens its browses modally too.
    f.setWindowModality(Qt::ApplicationModal);
    f.show();
    int hlavniBehemPrehledu = -1;
    {
        ModalAnswerer odpovedi;
        odpovedi.then([&](QWidget* okno) {
            hlavniBehemPrehledu = HlavniCisloZam;
            exec("INSERT INTO MTab_Spolupracovnici(CisloZam, CisloSP, Datum) VALUES (101, 102, GETDATE())");
            okno->close();
        });
        f.ActionPracovniciExecute();
        EXPECT_TRUE(odpovedi.finished());
    }
    EXPECT_EQ(hlavniBehemPrehledu, 101);
    EXPECT_EQ(HlavniCisloZam, 0);
    EXPECT_EQ(f.LabelPrihlasenoPracovniku->text(), "2");

    fokus(1, 1);
    exec("DELETE FROM TabObecnyPrehled WHERE NazevSys=N'qvw_MaterialyAPolotovary'");
    try {
        f.ActionZobrazKusovnikExecute();
        ADD_FAILURE() << "no error without the overview";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Definovaný přehled qvw_MaterialyAPolotovary nebyl nalezen.");
    }
}

}  // namespace
