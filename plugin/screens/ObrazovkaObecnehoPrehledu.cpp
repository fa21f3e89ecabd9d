#include "plugin/screens/ObrazovkaObecnehoPrehledu.h"

#include "plugin/engine/GData.h"
#include "plugin/screens/DotykoveTlacitko.h"
#include "plugin/screens/Meritko.h"
#include "plugin/screens/PomObrazovky.h"
#include "plugin/screens/RazeniPrehledu.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QSettings>

namespace {

// OLE date (days since 1899-12-30) as a local date and time.
QDateTime ZOleData(double dny) {
    const QDateTime zaklad(QDate(1899, 12, 30), QTime(0, 0));
    return zaklad.addMSecs(static_cast<qint64>(std::llround(dny * 86400000.0)));
}

QVariant HodnotaBunky(const com::Variant& hodnota, TDruhSloupce druh) {
    if (hodnota.isNull()) {
        return {};
    }
    switch (druh) {
        case TDruhSloupce::Cislo:
        case TDruhSloupce::CeleCislo:
            return hodnota.toDouble();
        case TDruhSloupce::Datum:
            return ZOleData(hodnota.toDate());
        default:
            return QString::fromStdString(hodnota.toString());
    }
}

QString TextBunky(const QVariant& hodnota, TDruhSloupce druh) {
    if (!hodnota.isValid()) {
        return {};
    }
    const QLocale mistni;
    switch (druh) {
        case TDruhSloupce::CeleCislo:
            return mistni.toString(static_cast<qlonglong>(std::llround(hodnota.toDouble())));
        case TDruhSloupce::Cislo: {
            QString text = mistni.toString(hodnota.toDouble(), 'f', 2);
            return text;
        }
        case TDruhSloupce::Datum: {
            const QDateTime cas = hodnota.toDateTime();
            return cas.time() == QTime(0, 0) ? cas.toString(QStringLiteral("dd.MM.yyyy"))
                                             : cas.toString(QStringLiteral("dd.MM.yyyy hh:mm:ss"));
        }
        default:
            return hodnota.toString();
    }
}

QSettings NastaveniRozlozeni() {
    return QSettings(QSettings::UserScope, QStringLiteral("Mervan"), QStringLiteral("Taktrum_v6"));
}

}  // namespace

bool TRadekPrehledu::operator<(const QTreeWidgetItem& jiny) const {
    const int sloupec = treeWidget() != nullptr ? treeWidget()->sortColumn() : 0;
    const auto druh = static_cast<TDruhSloupce>(data(sloupec, TObrazovkaObecnehoPrehledu::RoleDruhu).toInt());
    return TRazeniPrehledu::PorovnejBunky(text(sloupec), jiny.text(sloupec), druh) < 0;
}

TObrazovkaObecnehoPrehledu::TObrazovkaObecnehoPrehledu(QWidget* AOwner, IQuintor* aQuintor, TGlobalData* aGD,
                                                       TDefiniceObecnehoPrehledu Definice)
    : TZakladniForm(AOwner, aQuintor, aGD), FDefinice(std::move(Definice)) {
    setWindowTitle(FDefinice.Nadpis);
    LabelNadpis = new QLabel(FDefinice.Nadpis, this);
    LabelNadpis->setObjectName(QStringLiteral("LabelNadpis"));
    LabelNadpis->setFont(TMeritko::Pismo(26, true));
    Umisti(LabelNadpis, QRect(20, 10, 820, 60));

    dxTreeList1 = new QTreeWidget(this);
    dxTreeList1->setObjectName(QStringLiteral("dxTreeList1"));
    dxTreeList1->setRootIsDecorated(false);
    dxTreeList1->setSelectionBehavior(QAbstractItemView::SelectRows);
    dxTreeList1->setSelectionMode(QAbstractItemView::SingleSelection);
    dxTreeList1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    dxTreeList1->setUniformRowHeights(true);
    dxTreeList1->setHorizontalScrollMode(QAbstractItemView::ScrollPerPixel);
    dxTreeList1->header()->setSectionsMovable(true);
    dxTreeList1->header()->setStretchLastSection(false);
    dxTreeList1->header()->setSortIndicatorShown(true);
    dxTreeList1->header()->setSectionsClickable(true);
    if (PrebiratFontyPrehledu) {
        dxTreeList1->setFont(font());
    } else {
        dxTreeList1->setFont(TMeritko::Pismo(13, true));
        dxTreeList1->header()->setFont(TMeritko::Pismo(16, true));
        dxTreeList1->setStyleSheet(QStringLiteral("QTreeView::item { height: %1px; }").arg(TMeritko::Sk(29)));
    }
    Umisti(dxTreeList1, QRect(10, 80, 904, 580));
    connect(dxTreeList1->header(), &QHeaderView::sectionClicked, this, [this](int sloupec) {
        const Qt::SortOrder poradi = dxTreeList1->sortColumn() == sloupec &&
                                             dxTreeList1->header()->sortIndicatorOrder() == Qt::AscendingOrder
                                         ? Qt::DescendingOrder
                                         : Qt::AscendingOrder;
        dxTreeList1->sortItems(sloupec, poradi);
        dxTreeList1->header()->setSortIndicator(sloupec, poradi);
    });

    SpeedButtonUp = new TDotykoveTlacitko(QStringLiteral("SpeedButtonUp"), QStringLiteral("▲"), this,
                                          QRect(924, 80, 90, 140), 28);
    SpeedButtonDown = new TDotykoveTlacitko(QStringLiteral("SpeedButtonDown"), QStringLiteral("▼"), this,
                                            QRect(924, 230, 90, 140), 28);
    SpeedButtonLeft = new TDotykoveTlacitko(QStringLiteral("SpeedButtonLeft"), QStringLiteral("◀"), this,
                                            QRect(924, 380, 90, 135), 28);
    SpeedButtonRight = new TDotykoveTlacitko(QStringLiteral("SpeedButtonRight"), QStringLiteral("▶"), this,
                                             QRect(924, 525, 90, 135), 28);
    SpeedButtonOdhlasit = new TDotykoveTlacitko(QStringLiteral("SpeedButtonOdhlasit"), QStringLiteral("Zpět"),
                                                this, QRect(864, 670, 150, 80), 20);
    connect(SpeedButtonUp, &QAbstractButton::clicked, this, chranene([this] { StrankaNahoru(dxTreeList1); }));
    connect(SpeedButtonDown, &QAbstractButton::clicked, this, chranene([this] { StrankaDolu(dxTreeList1); }));
    connect(SpeedButtonLeft, &QAbstractButton::clicked, this,
            chranene([this] { StrankaVlevo(dxTreeList1); }));
    connect(SpeedButtonRight, &QAbstractButton::clicked, this,
            chranene([this] { StrankaVpravo(dxTreeList1); }));
    NastavModalniVysledek(SpeedButtonOdhlasit, mrCancel);
}

TObrazovkaObecnehoPrehledu::~TObrazovkaObecnehoPrehledu() {
    if (FPripraveno) {
        UlozRozlozeni();
    }
}

void TObrazovkaObecnehoPrehledu::Priprav() {
    ZaregistrujPrehled();
    VytvorSloupce();
    ObnovRozlozeni();
    FPripraveno = true;
}

void TObrazovkaObecnehoPrehledu::ZaregistrujPrehled() {
    if (CisloObecnehoPrehledu(Host(), FDefinice.JmenoView, false) >= 0) {
        return;
    }
    RegistrujObecnyPrehled(Host(), FDefinice.JmenoView, FDefinice.TextView, FDefinice.Skupina,
                           FDefinice.Nazev, FDefinice.Atributy);
}

void TObrazovkaObecnehoPrehledu::VytvorSloupce() {
    FSloupce.clear();
    for (const TSloupecPrehledu& s : NactiDefiniciPrehledu(Host(), FDefinice.JmenoView, false)) {
        if (s.Viditelny) {
            FSloupce.push_back(s);
        }
    }
    dxTreeList1->clear();
    dxTreeList1->setColumnCount(static_cast<int>(FSloupce.size()));
    QStringList titulky;
    for (const TSloupecPrehledu& s : FSloupce) {
        titulky << QString::fromStdString(s.Atribut.UserName);
    }
    dxTreeList1->setHeaderLabels(titulky);
    const int sirkaX = QFontMetrics(dxTreeList1->font()).horizontalAdvance(QLatin1Char('X'));
    for (int i = 0; i < static_cast<int>(FSloupce.size()); ++i) {
        const TSloupecPrehledu& s = FSloupce[static_cast<size_t>(i)];
        QTreeWidgetItem* hlavicka = dxTreeList1->headerItem();
        hlavicka->setData(
            i, Qt::UserRole,
            QString::fromStdString(FDefinice.JmenoView + "_" + s.Atribut.SysName));  // column name
        dxTreeList1->setColumnWidth(i, std::max(1, s.Atribut.Sirka) * sirkaX);
    }
}

void TObrazovkaObecnehoPrehledu::NactiRadky() {
    dxTreeList1->setUpdatesEnabled(false);
    dxTreeList1->setSortingEnabled(false);
    dxTreeList1->clear();
    TQuQuery dotaz = Host().OpenSqlQuery(FDefinice.DotazRadku);
    QList<QTreeWidgetItem*> radky;
    for (; !dotaz.Eof(); dotaz.Next()) {
        auto* radek = new TRadekPrehledu;
        for (int i = 0; i < static_cast<int>(FSloupce.size()); ++i) {
            const TSloupecPrehledu& s = FSloupce[static_cast<size_t>(i)];
            const QVariant hodnota = HodnotaBunky(dotaz.FieldValue(s.Index), s.Druh);
            radek->setData(i, RoleDruhu, static_cast<int>(s.Druh));
            radek->setText(i, TextBunky(hodnota, s.Druh));
            if (s.Druh == TDruhSloupce::Cislo || s.Druh == TDruhSloupce::CeleCislo) {
                radek->setTextAlignment(i, Qt::AlignRight | Qt::AlignVCenter);
            }
        }
        radky << radek;
    }
    dxTreeList1->addTopLevelItems(radky);
    dxTreeList1->setCurrentItem(nullptr);
    dxTreeList1->clearSelection();
    dxTreeList1->setUpdatesEnabled(true);
}

void TObrazovkaObecnehoPrehledu::showEvent(QShowEvent* event) {
    TZakladniForm::showEvent(event);
    SpeedButtonAkce->hide();
    Chranene([this] { NactiRadky(); });
}

QString TObrazovkaObecnehoPrehledu::PodpisSloupcu() const {
    QStringList jmena;
    for (const TSloupecPrehledu& s : FSloupce) {
        jmena << QString::fromStdString(s.Atribut.SysName);
    }
    return jmena.join(QLatin1Char(','));
}

void TObrazovkaObecnehoPrehledu::ObnovRozlozeni() {
    // A layout saved for other columns (the definition was edited in the host) is not used.
    QSettings nastaveni = NastaveniRozlozeni();
    const QString klic = QString::fromStdString(FDefinice.JmenoView) + QStringLiteral("/dxTreeList1");
    const QByteArray stav = nastaveni.value(klic).toByteArray();
    if (!stav.isEmpty() && nastaveni.value(klic + QStringLiteral("Sloupce")).toString() == PodpisSloupcu()) {
        dxTreeList1->header()->restoreState(stav);
    }
}

void TObrazovkaObecnehoPrehledu::UlozRozlozeni() {
    QSettings nastaveni = NastaveniRozlozeni();
    const QString klic = QString::fromStdString(FDefinice.JmenoView) + QStringLiteral("/dxTreeList1");
    nastaveni.setValue(klic, dxTreeList1->header()->saveState());
    nastaveni.setValue(klic + QStringLiteral("Sloupce"), PodpisSloupcu());
}
