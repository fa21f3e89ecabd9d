#include "kit/frmPrekladyPluginu.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "kit/TPluginKonfigBase.h"
#include "kit/TplgAplikace.h"
#include "kit/plgOkna.h"

QString TfrmPrekladyPluginu::Text(const TPluginKonfigBase& konfig, TplgRezimPrekladu rezim) {
    const QString knihovna = QString::fromStdString(konfig.PluginJazykoveDLL_Ext(TplgAplikace::Jazyk()));
    const QString kam = rezim == TplgRezimPrekladu::DoJazykoveKnihovny
                            ? QStringLiteral("Překlady se ukládají do jazykové knihovny %1.").arg(knihovna)
                            : QStringLiteral("Překlady se spravují na webu výrobce pluginu.");
    return QStringLiteral("Plugin %1 nemá žádné překlady: jeho texty jsou česky.\n%2")
        .arg(QString::fromStdString(konfig.GetPluginVerejneJmeno()), kam);
}

TfrmPrekladyPluginu::TfrmPrekladyPluginu(const TPluginKonfigBase& konfig, TplgRezimPrekladu rezim,
                                         QWidget* rodic)
    : QDialog(rodic) {
    setObjectName("frmPrekladyPluginu");
    setWindowTitle(QStringLiteral("Překlady pluginu"));
    auto* text = new QLabel(Text(konfig, rezim), this);
    text->setObjectName("lblText");
    auto* tlacitka = new QDialogButtonBox(this);
    tlacitka->addButton(QStringLiteral("Zavřít"), QDialogButtonBox::AcceptRole)->setObjectName("btnZavrit");
    connect(tlacitka, &QDialogButtonBox::accepted, this, &QDialog::accept);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(text);
    layout->addWidget(tlacitka);
}

void TfrmPrekladyPluginu::go(const TPluginKonfigBase& konfig, TplgRezimPrekladu rezim) {
    plgVyzadujOkna();
    TfrmPrekladyPluginu okno(konfig, rezim, plgRodicOken());
    okno.exec();
}
