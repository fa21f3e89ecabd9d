#include "plugin/admin/pedFiltrPracovist.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "plugin/admin/PomFunkPlg.h"
#include "plugin/schema/plgTabulky.h"

PLG_REGISTRUJ_EDITOR(TfrmPlgEditor_filtrPracovist, &TfrmPlgEditor::Spust<TfrmPlgEditor_filtrPracovist>);

const TplgTabulkaDef& TfrmPlgEditor_filtrPracovist::TabulkaEditoru() {
    return TabulkaPluginu(t_CisPCFiltrPracovist);
}

TfrmPlgEditor_filtrPracovist::TfrmPlgEditor_filtrPracovist(const TQuintor& quintor, TplgRezimEditoru rezim,
                                                           const com::Variant& idRadku, QWidget* parent)
    : TfrmPlgEditor_Mervan(quintor, TabulkaEditoru(), rezim, idRadku, parent) {
    setObjectName(QStringLiteral("frmPlgEditor_filtrPracovist"));
    setWindowTitle(QStringLiteral("Filtr pracovišť na počítač"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(546, 337);
    setFixedWidth(552);
    PageControl->setTabText(0, QStringLiteral("Hlavní"));
    auto* formular = new QFormLayout(TabSheet1);
    auto edit = [&](const char* jmeno) {
        auto* e = new QLineEdit(TabSheet1);
        e->setObjectName(QString::fromLatin1(jmeno));
        return e;
    };
    auto popisek = [&](const char* text, QWidget* buddy) {
        auto* l = new QLabel(QString::fromUtf8(text), TabSheet1);
        l->setBuddy(buddy);
        return l;
    };
    cNazevPocitace = edit("cNazevPocitace");
    LabelNazev = popisek("", cNazevPocitace);
    LabelNazev->setObjectName(QStringLiteral("LabelNazev"));
    cStredisko = edit("cStredisko");
    cPracoviste = edit("cPracoviste");
    cPracovisteNazev = edit("cPracovisteNazev");
    formular->addRow(LabelNazev, cNazevPocitace);
    formular->addRow(popisek("Středisko:", cStredisko), cStredisko);
    formular->addRow(popisek("Pracoviště:", cPracoviste), cPracoviste);
    formular->addRow(popisek("Název pracoviště:", cPracovisteNazev), cPracovisteNazev);
    Navaz(LabelNazev, cNazevPocitace, "NazevPocitace");
    TOvladaceNapoje ovladace;
    ovladace.combos = {cStredisko, cPracoviste, cPracovisteNazev};
    NapojPracoviste = napojovatko->NapojKatalogDB("CPraco", kPrehledPracovist, {}, "Pracoviště", ovladace,
                                                  "IDPracoviste", DataSource);
    for (QLineEdit* e : {cStredisko, cPracoviste, cPracovisteNazev})
        e->setToolTip(QStringLiteral("Pracoviště, které na počítači zafiltrovat."));
}

bool TfrmPlgEditor_filtrPracovist::Validace() {
    if (!TfrmPlgEditor_Mervan::Validace())
        return false;
    if (OrezMezery(DataSource->hodnota("NazevPocitace").toString()).empty()) {
        Quintor().ShowInfo("Název počítače musí být vyplněn.");
        return false;
    }
    const com::Variant pracoviste = DataSource->hodnota("IDPracoviste");
    if (pracoviste.isNullOrEmpty() || pracoviste.toInt() == 0) {
        Quintor().ShowInfo("Pracoviště musí být vyplněno.");
        return false;
    }
    return true;
}
