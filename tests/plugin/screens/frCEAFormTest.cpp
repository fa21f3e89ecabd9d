// The plug-in's base window: accelerators, the actions menu, placement memory and closing.
#include "plugin/admin/fr_0_Plg.h"

#include "ModalAnswerer.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

namespace {

TEST(PriradAkceleratory, ExplicitniNejdrivPakPrvniVolnePismeno) {
    struct {
        QStringList titulky;
        QStringList cekane;
        QString zakazane;
    } const pripady[] = {
        // a taken first letter moves on to the next free one
        {{"Storno", "Soubor", "Seznam"}, {"&Storno", "S&oubor", "S&eznam"}, ""},
        // an explicit "&" keeps its letter and blocks it for everyone, also for earlier captions
        {{"Kód", "&Konec", "Kopie"}, {"Kó&d", "&Konec", "K&opie"}, ""},
        // lower case counts as its capital; letters with diacritics are never chosen
        {{"ček", "Čas"}, {"č&ek", "Č&as"}, ""},
        // every line of a caption gets its own letter
        {{"Dobré\nkusy", "Datum"}, {"&Dobré\n&kusy", "D&atum"}, ""},
        // forbidden letters are skipped; a line without a free letter stays as it is
        {{"Ano", "AAA", "123"}, {"A&no", "AAA", "123"}, "A"},
    };
    for (const auto& p : pripady) {
        QStringList titulky = p.titulky;
        QSet<QChar> pole;
        QSet<QChar> zakazane;
        for (QChar z : p.zakazane) {
            zakazane.insert(z);
        }
        PriradAkceleratory(titulky, pole, zakazane);
        EXPECT_EQ(titulky, p.cekane) << p.titulky.join(u'|').toStdString();
    }
}

// A window of the shapes doplnLabely works on.
class OknoSPopisky : public TfrCEAForm {
  public:
    OknoSPopisky() : TfrCEAForm(nullptr, nullptr) {
        auto* pole = new QLineEdit(this);
        popisekPole = new QLabel(QStringLiteral("Číslo:"), this);
        popisekPole->setBuddy(pole);
        popisekBezPole = new QLabel(QStringLiteral("Nadpis"), this);
        stranky = new QTabWidget(this);
        stranky->addTab(new QWidget, QStringLiteral("Hlavní"));
        stranky->addTab(new QWidget, QStringLiteral("COM port"));
        ok = new QPushButton(QStringLiteral("&OK"), this);
        zaskrtavatko = new QCheckBox(QStringLiteral("Stopky"), this);
        dotykove = new QToolButton(this);
        dotykove->setText(QStringLiteral("Zpět"));
    }
    QLabel* popisekPole;
    QLabel* popisekBezPole;
    QTabWidget* stranky;
    QPushButton* ok;
    QCheckBox* zaskrtavatko;
    QToolButton* dotykove;
};

TEST(TfrCEAForm, DoplnLabelyNaOvladacichPriZobrazeni) {
    OknoSPopisky okno;
    okno.zakazaneZnaky.insert(u'H');
    okno.show();
    EXPECT_EQ(okno.popisekPole->text(), QStringLiteral("Čí&slo:"));  // "Č" and "í" are no ASCII letters
    EXPECT_EQ(okno.popisekBezPole->text(), QStringLiteral("Nadpis"));
    EXPECT_EQ(okno.stranky->tabText(0), QStringLiteral("H&lavní"));
    EXPECT_EQ(okno.stranky->tabText(1), QStringLiteral("&COM port"));
    EXPECT_EQ(okno.ok->text(), QStringLiteral("&OK"));
    EXPECT_EQ(okno.zaskrtavatko->text(), QStringLiteral("S&topky"));
    EXPECT_EQ(okno.dotykove->text(), QStringLiteral("Zpět"));
    EXPECT_TRUE(okno.Pole.contains(u'O'));
}

QStringList PolozkyMenu(const QMenu* menu) {
    QStringList polozky;
    for (QAction* a : menu->actions()) {
        polozky.append(a->menu() != nullptr
                           ? QStringLiteral("[%1: %2]").arg(a->text(), PolozkyMenu(a->menu()).join(u','))
                           : a->text());
    }
    return polozky;
}

TEST(TfrCEAForm, MenuAkciSKategoriemiAPodmenu) {
    TfrCEAForm okno(nullptr, nullptr);
    okno.PridejAkci(QStringLiteral("ActionPrvni"), QStringLiteral("První"));
    okno.PridejAkci(QStringLiteral("ActionTisk"), QStringLiteral("Tisky"), QStringLiteral("Tisk"));
    okno.PridejAkci(QStringLiteral("ActionTiskPruvodky"), QStringLiteral("Průvodka"), QStringLiteral("Tisk"));
    okno.PridejAkci(QStringLiteral("ActionTiskPostupu"), QStringLiteral("Postup"), QStringLiteral("Tisk"));
    okno.PridejAkci(QStringLiteral("ActionSkryta"), QStringLiteral("Skrytá"), QStringLiteral("NO_PopupMenu"));
    okno.PridejAkci(QStringLiteral("ActionDruha"), QStringLiteral("Druhá"));
    okno.PridejAkci(QStringLiteral("ActionOstatni"), QStringLiteral("Ostatní"), QStringLiteral("X"));
    okno.PridejAkci(QStringLiteral("ActionTreti"), QStringLiteral("Třetí"), QStringLiteral("X"));
    okno.show();
    EXPECT_EQ(PolozkyMenu(okno.PopupMenuEdit),
              QStringList({"První", "[Tisky: Průvodka,Postup]", "Druhá", "[Ostatní: Třetí]"}));
    EXPECT_TRUE(okno.SpeedButtonAkce->isVisible());
    EXPECT_EQ(okno.SpeedButtonAkce->text(), QString());  // cleared at show
    EXPECT_EQ(okno.SpeedButtonAkce->geometry().bottom(), okno.rect().bottom());
    EXPECT_EQ(okno.SpeedButtonAkce->x(), 0);
}

TEST(TfrCEAForm, BezPolozekMenuBezTlacitkaAkci) {
    TfrCEAForm okno(nullptr, nullptr);
    okno.PridejAkci(QStringLiteral("ActionSkryta"), QStringLiteral("Skrytá"), QStringLiteral("NO_PopupMenu"));
    okno.show();
    EXPECT_TRUE(okno.PopupMenuEdit->isEmpty());
    EXPECT_FALSE(okno.SpeedButtonAkce->isVisible());
}

class OknoSPameti : public TfrCEAForm {
    Q_OBJECT
  public:
    OknoSPameti() : TfrCEAForm(nullptr, nullptr) {}
};

TEST(TfrCEAForm, UmisteniSiPamatujeTrida) {
    {
        OknoSPameti okno;
        okno.show();
        okno.setGeometry(40, 50, 500, 300);
    }
    {
        OknoSPameti okno;
        okno.show();
        EXPECT_EQ(okno.geometry(), QRect(40, 50, 500, 300));
        okno.showMaximized();
    }
    {
        OknoSPameti okno;
        okno.show();
        EXPECT_TRUE(okno.isMaximized());
        okno.SaveHistory = false;
    }
    {
        OknoSPameti okno;
        okno.show();
        EXPECT_TRUE(okno.isMaximized());  // the last window kept nothing
    }
}

TEST(TfrCEAForm, ZavreniProchaziKontrolou) {
    TfrCEAForm okno(nullptr, nullptr);
    bool povolit = false;
    int dotazu = 0;
    okno.OnCloseQuery = [&] {
        ++dotazu;
        return povolit;
    };
    ModalAnswerer odpovedi;
    odpovedi.then([&](QWidget*) {
        okno.done(mrOk);
        EXPECT_TRUE(okno.isVisible());
        EXPECT_EQ(okno.ModalResult(), mrNone);
        povolit = true;
        okno.close();  // the close box
    });
    EXPECT_EQ(okno.exec(), mrCancel);
    EXPECT_EQ(dotazu, 2);
}

TEST(ZpravaPlg, TitulekATlacitkaPodleDruhu) {
    struct {
        TMsgDlgType druh;
        int tlacitka;
        const char* titulek;
        QStringList popisky;
        const char* stisknout;
        int vysledek;
    } const pripady[] = {
        {mtConfirmation,
         mbYes | mbNo | mbCancel,
         "Quintor - Potvrzení",
         {"&Ano", "&Ne", "&Storno"},
         "&Ne",
         mrNo},
        {mtWarning, mbYes | mbNo, "Quintor - Upozornění", {"&Ano", "&Ne"}, "&Ano", mrYes},
        {mtError, mbOK, "Quintor - Chyba", {"OK"}, "OK", mrOk},
        {mtInformation, mbOK, "Quintor - Informace", {"OK"}, "", mrOk},  // the close box of a lone "OK"
    };
    for (const auto& p : pripady) {
        QString titulek;
        QStringList popisky;
        ModalAnswerer odpovedi;
        odpovedi.then([&](QWidget* okno) {
            titulek = okno->windowTitle();
            QAbstractButton* stisknout = nullptr;
            for (QAbstractButton* b : okno->findChildren<QAbstractButton*>()) {
                popisky.append(b->text());
                if (b->text() == QLatin1String(p.stisknout)) {
                    stisknout = b;
                }
            }
            if (stisknout != nullptr) {
                stisknout->click();
            } else {
                okno->close();
            }
        });
        EXPECT_EQ(ZpravaPlg(QStringLiteral("Uložit změny?"), p.druh, p.tlacitka), p.vysledek) << p.titulek;
        EXPECT_EQ(titulek.toStdString(), p.titulek);
        popisky.sort();
        QStringList cekane = p.popisky;
        cekane.sort();
        EXPECT_EQ(popisky, cekane) << p.titulek;
    }
}

}  // namespace

#include "frCEAFormTest.moc"
