// The keyboard-wedge helper: key caps by physical scan code on a Czech layout, default buttons
// switched off while a code is typed, and exactly one completion per code (Enter, leaving the
// field, confirming the form), none for an unchanged field.
#include "plugin/admin/fr_0_Plg.h"
#include "plugin/badge/poBarCode.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// One key of a Czech (QWERTZ) layout: what Qt reports for it and the physical scan code behind it.
struct CeskaKlavesa {
    int klic;
    const char* text;
    quint32 scan;
};

// The digit row of the Czech layout types "+ěščřžýáíé" without Shift.
const CeskaKlavesa kCislicovaRada[] = {
    {Qt::Key_Plus, "+", 10}, {0x11A, "ě", 11}, {0x160, "š", 12}, {0x10C, "č", 13}, {0x158, "ř", 14},
    {0x17D, "ž", 15},        {0xDD, "ý", 16},  {0xC1, "á", 17},  {0xCD, "í", 18},  {0xC9, "é", 19},
};

class Formular : public TfrCEAForm {
  public:
    Formular() : TfrCEAForm(nullptr, nullptr) {
        cBarcode = new QLineEdit(this);
        cBarcode->setObjectName(QStringLiteral("cBarcode"));
        dalsi = new QLineEdit(this);
        ok = new QPushButton(QStringLiteral("OK"), this);
        ok->setDefault(true);
        ok->setFocusPolicy(Qt::NoFocus);
        NastavModalniVysledek(ok, mrOk);
        storno = new QPushButton(QStringLiteral("Storno"), this);
        storno->setProperty("Cancel", true);
        connect(ok, &QPushButton::clicked, this, [this] { ++okStisknuto; });
        resize(400, 200);
        dalsi->move(0, 40);
        ok->move(0, 80);
        storno->move(100, 80);
    }
    QLineEdit* cBarcode;
    QLineEdit* dalsi;
    QPushButton* ok;
    QPushButton* storno;
    int okStisknuto = 0;
};

class BarCodeEdTest : public ::testing::Test {
  protected:
    void SetUp() override {
        formular.show();
        QApplication::setActiveWindow(&formular);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&formular));
        formular.cBarcode->setFocus();
        ASSERT_TRUE(formular.cBarcode->hasFocus());
    }

    void Stiskni(int klic, const QString& text, quint32 scan, Qt::KeyboardModifiers mod = Qt::NoModifier) {
        QKeyEvent stisk(QEvent::KeyPress, klic, mod, scan, 0, 0, text);
        QApplication::sendEvent(QApplication::focusWidget(), &stisk);
    }
    // What a reader sends on a Czech keyboard for a code of digits, capitals and "-".
    void Ctecka(const QString& kod) {
        for (QChar z : kod) {
            if (z.isDigit()) {
                const CeskaKlavesa& k = kCislicovaRada[(z.unicode() - u'0' + 9) % 10];
                Stiskni(k.klic, QString::fromUtf8(k.text), k.scan);
            } else if (z == u'-') {
                Stiskni(Qt::Key_Equal, QStringLiteral("="), 20);  // the minus key types "=" here
            } else {
                Stiskni(Qt::Key_A + (z.unicode() - u'A'), QString(z.toLower()), 0);
            }
        }
    }
    void Enter() { Stiskni(Qt::Key_Return, QStringLiteral("\r"), 36); }

    Formular formular;
    int dokonceno = 0;
    QStringList kody;
    TBarCodeEd helper{formular.cBarcode, [this] {
                          ++dokonceno;
                          kody.append(formular.cBarcode->text());
                      }};
};

TEST_F(BarCodeEdTest, CislicovaRadaDaCisliceIPriCeskemRozlozeni) {
    Ctecka(QStringLiteral("1234567890"));
    EXPECT_EQ(formular.cBarcode->text(), QStringLiteral("1234567890"));
    Ctecka(QStringLiteral("-AZ"));
    EXPECT_EQ(formular.cBarcode->text(), QStringLiteral("1234567890-AZ"));
    // With Shift the Czech digit row types digits itself; a numeric keypad digit passes as it is.
    Stiskni(Qt::Key_5, QStringLiteral("5"), 14, Qt::ShiftModifier);
    Stiskni(Qt::Key_7, QStringLiteral("7"), 79, Qt::KeypadModifier);
    Stiskni(Qt::Key_Period, QStringLiteral("."), 60);
    EXPECT_EQ(formular.cBarcode->text(), QStringLiteral("1234567890-AZ57."));
    EXPECT_EQ(dokonceno, 0);
}

TEST_F(BarCodeEdTest, EnterDokonciKodJednouAVychoziTlacitkoNestiskne) {
    Ctecka(QStringLiteral("00042"));
    EXPECT_FALSE(formular.ok->isDefault());  // switched off while the code is typed
    Enter();
    EXPECT_EQ(dokonceno, 1);
    EXPECT_EQ(kody, QStringList{QStringLiteral("00042")});
    EXPECT_EQ(formular.okStisknuto, 0);
    EXPECT_TRUE(formular.ok->isDefault());    // and given back
    EXPECT_TRUE(formular.dalsi->hasFocus());  // the next control in tab order
    EXPECT_TRUE(formular.isVisible());
}

TEST_F(BarCodeEdTest, OpusteniPoleDokonciJednouNezmenenePoleNic) {
    Ctecka(QStringLiteral("77"));
    formular.dalsi->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(dokonceno, 1);
    formular.cBarcode->setFocus(Qt::MouseFocusReason);
    formular.dalsi->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(dokonceno, 1);
    formular.cBarcode->setFocus(Qt::MouseFocusReason);
    Enter();  // nothing typed: Enter is the form's, its default button answers
    EXPECT_EQ(dokonceno, 1);
}

TEST_F(BarCodeEdTest, PotvrzeniFormulareDokonciKodAFormularZustane) {
    Ctecka(QStringLiteral("315"));
    formular.ok->click();
    EXPECT_EQ(dokonceno, 1);
    EXPECT_TRUE(formular.isVisible());
    EXPECT_EQ(formular.ModalResult(), mrNone);
    formular.ok->click();  // the code is done: now the form closes
    EXPECT_EQ(dokonceno, 1);
    EXPECT_FALSE(formular.isVisible());
    EXPECT_EQ(formular.result(), mrOk);
}

TEST_F(BarCodeEdTest, TlacitkoStornoKodZahodi) {
    Ctecka(QStringLiteral("999"));
    formular.storno->setFocus(Qt::MouseFocusReason);
    EXPECT_EQ(dokonceno, 0);
    EXPECT_TRUE(formular.cBarcode->text().isEmpty());
    EXPECT_FALSE(helper.ZmenaObsahu());
}

TEST(BarCodeEd, ZruseniOknaSRozepsanymKodem) {
    int dokonceno = 0;
    auto* formular = new Formular;
    formular->show();
    QApplication::setActiveWindow(formular);
    ASSERT_TRUE(QTest::qWaitForWindowActive(formular));
    formular->cBarcode->setFocus();
    new TBarCodeEd(formular->cBarcode, [&] { ++dokonceno; });  // owned by the field
    formular->cBarcode->setText(QStringLiteral("12"));
    delete formular;  // open, with the code half typed in the focused field
    EXPECT_LE(dokonceno, 1);
}

TEST(BarCodeEd, RetezeniObsluhAJejichNavrat) {
    Formular formular;
    int vlastniZmeny = 0;
    int vlastniKontroly = 0;
    QObject::connect(formular.cBarcode, &QLineEdit::textChanged, [&] { ++vlastniZmeny; });
    formular.OnCloseQuery = [&] {
        ++vlastniKontroly;
        return true;
    };
    {
        TBarCodeEd helper(formular.cBarcode, [] {});
        formular.cBarcode->setText(QStringLiteral("1"));
        formular.done(mrCancel);  // the field has no focus: the form's own check decides
        EXPECT_EQ(vlastniKontroly, 1);
    }
    EXPECT_EQ(vlastniZmeny, 1);
    formular.done(mrOk);
    EXPECT_EQ(vlastniKontroly, 2);

    QLineEdit samotne;  // a field outside a plug-in window: the helper does nothing
    TBarCodeEd nic(&samotne, [] {});
    samotne.setText(QStringLiteral("5"));
    EXPECT_FALSE(nic.ZmenaObsahu());
}

}  // namespace
