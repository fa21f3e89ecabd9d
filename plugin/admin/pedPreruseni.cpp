#include "plugin/admin/pedPreruseni.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include "plugin/admin/PomFunkPlg.h"
#include "plugin/schema/plgTabulky.h"

PLG_REGISTRUJ_EDITOR(TfrmPlgEditor_preruseni, &TfrmPlgEditor::Spust<TfrmPlgEditor_preruseni>);

const TplgTabulkaDef& TfrmPlgEditor_preruseni::TabulkaEditoru() {
    return TabulkaPluginu(t_CisPreruseni);
}

TfrmPlgEditor_preruseni::TfrmPlgEditor_preruseni(const TQuintor& quintor, TplgRezimEditoru rezim,
                                                 const com::Variant& idRadku, QWidget* parent)
    : TfrmPlgEditor_Mervan(quintor, TabulkaEditoru(), rezim, idRadku, parent) {
    setObjectName(QStringLiteral("frmPlgEditor_preruseni"));
    setWindowTitle(QStringLiteral("Kód přerušení"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    resize(546, 219);
    setFixedWidth(552);
    PageControl->setTabText(0, QStringLiteral("Hlavní"));
    auto* formular = new QFormLayout(TabSheet1);
    labelKod = new QLabel(TabSheet1);
    labelKod->setObjectName(QStringLiteral("labelKod"));
    cKod = new QLineEdit(TabSheet1);
    cKod->setObjectName(QStringLiteral("cKod"));
    LabelNazev = new QLabel(TabSheet1);
    LabelNazev->setObjectName(QStringLiteral("LabelNazev"));
    cNazev = new QLineEdit(TabSheet1);
    cNazev->setObjectName(QStringLiteral("cNazev"));
    labelKod->setBuddy(cKod);
    LabelNazev->setBuddy(cNazev);
    formular->addRow(labelKod, cKod);
    formular->addRow(LabelNazev, cNazev);
    Navaz(labelKod, cKod, "Kod");
    Navaz(LabelNazev, cNazev, "Nazev");
}

bool TfrmPlgEditor_preruseni::Validace() {
    if (!TfrmPlgEditor_Mervan::Validace())
        return false;
    if (OrezMezery(DataSource->hodnota("Kod").toString()).empty()) {
        Quintor().ShowInfo("Kód musí být vyplněn");
        return false;
    }
    return true;
}
