// The work report (sums of the wage records, rounding, regional separator, stepping) and the
// switch-off dialog (no code, code accepted and refused, confirmation).
#include <QAbstractButton>
#include <QLabel>
#include <QLocale>
#include <QTabWidget>
#include <QTimer>

#include "LoginFixture.h"
#include "ModalAnswerer.h"
#include "plugin/engine/GData.h"
#include "plugin/screens/DotykoveTlacitko.h"
#include "plugin/screens/Klavesnice.h"
#include "plugin/screens/frVykazPraceForm.h"
#include "plugin/screens/frVypnutiLCD.h"

namespace {

class VykazPraceTest : public LoginFixture {
  protected:
    void SetUp() override {
        LoginFixture::SetUp();
        QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
        exec(
            "INSERT INTO TabKmenZbozi(SkupZbo, RegCis, Nazev1) VALUES (N'100', N'H-1', N'Hřídel')\r"
            "INSERT INTO TabPrikaz(Rada, Prikaz, IDTabKmen, StavPrikazu) SELECT N'PR', 1, ID, 30 FROM "
            "TabKmenZbozi");
        gd_ = TGlobalData::PrihlaseniBezHesla(quintor(), 42, 0, 0, 0);
        ASSERT_NE(gd_, nullptr);
    }
    void TearDown() override {
        QLocale::setDefault(QLocale::c());
        gd_.reset();
        LoginFixture::TearDown();
    }
    void mzda(const char* datum, int skCasS, int norCasS, int typMzdy = 0, const char* idPrikaz = nullptr) {
        exec(
            "INSERT INTO TabPrikazMzdyAZmetky(IDPrikaz, DokladPrPostup, AltPrPostup, Zamestnanec, Datum, "
            "Sk_Cas_S,"
            " Nor_cas_Obsluhy_S, TypMzdy) VALUES(" +
            std::string(idPrikaz ? idPrikaz : "(SELECT ID FROM TabPrikaz)") + ", 10, N'A', " +
            std::to_string(gd_->GIDZam) + ", '" + datum + "', " + std::to_string(skCasS) + ", " +
            std::to_string(norCasS) + ", " + std::to_string(typMzdy) + ")");
    }
    QString vykaz(TVykazPraceForm& form, const QDate& den) {
        form.NastavDatum(den);
        form.Spocitej();
        return form.LabelVykaz->property("Text").toString();
    }
    std::unique_ptr<TGlobalData> gd_;
};

TEST_F(VykazPraceTest, DayWithoutRecordsAndPerformanceWithTheRegionalSeparator) {
    mzda("20260302", 4800, 5400);           // 80 min worked, 90 min standard
    mzda("20260302", 0, 600, 0, "999999");  // no such order: does not count
    mzda("20260303", 600, 0, 1);            // time wage: its actual time is its standard time
    TVykazPraceForm form(nullptr, quintor(), gd_.get());
    EXPECT_EQ(form.LabelZam->text(), "42 - Novák Jan");
    EXPECT_EQ(vykaz(form, QDate(2026, 3, 1)),
              "Datum:  01.03.2026\r\r\rPlnění:  0 %\r\rNormovaný čas (v úkolové mzdě):  0 min\r\r"
              "Odpracovaný čas (v úkolové mzdě):  0 min\r\r");
    EXPECT_EQ(vykaz(form, QDate(2026, 3, 2)),
              "Datum:  02.03.2026\r\r\rPlnění:  112,5 %\r\rNormovaný čas (v úkolové mzdě):  90 min\r\r"
              "Odpracovaný čas (v úkolové mzdě):  80 min\r\r");
    form.SpeedButtonMesicni->click();
    EXPECT_EQ(vykaz(form, QDate(2026, 3, 20)),
              "Měsíc:  3 / 2026\r\r\rPlnění:  111,1 %\r\rNormovaný čas (v úkolové mzdě):  100 min\r\r"
              "Odpracovaný čas (v úkolové mzdě):  90 min\r\r");
}

TEST_F(VykazPraceTest, StandardTimeWithoutWorkedTimeGivesZeroPerformance) {
    mzda("20260302", 0, 600);
    TVykazPraceForm form(nullptr, quintor(), gd_.get());
    EXPECT_TRUE(vykaz(form, QDate(2026, 3, 2))
                    .startsWith("Datum:  02.03.2026\r\r\rPlnění:  0 %\r\r"
                                "Normovaný čas (v úkolové mzdě):  10 min"));
}

TEST(VykazPraceCisla, RoundedHalfAwayFromZeroWithoutTrailingZeros) {
    QLocale::setDefault(QLocale(QLocale::Czech, QLocale::CzechRepublic));
    const struct {
        double hodnota;
        const char* text;
    } pripady[] = {{0, "0"},       {112.5, "112,5"}, {0.05, "0,1"}, {0.25, "0,3"},   {2.449, "2,4"},
                   {99.96, "100"}, {-0.25, "-0,3"},  {-0.04, "0"},  {1.0 / 3, "0,3"}};
    for (const auto& p : pripady) {
        EXPECT_EQ(TVykazPraceForm::FormatCislo(p.hodnota), p.text) << p.hodnota;
    }
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    EXPECT_EQ(TVykazPraceForm::FormatCislo(112.5), "112.5");
    QLocale::setDefault(QLocale::c());
}

TEST(VykazPraceKrok, DaysAndMonthsOverTheYear) {
    EXPECT_EQ(TVykazPraceForm::Krok(QDate(2021, 12, 17), true, +1), QDate(2022, 1, 1));
    EXPECT_EQ(TVykazPraceForm::Krok(QDate(2022, 1, 31), true, -1), QDate(2021, 12, 1));
    EXPECT_EQ(TVykazPraceForm::Krok(QDate(2021, 12, 31), false, +1), QDate(2022, 1, 1));
    EXPECT_EQ(TVykazPraceForm::Krok(QDate(2022, 3, 1), false, -1), QDate(2022, 2, 28));
    EXPECT_EQ(TVykazPraceForm::PodminkaObdobi(QDate(2022, 3, 1), false), "MZ.Datum='20220301'");
    EXPECT_EQ(TVykazPraceForm::PodminkaObdobi(QDate(2022, 3, 1), true), "MZ.Datum_Y=2022 AND MZ.Datum_M=3");
}

TEST_F(VykazPraceTest, TwoMonthlyStepsThenDailyShowsTheFirstDayOfTheMonthReached) {
    TVykazPraceForm form(nullptr, quintor(), gd_.get());
    form.NastavDatum(QDate(2021, 11, 17));
    form.SpeedButtonMesicni->click();
    form.SpeedButtonNext->click();
    form.SpeedButtonNext->click();
    EXPECT_TRUE(form.LabelVykaz->property("Text").toString().startsWith("Měsíc:  1 / 2022\r"));
    form.SpeedButtonDenni->click();
    EXPECT_TRUE(form.LabelVykaz->property("Text").toString().startsWith("Datum:  01.01.2022\r"));
    form.SpeedButtonPrew->click();
    EXPECT_TRUE(form.LabelVykaz->property("Text").toString().startsWith("Datum:  31.12.2021\r"));
}

class VypnutiTest : public LoginFixture {};

TEST_F(VypnutiTest, WithoutCodeTheTerminalMayEndAtOnce) {
    ModalAnswerer odpovedi;
    EXPECT_TRUE(TVypnutiLCDForm::go(quintor()));
    EXPECT_TRUE(odpovedi.unexpected().isEmpty()) << "no dialog is shown";
}

TEST_F(VypnutiTest, CodeZeroAcceptsZeroAndRefusesDoubleZero) {
    nastavKonfiguraci("HesloLCDQuit=0");
    std::string zprava;
    ModalAnswerer odpovedi;
    // The keys are pressed after the step has answered, so that the answerer also answers the
    // message box the wrong code opens.
    odpovedi.then([&](QWidget* okno) {
        auto* form = qobject_cast<TVypnutiLCDForm*>(okno);
        ASSERT_NE(form, nullptr);
        QTimer::singleShot(0, form, [form] {
            stiskni(form->CalcPanel, "00");
            EXPECT_EQ(form->NumberPanel->text(), "**");
            stiskni(form->CalcPanel, "O");
            EXPECT_EQ(form->Faze, TVypnutiLCDForm::fHeslo);
            EXPECT_EQ(form->FHesloStr, "00") << "the typed code is kept";
            stiskni(form->CalcPanel, "<O");
            EXPECT_EQ(form->Faze, TVypnutiLCDForm::fPotvrzeni);
            EXPECT_EQ(form->LabelPotvrzeni2->property("Text").toString(), "Heslo\r   :-)\r");
            EXPECT_TRUE(form->TabSheet2->isVisibleTo(form->PageControl1));
            EXPECT_FALSE(form->TabSheet1->isVisibleTo(form->PageControl1));
            // Back clears the code; then the right code again and confirm.
            form->SpeedButtonFazeZpet->click();
            EXPECT_EQ(form->Faze, TVypnutiLCDForm::fHeslo);
            EXPECT_TRUE(form->FHesloStr.isEmpty());
            EXPECT_TRUE(form->NumberPanel->text().isEmpty());
            stiskni(form->CalcPanel, "0O");
            form->SpeedButtonOdhlasit->click();
        });
    });
    odpovedi.then([&](QWidget* zpravaOkno) {
        zprava = textZpravy(zpravaOkno);
        potvrdZpravu(zpravaOkno);
    });
    EXPECT_TRUE(TVypnutiLCDForm::go(quintor()));
    EXPECT_EQ(zprava, "Nesprávné heslo.");

    odpovedi.click("SpeedButtonStorno");
    EXPECT_FALSE(TVypnutiLCDForm::go(quintor())) << "Konec leaves the terminal running";
    EXPECT_TRUE(odpovedi.finished());
}

}  // namespace
