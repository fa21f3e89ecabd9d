// The list of the operations overview: what is listed, in which order and colour, the filters, the
// marks, the actions a row state allows, the grid definition and the co-worker housekeeping.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>

#include <QHeaderView>
#include <QTableView>

#include "ModalAnswerer.h"
#include "PrehledFixture.h"
#include "plugin/screens/DotykoveTlacitko.h"

#include "plugin/screens/PrehledModel.h"
#include "plugin/screens/RazeniPrehledu.h"

namespace {

using namespace std::chrono_literals;

class Prehled : public PrehledFixture {};

TEST_F(Prehled, OwnStartedFirstGreenInterruptedNextAnotherWorkersStartHidden) {
    auto druhy = prihlas(102);
    ASSERT_TRUE(druhy);
    druhy->ZahajitOperaci(idVP3_, 1, "A");
    gd_->ZahajitOperaci(idVP2_, 2, "A");
    gd_->ZahajitOperaci(idVP2_, 1, "A");
    gd_->PrerusitOperaci(cislo("SELECT MAX(ID) FROM MTab_LCDTerminal WHERE Akce=10"), duvod_);

    TPrehledOperaciForm& f = otevri();
    ASSERT_EQ(f.PocetRadku(), 4) << seznam();
    EXPECT_EQ(radek(2, 2), 0);
    EXPECT_EQ(radek(2, 1), 1);
    EXPECT_EQ(radek(3, 1), -1) << "another worker's start is not listed";
    EXPECT_EQ(f.BarvaRadku(radek(2, 2)), TPrehledOperaciForm::Barva(0x00CE00));
    EXPECT_EQ(f.BarvaRadku(radek(2, 1)), TPrehledOperaciForm::Barva(0x7DCBF0));
    EXPECT_FALSE(f.BarvaRadku(radek(1, 1)).isValid());
    EXPECT_EQ(f.LabelPocetZahOper->text(), QString::number(gd_->GetPocetZahOper()));
    EXPECT_EQ(f.LabelPocetPrerOper->text(), "1");

    fokus(2, 2);
    EXPECT_EQ(povoleneAkce(), "ActionUkoncitOper ActionZrusitZahajeni ActionPrerusitOper");
    fokus(2, 1);
    EXPECT_EQ(povoleneAkce(), "ActionUkoncitPreruseni");
    fokus(1, 1);
    EXPECT_EQ(povoleneAkce(), "ActionZahajitOper");
    EXPECT_TRUE(f.ActionZobrazVykres->isEnabled());
    EXPECT_FALSE(f.ActionZrusFiltr->isEnabled());
}

TEST_F(Prehled, MyInterruptedOperationThatAnotherWorkerStartedIsBlue) {
    gd_->ZahajitOperaci(idVP2_, 1, "A");
    gd_->PrerusitOperaci(cislo("SELECT MAX(ID) FROM MTab_LCDTerminal WHERE Akce=10"), duvod_);
    auto druhy = prihlas(102);
    druhy->ZahajitOperaci(idVP2_, 1, "A");
    TPrehledOperaciForm& f = otevri();
    EXPECT_EQ(seznam(true), "1/1 2/1 2/2 2/3 3/1") << "his start is not listed, mine is";
    EXPECT_EQ(f.BarvaRadku(radek(2, 1)), QColor(0x00, 0x80, 0xFF));
}

TEST_F(Prehled, FocusedRowKeepsItsStateColourUnderTheHighlight) {
    gd_->ZahajitOperaci(idVP2_, 1, "A");
    TPrehledOperaciForm& f = otevri();
    f.resize(1024, 768);
    fokus(2, 1);
    QTableView* mrizka = f.dxTreeList1;
    const QModelIndex bunka =
        mrizka->model()->index(radek(2, 1), mrizka->horizontalHeader()->logicalIndexAt(0));
    ASSERT_TRUE(mrizka->selectionModel()->isSelected(bunka));
    const QRect obdelnik = mrizka->visualRect(bunka);
    const QColor barva =
        mrizka->viewport()->grab().toImage().pixelColor(obdelnik.left() + 2, obdelnik.center().y());
    EXPECT_GT(barva.green(), barva.red() + 40) << "the focused started row is green under the veil";
    EXPECT_GT(barva.green(), barva.blue() + 40);
}

TEST_F(Prehled, OrderFilterKeepsMarkedRowsAndBarcodeIsTakenLiterally) {
    TPrehledOperaciForm& f = otevri();
    f.cMultiCheckClick();
    f.KlepnutiNaRadek(radek(3, 1));
    EXPECT_EQ(f.Hodnota(radek(3, 1), "col_vybrano"), "TRUE");

    FiltrZakazka = "12";
    f.Obnov(true);
    EXPECT_EQ(seznam(true), "2/1 2/2 2/3 3/1");

    FiltrZakazka = "1'";
    f.Obnov(true);
    EXPECT_EQ(seznam(), "3/1");
    FiltrZakazka.clear();

    f.cBarcode->setText("2'1");
    f.Obnov(true);
    EXPECT_EQ(seznam(), "2/1");
    EXPECT_TRUE(f.ActionZrusFiltr->isEnabled());
    f.cBarcode->setText("%");
    f.Obnov(true);
    EXPECT_EQ(seznam(true), "2/1 2/2 2/3 3/1") << "a per cent sign matches every barcode, as LIKE does";

    f.ActionZrusFiltrExecute();
    EXPECT_EQ(f.cBarcode->text(), "");
    f.cOneSelectionClick();
    EXPECT_EQ(f.Hodnota(radek(3, 1), "col_vybrano"), "FALSE");
    EXPECT_EQ(cislo("SELECT COUNT(*) FROM #TabOznaceneZaznamy"), 0);
}

TEST_F(Prehled, RefreshKeepsTheFocusedOperation) {
    TPrehledOperaciForm& f = otevri();
    fokus(2, 2);
    gd_->ZahajitOperaci(idVP3_, 1, "A");  // moves to the top
    f.Obnov(true);
    EXPECT_EQ(f.FokusovanyRadek(), radek(2, 2));
    EXPECT_EQ(radek(3, 1), 0);
    f.Obnov(false);
    EXPECT_EQ(f.FokusovanyRadek(), -1);
}

TEST_F(Prehled, GridIsBuiltFromTheRegisteredOverview) {
    EXPECT_EQ(cislo("SELECT COUNT(*) FROM TabObecnyPrehled WHERE NazevSys=N'qvw_PrehledOperaciLCD'"), 0);
    TPrehledOperaciForm& f = otevri();
    EXPECT_EQ(radky("SELECT Skupina, Nazev FROM TabObecnyPrehled WHERE NazevSys=N'qvw_PrehledOperaciLCD'"),
              "Plg_Taktora|Vnitřní přehled operací");
    const std::string def =
        value("SELECT DefAttrs FROM TabObecnyPrehled WHERE NazevSys=N'qvw_PrehledOperaciLCD'");
    EXPECT_EQ(std::count(def.begin(), def.end(), '\r'), 25);

    QStringList viditelne;
    for (int i = 0; i < f.Model->columnCount(); ++i)
        if (!f.dxTreeList1->isColumnHidden(i))
            viditelne << f.Model->headerData(i, Qt::Horizontal).toString();
    EXPECT_EQ(viditelne.join("|").toStdString(),
              "Vybráno|Kusy před operací|Kusy živé|Termín dodávky|Číslo zakázky|Příkaz|SZ|Název 1|Název 2|"
              "Operace|Název op.|TAC [min] celk.|Čas zahájení|Číslo objednávky");
    const int tac = f.Model->Sloupec("qvw_PrehledOperaciLCD_TAC_N");
    ASSERT_GE(tac, 0);
    EXPECT_EQ(f.Model->Sloupce()[tac].Druh, TDruhSloupce::Cislo);
    EXPECT_EQ(f.Model->Text(f.Razeni->mapToSource(f.Razeni->index(radek(1, 1), 0)).row(), tac), "10");

    // A second screen uses the registration unchanged.
    exec("UPDATE TabObecnyPrehled SET Nazev=N'Změněno' WHERE NazevSys=N'qvw_PrehledOperaciLCD'");
    otevri();
    EXPECT_EQ(value("SELECT Nazev FROM TabObecnyPrehled WHERE NazevSys=N'qvw_PrehledOperaciLCD'"), "Změněno");
}

TEST_F(Prehled, GridLayoutIsKeptPerUserAndSortingByHeader) {
    struct CeskeRazeni {
        CeskeRazeni() { QLocale::setDefault(QLocale(QLocale::Czech, QLocale::Czechia)); }
        ~CeskeRazeni() { QLocale::setDefault(QLocale::c()); }
    } ceskeRazeni;
    {
        TPrehledOperaciForm& f = otevri();
        const int nazev = f.Model->Sloupec("qvw_PrehledOperaciLCD_NazevOperace");
        f.dxTreeList1->setColumnWidth(nazev, 321);
        f.dxTreeList1->horizontalHeader()->moveSection(f.dxTreeList1->horizontalHeader()->visualIndex(nazev),
                                                       1);
        f.Razeni->KlepnutiNaHlavicku(nazev, false);
        f.Razeni->KlepnutiNaHlavicku(nazev, false);
        EXPECT_EQ(f.Hodnota(0, "Col_NazevOper"), "Soustružení");
        f.ActionZpetExecute();
    }
    TPrehledOperaciForm& f = otevri();
    const int nazev = f.Model->Sloupec("qvw_PrehledOperaciLCD_NazevOperace");
    EXPECT_EQ(f.dxTreeList1->columnWidth(nazev), 321);
    EXPECT_EQ(f.dxTreeList1->horizontalHeader()->visualIndex(nazev), 1);
    ASSERT_EQ(f.Razeni->Razeni().size(), 1);
    EXPECT_EQ(f.Razeni->Razeni().first().second, Qt::DescendingOrder);
    QStringList nazvy;
    for (int r = 0; r < f.PocetRadku(); ++r) nazvy << f.Hodnota(r, "Col_NazevOper");
    EXPECT_EQ(nazvy.join("|").toStdString(), "Soustružení|Soustružení|Řezání|Frézování|Broušení");
}

TEST_F(Prehled, FilterCaptionTurnsRedWhileAFilterIsSet) {
    TPrehledOperaciForm& f = otevri();
    ModalAnswerer odpovedi;
    odpovedi.then([](QWidget* okno) {
        ModalAnswerer::clickButton(okno, "SpeedButtonCalc9");
        ModalAnswerer::clickButton(okno, "SpeedButtonCalcOK");
    });
    f.ActionFiltrExecute();
    EXPECT_EQ(FiltrZakazka, "9");
    EXPECT_EQ(f.SpeedButton9->palette().color(QPalette::ButtonText), QColor(Qt::red));
    EXPECT_EQ(seznam(), "3/1");
    odpovedi.then([](QWidget* okno) { ModalAnswerer::clickButton(okno, "SpeedButtonClear"); });
    f.ActionFiltrExecute();
    EXPECT_NE(f.SpeedButton9->palette().color(QPalette::ButtonText), QColor(Qt::red));
    EXPECT_EQ(f.PocetRadku(), 5);
}

TEST_F(Prehled, CoWorkerRowsOfTheShiftBeforeAndAfterNoon) {
    // 8:00: rows since 18:00 of the day before stay.
    exec(
        "INSERT INTO MTab_Spolupracovnici(CisloZam, CisloSP, Koeficient, Datum) VALUES "
        "(101, 102, 1, DATEADD(hour, -13, GETDATE())), (101, 103, 1, DATEADD(hour, -15, GETDATE()))");
    TPrehledOperaciForm& f = otevri();
    EXPECT_EQ(radky("SELECT CisloSP FROM MTab_Spolupracovnici WHERE CisloZam=101 ORDER BY CisloSP"),
              "101,102");
    EXPECT_EQ(f.LabelPrihlasenoPracovniku->text(), "2");

    // 13:00 the same day: only rows since midnight; the worker's own row is not doubled.
    posun(5h);
    EXPECT_EQ(f.SpolupracovniciPriOtevreni(), 1);
    EXPECT_EQ(radky("SELECT CisloSP FROM MTab_Spolupracovnici WHERE CisloZam=101"), "101");
}

TEST_F(Prehled, CopyOfTheFocusedCell) {
    TPrehledOperaciForm& f = otevri();
    const int sloupec = f.Model->Sloupec("qvw_PrehledOperaciLCD_NazevOperace");
    f.dxTreeList1->setCurrentIndex(f.Razeni->index(radek(2, 2), sloupec));
    f.KopirujBunku();
    EXPECT_EQ(QApplication::clipboard()->text(), "Frézování");
}

TEST_F(Prehled, StopwatchCountsDownAndReloads) {
    Stopky = true;
    gd_->ZahajitOperaci(idVP2_, 1, "A");
    TPrehledOperaciForm& f = otevri();
    EXPECT_TRUE(f.LabelZNCvalue->isVisibleTo(&f));
    const int zbyva = gd_->GetZbyvajiciNormovanyCas();
    EXPECT_EQ(f.FZbyvajiciNormCas, zbyva);
    f.TimerStopkyTimer();
    EXPECT_EQ(f.FZbyvajiciNormCas, zbyva - 1);
    EXPECT_EQ(f.LabelZNCvalue->text(), TPrehledOperaciForm::TextStopek(zbyva - 1));
    f.FZbyvajiciNormCas = 0;
    f.TimerStopkyTimer();
    EXPECT_EQ(f.LabelZNCvalue->text(), "0 s");
}

TEST(Stopky, Text) {
    const std::pair<int, const char*> pripady[] = {
        {3725, "1h 2m 5 s"}, {3600, "1h 0 s"}, {59, "59 s"}, {0, "0 s"}, {61, "1m 1 s"}};
    for (const auto& [sekundy, text] : pripady)
        EXPECT_EQ(TPrehledOperaciForm::TextStopek(sekundy).toStdString(), text) << sekundy;
}

}  // namespace
