#include "kit/frmOPluginu.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/TPluginKonfigBase.h"
#include "kit/TplgAplikace.h"
#include "kit/plgOkna.h"
#include "kit/plgVerze.h"

namespace {

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

}  // namespace

QString TfrmOPluginu::Text(const TPluginKonfigBase& k) {
    QStringList radky;
    radky << q(k.GetPluginVerejneJmeno());
    if (!k.GetPluginTechnickyPopis().empty())
        radky << q(k.GetPluginTechnickyPopis());
    radky << QStringLiteral("Systémové jméno: %1").arg(q(k.FPluginSystemoveJmeno))
          << QStringLiteral("Třída: %1").arg(q(k.ProgId()))
          << QStringLiteral("Verze: %1 (%2)")
                 .arg(q(plgVerzeText(k.FPluginVerze)), q(plgVerze12(k.FPluginVerze)));
    if (k.FPluginMinimalniPozadovanaVerzeQuintoru)
        radky << QStringLiteral("Minimální verze Quintoru: %1")
                     .arg(q(plgVerzeText(k.FPluginMinimalniPozadovanaVerzeQuintoru)));
    if (k.FPluginMinimalniPozadovanaVerzeQuintoru_ver3)
        radky << QStringLiteral("Minimální verze Quintoru 3: %1")
                     .arg(q(plgVerzeText(k.FPluginMinimalniPozadovanaVerzeQuintoru_ver3)));
    radky << QStringLiteral("Minimální verze SQL Serveru: %1")
                 .arg(q(plgVerzeSQLText(k.FPluginMinimalniPozadovanaVerzeSQLServeru)));
    if (!k.PartnerIdentification().empty())
        radky << q(k.PartnerIdentification());
    return radky.join('\n');
}

TfrmOPluginu::TfrmOPluginu(const TPluginKonfigBase& konfig, QWidget* rodic) : QDialog(rodic) {
    setObjectName("frmOPluginu");
    setWindowTitle(QStringLiteral("O pluginu %1").arg(q(konfig.GetPluginVerejneJmeno())));
    if (!TplgAplikace::Ikona().isNull())
        setWindowIcon(TplgAplikace::Ikona());
    auto* text = new QLabel(Text(konfig), this);
    text->setObjectName("lblText");
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* tlacitka = new QDialogButtonBox(this);
    auto* zavrit = tlacitka->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::AcceptRole);
    zavrit->setObjectName("btnZavrit");
    connect(tlacitka, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(tlacitka);
}

void TfrmOPluginu::go(const TPluginKonfigBase& konfig) {
    plgVyzadujOkna();
    TfrmOPluginu okno(konfig, plgRodicOken());
    okno.exec();
}
