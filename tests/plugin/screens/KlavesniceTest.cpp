// The keypad step in its three modes, the masked variant and physical keys routed to the keypad.
#include "plugin/screens/Klavesnice.h"
#include "plugin/screens/frZakladniForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct KrokPripad {
    TRezimKlavesnice rezim;
    const char* displej;  // text of the display before
    const char* klavesy;  // first characters of the keys pressed, in order ("<" = "<-", "O" = "OK")
    const char* cekany;   // text of the display after
};

class KrokKlavesniceTest : public ::testing::TestWithParam<KrokPripad> {};

TEST_P(KrokKlavesniceTest, DisplejPoKlavesach) {
    const KrokPripad& p = GetParam();
    QString text = QString::fromUtf8(p.displej);
    for (const QChar klavesa : QString::fromUtf8(p.klavesy)) {
        KrokKlavesnice(text, klavesa, p.rezim);
    }
    EXPECT_EQ(text.toStdString(), p.cekany)
        << "mode " << p.rezim << ", display '" << p.displej << "', keys '" << p.klavesy << "'";
}

INSTANTIATE_TEST_SUITE_P(
    TriRezimy, KrokKlavesniceTest,
    ::testing::Values(
        // decimal: "," gives the point once; nine integer digits, six decimals; no sign, no leading zero
        KrokPripad{rkDesetinne, "0", ",", "0."}, KrokPripad{rkDesetinne, "0", ",5", "0.5"},
        KrokPripad{rkDesetinne, "0.5", "C", "0"}, KrokPripad{rkDesetinne, "0", "<", "0"},
        KrokPripad{rkDesetinne, "0.5", "<<", "0"}, KrokPripad{rkDesetinne, "", "7", "7"},
        KrokPripad{rkDesetinne, "1.5", ",", "1.5"}, KrokPripad{rkDesetinne, "0", "00", "0"},
        KrokPripad{rkDesetinne, "0", "1234567891", "123456789"},
        KrokPripad{rkDesetinne, "123456789", ",1", "123456789.1"},
        KrokPripad{rkDesetinne, "0", ",1234567", "0.123456"}, KrokPripad{rkDesetinne, "5", "-._x", "5"},
        KrokPripad{rkDesetinne, "12", "O", "12"}, KrokPripad{rkDesetinne, "", "O", "0"},
        // integer: no point, a tenth digit ignored
        KrokPripad{rkCele, "0", "05", "5"}, KrokPripad{rkCele, "5", ",.", "5"},
        KrokPripad{rkCele, "123456789", "0", "123456789"}, KrokPripad{rkCele, "42", "C", "0"},
        KrokPripad{rkCele, "3", "<", "0"},
        // text: may be empty, keeps leading zeros, takes ".", "-" and "_"
        KrokPripad{rkText, "abc", "C", ""}, KrokPripad{rkText, "", "<", ""},
        KrokPripad{rkText, "", "007", "007"}, KrokPripad{rkText, "", ".-_", ".-_"},
        KrokPripad{rkText, "", ",", ""}, KrokPripad{rkText, "", "1234567890123", "1234567890123"},
        KrokPripad{rkText, "12", "<", "1"}));

TEST(KrokKlavesnice, JenOkVraciTrue) {
    for (TRezimKlavesnice rezim : {rkDesetinne, rkCele, rkText}) {
        for (const QChar klavesa : QStringLiteral("0123456789,.-_<CX")) {
            QString text = QStringLiteral("1");
            EXPECT_FALSE(KrokKlavesnice(text, klavesa, rezim)) << "key " << klavesa.toLatin1();
        }
        QString text = QStringLiteral("1");
        EXPECT_TRUE(KrokKlavesnice(text, u'O', rezim));
        EXPECT_EQ(text, QStringLiteral("1"));
    }
}

TEST(ZpracujKlavesu, TlacitkaKlavesniceMeniDisplej) {
    TKlavesnice klavesnice;
    QLabel* displej = TKlavesnice::VytvorDisplej(nullptr);
    std::unique_ptr<QLabel> vlastnik(displej);
    EXPECT_EQ(displej->text(), QStringLiteral("0"));
    EXPECT_FALSE(ZpracujKlavesu(klavesnice.Tlacitko(u'4'), displej, rkCele));
    EXPECT_FALSE(ZpracujKlavesu(klavesnice.Tlacitko(u'2'), displej, rkCele));
    EXPECT_EQ(displej->text(), QStringLiteral("42"));
    EXPECT_FALSE(ZpracujKlavesu(klavesnice.Tlacitko(u'<'), displej, rkCele));  // the "<-" key
    EXPECT_EQ(displej->text(), QStringLiteral("4"));
    EXPECT_TRUE(ZpracujKlavesu(klavesnice.Tlacitko(u'O'), displej, rkCele));
    EXPECT_EQ(displej->text(), QStringLiteral("4"));

    QAbstractButton* prazdne = klavesnice.Tlacitko(u'9');
    prazdne->setText(QString());
    EXPECT_FALSE(ZpracujKlavesu(prazdne, displej, rkCele));
    EXPECT_EQ(displej->text(), QStringLiteral("4"));
}

TEST(ZpracujKlavesuSkryte, PanelUkazujeHvezdicky) {
    TKlavesnice klavesnice;
    std::unique_ptr<QLabel> displej(TKlavesnice::VytvorDisplej(nullptr));
    QString heslo;
    displej->setText(QString());
    for (QChar znak : QStringLiteral("123")) {
        EXPECT_FALSE(ZpracujKlavesuSkryte(heslo, klavesnice.Tlacitko(znak), displej.get(), rkText));
    }
    EXPECT_EQ(displej->text(), QStringLiteral("***"));
    EXPECT_EQ(heslo, QStringLiteral("123"));
    ZpracujKlavesuSkryte(heslo, klavesnice.Tlacitko(u'<'), displej.get(), rkText);
    EXPECT_EQ(displej->text(), QStringLiteral("**"));
    EXPECT_EQ(heslo, QStringLiteral("12"));
    EXPECT_TRUE(ZpracujKlavesuSkryte(heslo, klavesnice.Tlacitko(u'O'), displej.get(), rkText));
    EXPECT_EQ(heslo, QStringLiteral("12"));
    EXPECT_EQ(displej->text(), QStringLiteral("**"));
}

// A keypad screen as the dialogue screens build it: typed characters go to the keypad.
class KlavesnicovaObrazovka : public TZakladniForm {
  public:
    explicit KlavesnicovaObrazovka(TRezimKlavesnice rezim)
        : TZakladniForm(nullptr, nullptr, nullptr), FRezim(rezim) {
        CalcPanel = new TKlavesnice(this, {QStringLiteral("-")});
        CalcPanel->SkryjDesetinnouCarku();
        NumberPanel = TKlavesnice::VytvorDisplej(this);
        Umisti(NumberPanel, QRect(300, 100, 380, 60));
        CalcPanel->move(300, 180);
        connect(CalcPanel, &TKlavesnice::klavesa, this, [this](QAbstractButton* tlacitko) {
            if (ZpracujKlavesu(tlacitko, NumberPanel, FRezim)) {
                ++Potvrzeno;
            }
        });
        NastavNahledKlaves(true);
    }
    TKlavesnice* CalcPanel = nullptr;
    QLabel* NumberPanel = nullptr;
    int Potvrzeno = 0;

  protected:
    void FormKeyPress(QChar& Key) override {
        KlavesaNaTlacitko(CalcPanel, Key);
        Key = QChar();
    }

  private:
    TRezimKlavesnice FRezim;
};

void Napis(QWidget* okno, Qt::Key klavesa, const QString& text = QString()) {
    QWidget* cil = QApplication::focusWidget() != nullptr ? QApplication::focusWidget() : okno;
    QKeyEvent stisk(QEvent::KeyPress, klavesa, Qt::NoModifier, text);
    QApplication::sendEvent(cil, &stisk);
}

TEST(KlavesaNaTlacitko, FyzickeKlavesyStisknouTlacitka) {
    KlavesnicovaObrazovka obrazovka(rkCele);
    obrazovka.show();
    QApplication::setActiveWindow(&obrazovka);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&obrazovka));

    Napis(&obrazovka, Qt::Key_4, QStringLiteral("4"));
    Napis(&obrazovka, Qt::Key_2, QStringLiteral("2"));
    EXPECT_EQ(obrazovka.NumberPanel->text(), QStringLiteral("42"));
    Napis(&obrazovka, Qt::Key_O, QStringLiteral("o"));  // a letter "O" is not the "OK" key
    Napis(&obrazovka, Qt::Key_O, QStringLiteral("O"));
    EXPECT_EQ(obrazovka.Potvrzeno, 0);
    Napis(&obrazovka, Qt::Key_Backspace);
    EXPECT_EQ(obrazovka.NumberPanel->text(), QStringLiteral("4"));
    Napis(&obrazovka, Qt::Key_Escape);
    EXPECT_EQ(obrazovka.NumberPanel->text(), QStringLiteral("4"));
    Napis(&obrazovka, Qt::Key_Return);
    EXPECT_EQ(obrazovka.Potvrzeno, 1);
    Napis(&obrazovka, Qt::Key_C, QStringLiteral("c"));  // "c" presses "C"
    EXPECT_EQ(obrazovka.NumberPanel->text(), QStringLiteral("0"));
}

TEST(KlavesaNaTlacitko, TeckaACarkaNajdouDesetinnouKlavesuISkrytou) {
    TKlavesnice klavesnice(nullptr, {QStringLiteral("-"), QStringLiteral("_")});
    klavesnice.SkryjDesetinnouCarku();
    QString stisknuto;
    QObject::connect(&klavesnice, &TKlavesnice::klavesa,
                     [&](QAbstractButton* b) { stisknuto += b->text() + u'|'; });
    struct {
        QChar znak;
        const char* cekane;
    } const pripady[] = {{u'.', ",|"},      {u',', ",|"},       {u'-', "-|"}, {u'_', "_|"},
                         {QChar(8), "<-|"}, {QChar(13), "OK|"}, {u'<', ""},   {u'O', ""},
                         {u'o', ""},        {QChar(27), ""},    {u'x', ""}};
    for (const auto& p : pripady) {
        stisknuto.clear();
        KlavesaNaTlacitko(&klavesnice, p.znak);
        EXPECT_EQ(stisknuto.toStdString(), p.cekane) << "character " << int(p.znak.unicode());
    }
}

TEST(KlavesaNaTlacitko, TextovaKlavesniceSTeckouDostaneTecku) {
    TKlavesnice klavesnice(nullptr, {QStringLiteral(".")});
    QLabel displej;
    displej.setText(QString());
    QObject::connect(&klavesnice, &TKlavesnice::klavesa,
                     [&](QAbstractButton* b) { ZpracujKlavesu(b, &displej, rkText); });
    KlavesaNaTlacitko(&klavesnice, u'1');
    KlavesaNaTlacitko(&klavesnice, u'.');
    KlavesaNaTlacitko(&klavesnice, u'5');
    EXPECT_EQ(displej.text(), QStringLiteral("1.5"));
}

}  // namespace
