#include "FazeStrom.h"

#include "Meritko.h"

#include <QHeaderView>
#include <QRegularExpression>
#include <QTreeWidget>

QTreeWidget* VytvorStromFazi(QWidget* parent, const QStringList& Faze, const QString& jmeno) {
    auto* strom = new QTreeWidget(parent);
    strom->setObjectName(jmeno);
    strom->setHeaderHidden(true);
    strom->setColumnCount(1);
    strom->setRootIsDecorated(false);
    strom->setItemsExpandable(false);
    strom->setIndentation(TMeritko::Sk(18));
    strom->setEditTriggers(QAbstractItemView::NoEditTriggers);
    strom->setSelectionMode(QAbstractItemView::NoSelection);
    strom->setFocusPolicy(Qt::NoFocus);
    strom->setFont(TMeritko::Pismo(18));
    strom->setEnabled(false);
    QPalette paleta = strom->palette();
    const QColor plocha = paleta.color(QPalette::Active, QPalette::Button);
    for (auto skupina : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        paleta.setColor(skupina, QPalette::Base, plocha);
        paleta.setColor(skupina, QPalette::Text, Qt::black);
    }
    strom->setPalette(paleta);
    for (const QString& faze : Faze) {
        strom->addTopLevelItem(new QTreeWidgetItem(QStringList{faze}));
    }
    return strom;
}

QTreeWidgetItem* FazeUzel(QTreeWidget* Strom, int Pozice) {
    if (Strom == nullptr || Pozice < 0 || Pozice >= Strom->topLevelItemCount()) {
        return nullptr;
    }
    return Strom->topLevelItem(Pozice);
}

void SmazHodnotyFazi(QTreeWidget* Strom, int OdPozice) {
    if (Strom == nullptr) {
        return;
    }
    for (int i = std::max(OdPozice, 0); i < Strom->topLevelItemCount(); ++i) {
        qDeleteAll(Strom->topLevelItem(i)->takeChildren());
    }
    Strom->viewport()->update();
}

void PridejHodnotuFaze(QTreeWidget* Strom, int Pozice, const QString& Text) {
    QTreeWidgetItem* faze = FazeUzel(Strom, Pozice);
    if (faze == nullptr) {
        return;
    }
    static const QRegularExpression kKonecRadku(QStringLiteral("\r\n|\r|\n"));
    for (const QString& radek : Text.split(kKonecRadku)) {
        faze->addChild(new QTreeWidgetItem(QStringList{radek}));
    }
    faze->setExpanded(true);
}

namespace {

void PridejDoPotvrzeni(const QTreeWidgetItem* polozka, int uroven, QString& text) {
    text += QString(3 * uroven, u' ') + polozka->text(0) + u'\r';
    for (int i = 0; i < polozka->childCount(); ++i) {
        PridejDoPotvrzeni(polozka->child(i), uroven + 1, text);
    }
}

}  // namespace

QString TextPotvrzeni(QTreeWidget* Strom, int Pozice) {
    QString text;
    if (Strom == nullptr) {
        return text;
    }
    const int konec = std::min(Pozice, Strom->topLevelItemCount());
    for (int i = 0; i < konec; ++i) {
        PridejDoPotvrzeni(Strom->topLevelItem(i), 0, text);
    }
    return text;
}

void NastavAktualniFazi(QTreeWidget* Strom, int Faze) {
    if (Strom == nullptr) {
        return;
    }
    for (int i = 0; i < Strom->topLevelItemCount(); ++i) {
        QTreeWidgetItem* polozka = Strom->topLevelItem(i);
        QFont pismo = Strom->font();
        pismo.setBold(i == Faze);
        polozka->setFont(0, pismo);
        polozka->setForeground(0, QBrush(Qt::black));
    }
}
