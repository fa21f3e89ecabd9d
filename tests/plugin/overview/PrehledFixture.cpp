#include "PrehledFixture.h"

#include <QAction>
#include <QLabel>

#include "ModalAnswerer.h"
#include "plugin/screens/DotykoveTlacitko.h"

namespace {

const char* const kDalsiOperace = R"SQL(
INSERT INTO TabZakazka(CisloZakazky, Nazev) VALUES (N'1234', N'Zakázka 1234'), (N'99', N'Zakázka 99')
INSERT INTO TabPrikaz(Rada, Prikaz, IDTabKmen, IDZakazka, StavPrikazu, kusy_zad)
  SELECT N'VP', 2, 1, ID, 30, 5 FROM TabZakazka WHERE CisloZakazky=N'1234'
INSERT INTO TabPrikaz(Rada, Prikaz, IDTabKmen, IDZakazka, StavPrikazu, kusy_zad)
  SELECT N'VP', 3, 1, ID, 30, 3 FROM TabZakazka WHERE CisloZakazky=N'99'
DECLARE @P01 INT, @VP2 INT, @VP3 INT
SELECT @P01=ID FROM TabCPraco WHERE Pracoviste=N'P01'
SELECT @VP2=ID FROM TabPrikaz WHERE Prikaz=2
SELECT @VP3=ID FROM TabPrikaz WHERE Prikaz=3
INSERT INTO TabPrPostup(IDPrikaz, Doklad, Alt, dilec, operace, nazev, pracoviste, TAC_S, TBC_S, Kusy_zad, KusyPredOperaci, Barcode)
  VALUES (@VP2, 1, N'A', 1, N'0010', N'Řezání', @P01, 60, 0, 5, 5, N'VP2''10'),
         (@VP2, 2, N'A', 1, N'0020', N'Frézování', @P01, 60, 0, 5, 5, N'VP2-20'),
         (@VP2, 3, N'A', 1, N'0030', N'Broušení', @P01, 60, 0, 5, 0, N'VP2-30'),
         (@VP3, 1, N'A', 1, N'0010', N'Soustružení', @P01, 60, 0, 3, 3, N'VP3-10')
INSERT INTO MTab_CisPreruseni(Kod, Nazev) VALUES (N'MAT', N'Chybí materiál')
)SQL";

}  // namespace

void PrehledFixture::SetUp() {
    EngineFixture::SetUp();
    if (HasFatalFailure())
        return;
    exec(kDalsiOperace);
    idVP2_ = id("TabPrikaz", "Prikaz=2");
    idVP3_ = id("TabPrikaz", "Prikaz=3");
    duvod_ = id("MTab_CisPreruseni", "Kod=N'MAT'");
    FiltrZakazka.clear();
    FiltrPrikaz.clear();
    FiltrRegCis.clear();
    FiltrDatumUkonceni.clear();
    FiltrCisloObjednavky.clear();
    Stopky = false;
    GrupovaniPracovist = false;
    gd_ = prihlas(101);
    ASSERT_TRUE(gd_);
}

void PrehledFixture::TearDown() {
    form_.reset();
    gd_.reset();
    EngineFixture::TearDown();
}

TPrehledOperaciForm& PrehledFixture::otevri() {
    form_ = std::make_unique<TPrehledOperaciForm>(nullptr, quintor(), gd_.get());
    form_->VytvorPrehled();
    form_->ZobrazPrehled();
    return *form_;
}

int PrehledFixture::radek(int prikaz, int doklad) {
    for (int r = 0; r < form_->PocetRadku(); ++r)
        if (form_->Hodnota(r, "Col_Prikaz") == QString::number(prikaz) &&
            form_->Hodnota(r, "Col_Doklad") == QString::number(doklad))
            return r;
    return -1;
}

std::string PrehledFixture::seznam(bool serazeny) {
    QStringList radky;
    for (int r = 0; r < form_->PocetRadku(); ++r)
        radky << form_->Hodnota(r, "Col_Prikaz") + "/" + form_->Hodnota(r, "Col_Doklad");
    if (serazeny)
        radky.sort();
    return radky.join(" ").toStdString();
}

void PrehledFixture::fokus(int prikaz, int doklad) {
    const int r = radek(prikaz, doklad);
    ASSERT_GE(r, 0) << prikaz << "/" << doklad << " is not listed: " << seznam();
    form_->NastavFokus(r);
    form_->AktualizujAkce();
}

std::string PrehledFixture::udalosti(int prikaz, int doklad) {
    return radky(
        "SELECT T.Akce FROM MTab_LCDTerminal T INNER JOIN TabPrikaz P ON P.ID=T.IDPrikaz "
        "WHERE P.Prikaz=" +
        std::to_string(prikaz) + " AND T.Doklad=" + std::to_string(doklad) +
        " AND T.IDKolegy IS NULL ORDER BY T.ID");
}

std::string PrehledFixture::povoleneAkce() {
    std::string vysledek;
    for (QAction* a : {form_->ActionZahajitOper, form_->ActionUkoncitOper, form_->ActionZrusitZahajeni,
                       form_->ActionPrerusitOper, form_->ActionUkoncitPreruseni})
        if (a->isEnabled())
            vysledek += (vysledek.empty() ? "" : " ") + a->objectName().toStdString();
    return vysledek;
}

void odpovez(ModalAnswerer& odpovedi, const QString& tlacitko, std::string* text) {
    odpovedi.then([tlacitko, text](QWidget* okno) {
        if (text != nullptr)
            *text = textZpravy(okno);
        for (auto* b : okno->findChildren<TDotykoveTlacitko*>())
            if (b->isVisible() && QString(b->text()).remove(u'&') == tlacitko) {
                b->click();
                return;
            }
        ADD_FAILURE() << "no button " << tlacitko.toStdString() << " in " << textZpravy(okno);
        okno->close();
    });
}
