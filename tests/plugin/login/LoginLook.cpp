// Pictures of the login screens, the lists, the work report and the switch-off dialog on the demo
// database, for a look by eye:  login_look <directory>   (not a test; writes PNG files)
#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdlib>
#include <iostream>

#include "com/ClassRegistry.h"
#include "core/Host.h"
#include "core/HostDatabase.h"
#include "core/HostServices.h"
#include "plugin/engine/GData.h"
#include "plugin/screens/DotykoveTlacitko.h"
#include "plugin/screens/Klavesnice.h"
#include "plugin/screens/frPrihlaseniForm.h"
#include "plugin/screens/frPrihlaseniSP.h"
#include "plugin/screens/frVykazPraceForm.h"
#include "plugin/screens/frVypnutiLCD.h"
#include "plugin/screens/pfrKooperace.h"
#include "plugin/screens/pfrRozpracovaneOperace.h"
#include "tsql/tsql.h"
#include "ui/HostWindows.h"

namespace {

QDir cil;

void Uloz(QWidget& okno, const char* soubor) {
    okno.show();
    QApplication::processEvents();
    okno.grab().save(cil.filePath(QString::fromLatin1(soubor)));
}

void Stiskni(TKlavesnice* klavesnice, const char* klavesy) {
    for (const char* k = klavesy; *k; ++k) {
        klavesnice->Tlacitko(QChar::fromLatin1(*k))->click();
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication aplikace(argc, argv);
    cil = QDir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QDir::currentPath());
    QTemporaryDir adresar;
    setenv(com::ClassRegistry::kPathVariable,
           adresar.filePath(QStringLiteral("classes.reg")).toUtf8().constData(), 1);
    tsql::Session session(adresar.filePath(QStringLiteral("demo.db")).toStdString());
    host::HostDatabase::createSchema(session);
    host::HostDatabase::loadDemoData(session);
    host::Host hostitel(session);
    host::HostWindows okna(hostitel);
    host::PluginLibrary& plugin = hostitel.loadPlugin(TAKTORA_PLUGIN_PATH);
    host::CallContext instalace;
    instalace.browseNumber = 871;
    instalace.actionNumber = -3;
    hostitel.run(plugin, instalace);
    auto sluzby = com::ComPtr<IQuintor>::attach(new host::HostServices(hostitel, host::CallContext{}));
    IQuintor* q = sluzby.get();
    TQuintor(q).RunSqlBatch("UPDATE MTab_LCDKonfigurace SET PozadovatHeslo=0, HesloLCDQuit=NULL WHERE ID=0");

    {
        TPrihlaseniForm form(nullptr, q, nullptr);
        Uloz(form, "prihlaseni_0_cislo.png");
        Stiskni(form.CalcPanel, "101O");
        Uloz(form, "prihlaseni_2_pracoviste.png");
        form.findChild<QAbstractButton*>(QStringLiteral("TlacitkoPracoviste3"))->click();
        Uloz(form, "prihlaseni_3_potvrzeni.png");
    }
    TQuintor(q).RunSqlBatch(
        "UPDATE MTab_LCDKonfigurace SET PozadovatHeslo=1, SjednPracDleSloupce=1,"
        " SysNazSlSjedPracov=N'_SkupinaPracovist' WHERE ID=0");
    {
        TPrihlaseniForm form(nullptr, q, nullptr);
        form.show();
        QApplication::processEvents();
        Stiskni(form.CalcPanel, "101O123");
        Uloz(form, "prihlaseni_1_heslo.png");
        form.NastavFazi(TPrihlaseniForm::fPracoviste);
        Uloz(form, "prihlaseni_2_skupiny.png");
    }
    TQuintor(q).RunSqlBatch(
        "UPDATE MTab_LCDKonfigurace SET ZpusobPrihlaseni=1, SjednPracDleSloupce=0 WHERE ID=0");
    {
        TPrihlaseniForm form(nullptr, q, nullptr);
        Uloz(form, "prihlaseni_0_cip.png");
        TPrihlaseniSP sp(nullptr, q, nullptr);
        Uloz(sp, "spolupracovnik_0_cip.png");
    }
    TQuintor(q).RunSqlBatch("UPDATE MTab_LCDKonfigurace SET ZpusobPrihlaseni=0, HesloLCDQuit=7 WHERE ID=0");
    {
        TVypnutiLCDForm vypnuti(nullptr, q, nullptr);
        vypnuti.show();
        QApplication::processEvents();
        Stiskni(vypnuti.CalcPanel, "7");
        Uloz(vypnuti, "vypnuti_0_heslo.png");
        Stiskni(vypnuti.CalcPanel, "O");
        Uloz(vypnuti, "vypnuti_1_potvrzeni.png");
    }
    {
        std::unique_ptr<TGlobalData> gd = TGlobalData::PrihlaseniBezHesla(q, 101, 0, 0, 0);
        TVykazPraceForm vykaz(nullptr, q, gd.get());
        vykaz.Spocitej();
        Uloz(vykaz, "vykaz_denni.png");
        vykaz.SpeedButtonMesicni->click();
        Uloz(vykaz, "vykaz_mesicni.png");
    }
    {
        TRozpracovaneOperaceForm rozpracovane(nullptr, q, nullptr);
        Uloz(rozpracovane, "rozpracovane.png");
        TKooperaceForm kooperace(nullptr, q, nullptr);
        Uloz(kooperace, "kooperace.png");
    }
    std::cout << "Obrázky jsou v " << cil.absolutePath().toStdString() << "\n";
    return 0;
}
