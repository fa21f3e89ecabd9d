#include "plugin/admin/frAkceList.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QStatusBar>
#include <QStyle>
#include <QTextStream>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "plugin/admin/fr_0_Plg.h"

namespace {

// Size of the last closed log window, for the next one.
bool gMaximalizovano = false;
int gSirka = 502;
int gVyska = 353;

constexpr int kRoleStav = Qt::UserRole + 1;

QIcon IkonaStavu(int stav) {
    QStyle* styl = QApplication::style();
    switch (stav) {
        case TAkceList::FStOk:
            return styl->standardIcon(QStyle::SP_DialogApplyButton);
        case TAkceList::FStWarning:
            return styl->standardIcon(QStyle::SP_MessageBoxWarning);
        case TAkceList::FStError:
            return styl->standardIcon(QStyle::SP_MessageBoxCritical);
        case TAkceList::FStRuning:
            return styl->standardIcon(QStyle::SP_BrowserReload);
        default:
            return {};
    }
}

// A status-bar panel: the status icon at the left edge (dimmed while the count is "0"), the count
// 20 pixels to the right, red for errors that occurred.
class TPanelStavu : public QLabel {
  public:
    TPanelStavu(int stav, QWidget* parent) : QLabel(parent), FStav(stav) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        const bool nula = text() == QStringLiteral("0");
        const QPixmap ikona = IkonaStavu(FStav).pixmap(16, nula ? QIcon::Disabled : QIcon::Normal);
        painter.drawPixmap(0, (height() - 16) / 2, ikona);
        painter.setPen(FStav == TAkceList::FStError && !nula ? Qt::red : Qt::black);
        painter.drawText(rect().adjusted(20, 0, 0, 0), Qt::AlignVCenter | Qt::AlignLeft, text());
    }

  private:
    int FStav;
};

int StavPolozky(const QTreeWidgetItem* polozka) {
    return polozka->data(0, kRoleStav).toInt();
}

QStringList NeprazdneRadky(const QString& hodnota) {
    QStringList radky;
    for (const QString& r : hodnota.split(QRegularExpression(QStringLiteral("\r\n|\r|\n"))))
        if (!r.trimmed().isEmpty())
            radky.append(r);
    return radky;
}

}  // namespace

TAkceList* TAkceList::CreateAkce(const QString& ACaption, const QVariantList& sloupce, int min, int max,
                                 bool* stop_) {
    return new TAkceList(ACaption, sloupce, min, max, stop_);
}

TAkceList::TAkceList(const QString& ACaption, const QVariantList& sloupce, int min, int max, bool* stop_)
    : QDialog(nullptr) {
    setObjectName(QStringLiteral("AkceList"));
    setAttribute(Qt::WA_DeleteOnClose, false);
    setWindowFlags(Qt::Window | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint |
                   Qt::WindowTitleHint);
    setMinimumSize(490, 310);
    form = QApplication::activeWindow();
    VytvorOvladace();
    resize(gSirka, gVyska);
    stop = stop_;
    if (stop)
        *stop = false;
    WantClose = false;
    ZakazOstatniOkna();
    setWindowTitle(ACaption);
    ProgressBar1->setRange(min, max);
    ProgressBar1->setValue(min);
    ButtonOK->setText(stop ? QStringLiteral("Přerušit") : QStringLiteral("OK"));
    ButtonOK->setEnabled(stop != nullptr);
    VytvorSloupce(sloupce);
    if (gMaximalizovano)
        showMaximized();
    else
        show();
}

TAkceList::~TAkceList() {
    gMaximalizovano = isMaximized();
    if (!gMaximalizovano) {
        gSirka = width();
        gVyska = height();
    }
    PovolOkna();
}

void TAkceList::VytvorOvladace() {
    auto* hlavni = new QVBoxLayout(this);
    auto* lista = new QToolBar(this);
    tbSave = new QToolButton(lista);
    tbSave->setObjectName(QStringLiteral("tbSave"));
    tbSave->setText(QStringLiteral("Uložit"));
    tbSave->setIcon(style()->standardIcon(QStyle::SP_DialogSaveButton));
    tbSave->setPopupMode(QToolButton::MenuButtonPopup);
    tbSave->setEnabled(false);
    PopupMenu2 = new QMenu(this);
    PopupMenu2->setObjectName(QStringLiteral("PopupMenu2"));
    const struct {
        const char* jmeno;
        const char* text;
        QList<int> stavy;
    } polozky[] = {
        {"Ulozit1", "Uložit", {FStNic}},
        {"Uloitbezchybnpoloky1", "Uložit bezchybné položky", {FStOk}},
        {"UlozitChybyUpoz1", "Uložit chyby a upozornění", {FStError, FStWarning}},
        {"UlozitChyby1", "Uložit chyby", {FStError}},
    };
    for (const auto& p : polozky) {
        QAction* akce = PopupMenu2->addAction(QString::fromUtf8(p.text));
        akce->setObjectName(QString::fromLatin1(p.jmeno));
        const QList<int> stavy = p.stavy;
        connect(akce, &QAction::triggered, this, [this, stavy] { UlozMenu(stavy); });
    }
    tbSave->setMenu(PopupMenu2);
    connect(tbSave, &QToolButton::clicked, this, [this] { UlozMenu({FStNic}); });
    lista->addWidget(tbSave);
    tbVypisovaniVysledku = new QToolButton(lista);
    tbVypisovaniVysledku->setObjectName(QStringLiteral("tbVypisovaniVysledku"));
    tbVypisovaniVysledku->setText(QStringLiteral("Vypisování výsledku"));
    tbVypisovaniVysledku->setCheckable(true);
    tbVypisovaniVysledku->setChecked(true);
    connect(tbVypisovaniVysledku, &QToolButton::toggled, this, [this] { PrepniVypis(); });
    lista->addWidget(tbVypisovaniVysledku);
    hlavni->addWidget(lista);

    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->setUniformRowHeights(true);
    hlavni->addWidget(ListView1, 1);
    LabelVypisIsDead = new QLabel(QStringLiteral("Vypisování je dočasně zakázáno."), this);
    LabelVypisIsDead->setObjectName(QStringLiteral("LabelVypisIsDead"));
    LabelVypisIsDead->setAlignment(Qt::AlignCenter);
    LabelVypisIsDead->setVisible(false);
    hlavni->addWidget(LabelVypisIsDead, 1);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    hlavni->addWidget(ProgressBar1);
    auto* spodek = new QHBoxLayout();
    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    const char* jmenaPanelu[] = {"PanelOK", "PanelWarning", "PanelError"};
    for (int i = 0; i < 3; ++i) {
        Panely[i] = new TPanelStavu(i, StatusBar1);
        Panely[i]->setObjectName(QString::fromLatin1(jmenaPanelu[i]));
        Panely[i]->setFixedWidth(100);
        StatusBar1->addWidget(Panely[i]);
        ObnovPanel(i);
    }
    spodek->addWidget(StatusBar1, 1);
    ButtonOK = new QPushButton(this);
    ButtonOK->setObjectName(QStringLiteral("ButtonOK"));
    ButtonOK->setAutoDefault(false);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    spodek->addWidget(ButtonOK);
    hlavni->addLayout(spodek);
}

void TAkceList::VytvorSloupce(const QVariantList& sloupce) {
    QStringList titulky;
    QList<int> sirky;
    for (const QVariant& s : sloupce) {
        if (s.typeId() == QMetaType::QString) {
            titulky.append(s.toString());
            sirky.append(0);
        } else if (!sirky.isEmpty()) {
            sirky.last() = s.toInt();
        }
    }
    ListView1->setColumnCount(static_cast<int>(titulky.size()));
    ListView1->setHeaderLabels(titulky);
    FPevnySloupec.clear();
    for (int i = 0; i < titulky.size(); ++i) {
        FPevnySloupec.push_back(sirky[i] > 0);
        if (sirky[i] > 0)
            ListView1->setColumnWidth(i, sirky[i]);
    }
    PrepocitejAutomatickeSloupce();
}

// --- rows ---

void TAkceList::AddRadek(int Stav, const QStringList& dataS) {
    PridejRadky(Stav, dataS, ListView1->topLevelItemCount());
}

void TAkceList::PridejRadky(int Stav, const QStringList& dataS, int index) {
    const int sloupcu = ListView1->columnCount();
    std::vector<QStringList> radkySloupcu(static_cast<size_t>(sloupcu));
    int pocetRadku = 1;
    for (int s = 0; s < sloupcu; ++s) {
        const QString hodnota = s < dataS.size() ? dataS[s] : QString();
        if (FPevnySloupec[static_cast<size_t>(s)]) {
            radkySloupcu[static_cast<size_t>(s)] = NeprazdneRadky(hodnota);
            pocetRadku = std::max(pocetRadku, static_cast<int>(radkySloupcu[static_cast<size_t>(s)].size()));
        } else {
            radkySloupcu[static_cast<size_t>(s)] = {NeprazdneRadky(hodnota).join(QStringLiteral(" | "))};
        }
    }
    ListViewLast.clear();
    for (int r = 0; r < pocetRadku; ++r) {
        auto* polozka = new QTreeWidgetItem();
        const int stav = r == 0 ? Stav : FStNic;
        polozka->setData(0, kRoleStav, stav);
        polozka->setIcon(0, IkonaStavu(stav));
        for (int s = 0; s < sloupcu; ++s) {
            const QStringList& radky = radkySloupcu[static_cast<size_t>(s)];
            if (r < radky.size())
                polozka->setText(s, radky[r]);
        }
        ListView1->insertTopLevelItem(index + r, polozka);
        ListViewLast.append(polozka);
    }
    ListView1->scrollToItem(ListViewLast.last());
    ZapocitejStav(Stav, 1);
    if (ListView1->isVisible())
        QApplication::processEvents();
}

void TAkceList::EditLastRadek(int Stav, const QList<int>& sloupce, const QStringList& dataS) {
    const int sloupcu = ListView1->columnCount();
    const bool bezi = IsRuning();
    QStringList hodnoty;
    for (int s = 0; s < sloupcu; ++s) hodnoty.append(bezi ? GetDataLastRadek(s) : QString());
    for (int i = 0; i < sloupce.size(); ++i)
        if (sloupce[i] >= 0 && sloupce[i] < sloupcu)
            hodnoty[sloupce[i]] = i < dataS.size() ? dataS[i] : QString();
    if (bezi && !ListViewLast.isEmpty()) {
        const int index = ListView1->indexOfTopLevelItem(ListViewLast.first());
        ZapocitejStav(GetStavLastRadek(), -1);
        for (QTreeWidgetItem* polozka : ListViewLast) delete polozka;
        ListViewLast.clear();
        PridejRadky(Stav, hodnoty, index);
    } else {
        AddRadek(Stav, hodnoty);
    }
}

void TAkceList::ZapocitejStav(int Stav, int zmena) {
    if (Stav < FStOk || Stav > FStError)
        return;
    FPocty[Stav] += zmena;
    ObnovPanel(Stav);
}

void TAkceList::ObnovPanel(int stav) {
    Panely[stav]->setText(QString::number(FPocty[stav]));
    Panely[stav]->update();
}

void TAkceList::Progres(int p) {
    ProgressBar1->setValue(p);
    QApplication::processEvents();
}

void TAkceList::ProgresPlus() {
    Progres(ProgressBar1->value() + 1);
}

void TAkceList::Prerusit(int aSloupecForMessageStop, const QString& aMsg) {
    if (stop)
        *stop = true;
    ProgressBar1->setProperty("pozastaveno", true);
    ProgressBar1->setFormat(ProgressBar1->format() + QStringLiteral(" ‖"));
    const QString zprava = aMsg == QStringLiteral("_") ? QStringLiteral("Přerušeno uživatelem") : aMsg;
    if (!zprava.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral("  ") + zprava);
    if (aSloupecForMessageStop >= 0 && !ListViewLast.isEmpty() &&
        aSloupecForMessageStop < ListView1->columnCount()) {
        ListViewLast.first()->setText(aSloupecForMessageStop, QStringLiteral("Přerušeno uživatelem"));
        for (int i = 1; i < ListViewLast.size(); ++i)
            ListViewLast[i]->setText(aSloupecForMessageStop, QString());
    }
}

int TAkceList::GetStavLastRadek() const {
    return ListViewLast.isEmpty() ? FStNic : StavPolozky(ListViewLast.first());
}

bool TAkceList::IsRuning() const {
    const int stav = GetStavLastRadek();
    return !ListViewLast.isEmpty() && (stav == FStRuning || stav == FStNic);
}

bool TAkceList::IsOKOrWarning() const {
    const int stav = GetStavLastRadek();
    return stav == FStOk || stav == FStWarning;
}

bool TAkceList::IsRuningOrWarning() const {
    const int stav = GetStavLastRadek();
    return stav == FStRuning || stav == FStWarning;
}

QString TAkceList::GetDataLastRadek(int sloupec) const {
    QStringList texty;
    for (const QTreeWidgetItem* polozka : ListViewLast)
        if (!polozka->text(sloupec).trimmed().isEmpty())
            texty.append(polozka->text(sloupec));
    return texty.join(QLatin1Char('\r'));
}

int TAkceList::GetStatistiku(int stav) const {
    return stav >= FStOk && stav <= FStError ? FPocty[stav] : 0;
}

int TAkceList::GetTypChyby(const std::exception& E) {
    // Messages that are a bare error number come from the kit's numbered messages.
    bool jeCislo = false;
    const long long cislo = QString::fromUtf8(E.what()).trimmed().toLongLong(&jeCislo);
    if (jeCislo && cislo >= 99992 && cislo <= 99995)
        return FStOk;
    if (jeCislo && (cislo == 99996 || cislo == 99997))
        return FStWarning;
    return FStError;
}

// --- ending ---

void TAkceList::Kill(TAkceList*& AkceList) {
    if (AkceList == nullptr)
        return;
    QApplication::processEvents();
    AkceList->WantClose = true;
    AkceList->close();
    delete AkceList;
    AkceList = nullptr;
}

void TAkceList::setModalAndKill(TAkceList*& AkceList, bool GoWhenAllOK) {
    if (AkceList == nullptr)
        return;
    TAkceList* okno = AkceList;
    okno->WantClose = true;
    okno->FSkonceno = true;
    okno->ButtonOK->setText(QStringLiteral("OK"));
    okno->ButtonOK->setEnabled(true);
    okno->ButtonOK->setDefault(true);
    okno->tbSave->setEnabled(true);
    okno->tbVypisovaniVysledku->setEnabled(false);
    if (!GoWhenAllOK || okno->GetStatistiku(FStWarning) > 0 || okno->GetStatistiku(FStError) > 0) {
        if (!okno->tbVypisovaniVysledku->isChecked())
            okno->tbVypisovaniVysledku->setChecked(true);
        // The user reads the result: the window turns modal until he closes it.
        okno->PovolOkna();
        okno->hide();
        okno->exec();
    }
    okno->close();
    delete okno;
    AkceList = nullptr;
}

void TAkceList::ButtonOKClick() {
    if (FSkonceno) {
        accept();
        return;
    }
    if (stop != nullptr && !*stop && IsRuning() &&
        ZpravaPlg(QStringLiteral("Přerušit akci ?"), mtConfirmation, mbYes | mbNo | mbCancel) == mrYes)
        Prerusit(-1, QStringLiteral("_"));
}

void TAkceList::done(int r) {
    if (!WantClose)
        return;
    QDialog::done(r);
}

void TAkceList::closeEvent(QCloseEvent* event) {
    if (!WantClose) {
        event->ignore();
        return;
    }
    PovolOkna();
    QDialog::closeEvent(event);
}

void TAkceList::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Plus && (event->modifiers() & Qt::ControlModifier) &&
        (event->modifiers() & Qt::KeypadModifier)) {
        PrepocitejAutomatickeSloupce();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TAkceList::PrepniVypis() {
    const bool vypis = tbVypisovaniVysledku->isChecked();
    ListView1->setVisible(vypis);
    LabelVypisIsDead->setVisible(!vypis);
}

void TAkceList::PrepocitejAutomatickeSloupce() {
    for (int s = 0; s < ListView1->columnCount(); ++s)
        if (!FPevnySloupec[static_cast<size_t>(s)])
            ListView1->resizeColumnToContents(s);
}

void TAkceList::ZakazOstatniOkna() {
    for (QWidget* okno : QApplication::topLevelWidgets()) {
        if (okno != this && okno->isVisible() && okno->isEnabled()) {
            okno->setEnabled(false);
            WindowList.append(okno);
        }
    }
}

void TAkceList::PovolOkna() {
    for (const QPointer<QWidget>& okno : WindowList)
        if (okno)
            okno->setEnabled(true);
    WindowList.clear();
}

// --- saving ---

QStringList TAkceList::PopisStavu() {
    return {QStringLiteral("OK"), QStringLiteral("Wr"), QStringLiteral("Err"), QStringLiteral(" ")};
}

void TAkceList::UlozMenu(const QList<int>& stavy) {
    SaveListView(ListView1, stavy, PopisStavu());
}

QStringList TAkceList::TextSeznamu(QTreeWidget* aListView, const QList<int>& aWhereImageIndex,
                                   const QStringList& aPopisImage) {
    const bool vse = aWhereImageIndex.size() == 1 && aWhereImageIndex.first() == FStNic;
    auto popis = [&](int stav) {
        return stav >= 0 && stav < aPopisImage.size() ? aPopisImage[stav] : QStringLiteral(" ");
    };
    QList<int> sloupce;
    for (int s = 0; s < aListView->columnCount(); ++s)
        if (aListView->columnWidth(s) > 0)
            sloupce.append(s);
    // Cells: the status text, then the columns; header first. Widths come from the whole list,
    // so every filter gives the same layout.
    std::vector<QStringList> radky;
    std::vector<bool> zapsat;
    QStringList hlavicka{QStringLiteral(" ")};
    for (int s : sloupce) hlavicka.append(aListView->headerItem()->text(s));
    radky.push_back(hlavicka);
    zapsat.push_back(true);
    int logickyStav = FStNic;
    for (int i = 0; i < aListView->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* polozka = aListView->topLevelItem(i);
        if (StavPolozky(polozka) != FStNic || i == 0)
            logickyStav = StavPolozky(polozka);
        QStringList bunky{popis(logickyStav)};
        for (int s : sloupce) bunky.append(polozka->text(s));
        radky.push_back(bunky);
        zapsat.push_back(vse || aWhereImageIndex.contains(logickyStav));
    }
    QList<qsizetype> sirky(hlavicka.size(), 0);
    for (const QStringList& r : radky)
        for (qsizetype s = 0; s < r.size(); ++s) sirky[s] = std::max(sirky[s], r[s].size());
    QStringList text;
    for (size_t i = 0; i < radky.size(); ++i) {
        if (!zapsat[i])
            continue;
        QString radek;
        for (qsizetype s = 0; s < radky[i].size(); ++s)
            radek += radky[i][s].leftJustified(sirky[s] + 2, QLatin1Char(' '));
        text.append(radek);
    }
    return text;
}

bool TAkceList::UlozDoSouboru(QTreeWidget* aListView, const QString& soubor,
                              const QList<int>& aWhereImageIndex, const QStringList& aPopisImage) {
    QFile file(soubor);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text))
        return false;
    QTextStream out(&file);
    for (const QString& radek : TextSeznamu(aListView, aWhereImageIndex, aPopisImage)) out << radek << '\n';
    return out.status() == QTextStream::Ok;
}

void TAkceList::SaveListView(QTreeWidget* aListView, const QList<int>& aWhereImageIndex,
                             const QStringList& aPopisImage) {
    QFileDialog dialog(aListView->window(), QStringLiteral("Uložit"), QString(),
                       QStringLiteral("TXT (*.txt);;* (*.*)"));
    dialog.setObjectName(QStringLiteral("SaveDialog1"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("txt"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString soubor = dialog.selectedFiles().first();
    if (!UlozDoSouboru(aListView, soubor, aWhereImageIndex, aPopisImage))
        ZpravaPlg(QStringLiteral("Soubor %1 nelze zapsat.").arg(soubor), mtError, mbOK);
}
