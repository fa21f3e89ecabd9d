// Writes pictures of the touch message box (each button kind) and of a keypad screen, for a look
// by eye:  screens_look <directory>
#include "plugin/screens/FazeStrom.h"
#include "plugin/screens/Klavesnice.h"
#include "plugin/screens/Meritko.h"
#include "plugin/screens/PomObrazovky.h"
#include "plugin/screens/frDialogForm.h"
#include "plugin/screens/frZakladniForm.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QTabWidget>
#include <QTreeWidget>

namespace {

void Uloz(QWidget& okno, const QString& soubor) {
    okno.show();
    QApplication::processEvents();
    okno.grab().save(soubor);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication aplikace(argc, argv);
    const QDir cil(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());

    const struct {
        TMsgDlgType druh;
        TDialogBtnType tlacitka;
        const char* text;
        const char* soubor;
    } dialogy[] = {
        {mtInformation, dOk, "Operace byla úspěšně ukončena.", "dialog_ok.png"},
        {mtConfirmation, dAnoNe, "Opravdu chcete zrušit zahájení operace?\r\rOperace 0010 – Soustružení",
         "dialog_anone.png"},
        {mtWarning, dAnoNeStorno,
         "Na pracovišti \"Lis hydraulický\" je již zahájená operace. Přejete si ji přerušit a zahájit novou? "
         "Příliš žluťoučký kůň úpěl ďábelské ódy.",
         "dialog_anonestorno.png"},
    };
    for (const auto& d : dialogy) {
        TDialogForm dialog(nullptr, nullptr);
        dialog.Rozloz(d.druh, d.tlacitka, QString::fromUtf8(d.text), true);
        Uloz(dialog, cil.filePath(QString::fromLatin1(d.soubor)));
    }

    QString dlouha;
    for (int i = 1; i <= 40; ++i) {
        dlouha += QStringLiteral("%1. řádek velmi dlouhé zprávy o chybě databáze\r").arg(i);
    }
    TDialogForm dlouhy(nullptr, nullptr);
    dlouhy.Rozloz(mtError, dOk, dlouha, true);
    Uloz(dlouhy, cil.filePath(QStringLiteral("dialog_dlouhy.png")));

    TZakladniForm obrazovka(nullptr, nullptr, nullptr);
    QTreeWidget* faze =
        VytvorStromFazi(&obrazovka, {"Číslo zaměstnance", "Heslo", "Pracoviště", "Potvrzení"});
    TZakladniForm::Umisti(faze, QRect(10, 10, 250, 620));
    PridejHodnotuFaze(faze, 0, QStringLiteral("42"));
    NastavAktualniFazi(faze, 1);
    auto* stranky = new QTabWidget(&obrazovka);
    stranky->setObjectName(QStringLiteral("PageControl1"));
    TZakladniForm::Umisti(stranky, QRect(270, 10, 744, 700));
    auto* klavesnicova = new QWidget;
    stranky->addTab(klavesnicova, QStringLiteral("TabSheet2"));
    auto* popisek = new QLabel(QStringLiteral("Přístupový kód"), klavesnicova);
    popisek->setObjectName(QStringLiteral("LabelNumberPanel"));
    popisek->setFont(TMeritko::Pismo(20, true));
    TZakladniForm::Umisti(popisek, QRect(150, 40, 400, 30));
    QLabel* displej = TKlavesnice::VytvorDisplej(klavesnicova);
    displej->setText(QStringLiteral("***"));
    TZakladniForm::Umisti(displej, QRect(150, 80, 400, 60));
    auto* klavesnice = new TKlavesnice(klavesnicova);
    klavesnice->SkryjDesetinnouCarku();
    klavesnice->move(TMeritko::Sk(QPoint(150, 160).x()), TMeritko::Sk(160));
    Uloz(obrazovka, cil.filePath(QStringLiteral("klavesnice.png")));
    ZakryjZalozky(stranky);
    Uloz(obrazovka, cil.filePath(QStringLiteral("klavesnice_zakryto.png")));
    return 0;
}
