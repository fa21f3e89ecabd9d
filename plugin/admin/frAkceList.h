#pragma once
// The action log window `TAkceList`: progress and results of a batch action run from a host
// browse (one result row per processed item, with a status icon), counts of OK, warning and
// error rows, interruption by the user, and saving of the results to a text file.
//
// The caller creates it with CreateAkce, adds rows while it works and ends it with
// setModalAndKill (the user sees the result when anything went wrong) or Kill (silent end).
// While it is open every other window of the application is disabled.

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <exception>
#include <vector>

class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QToolButton;
class QTreeWidget;
class QTreeWidgetItem;

class TAkceList : public QDialog {
    Q_OBJECT
  public:
    // Status codes, also the image indexes of the status icons.
    static constexpr int FStNic = -1;
    static constexpr int FStOk = 0;
    static constexpr int FStWarning = 1;
    static constexpr int FStError = 2;
    static constexpr int FStRuning = 3;

    // `sloupce`: a text starts a column with that caption (automatic width); an integer right after
    // a caption gives that column a fixed width in pixels. `stop_` (may be null) is cleared and set
    // when the user interrupts.
    static TAkceList* CreateAkce(const QString& ACaption, const QVariantList& sloupce, int min, int max,
                                 bool* stop_);
    TAkceList(const QString& ACaption, const QVariantList& sloupce, int min, int max, bool* stop_);
    ~TAkceList() override;

    void AddRadek(int Stav, const QStringList& dataS);
    void EditLastRadek(int Stav, const QList<int>& sloupce, const QStringList& dataS);
    void Progres(int p);
    void ProgresPlus();
    void Prerusit(int aSloupecForMessageStop, const QString& aMsg);

    int GetStavLastRadek() const;
    bool IsRuning() const;
    bool IsOKOrWarning() const;
    bool IsRuningOrWarning() const;
    QString GetDataLastRadek(int sloupec) const;
    int GetStatistiku(int stav) const;
    static int GetTypChyby(const std::exception& E);

    static void Kill(TAkceList*& AkceList);
    static void setModalAndKill(TAkceList*& AkceList, bool GoWhenAllOK);

    // Saves the logical rows whose status is in aWhereImageIndex (a single -1: all rows) to a file
    // chosen in a save dialog; aPopisImage gives the text of each status (index = status code).
    static void SaveListView(QTreeWidget* aListView, const QList<int>& aWhereImageIndex,
                             const QStringList& aPopisImage);
    // The same into a given file; false when the file cannot be written.
    static bool UlozDoSouboru(QTreeWidget* aListView, const QString& soubor,
                              const QList<int>& aWhereImageIndex, const QStringList& aPopisImage);
    // The lines of the saved file.
    static QStringList TextSeznamu(QTreeWidget* aListView, const QList<int>& aWhereImageIndex,
                                   const QStringList& aPopisImage);
    // Status texts of the save menu: "OK", "Wr", "Err".
    static QStringList PopisStavu();

    bool* stop = nullptr;
    bool WantClose = false;
    QPointer<QWidget> form;
    QList<QTreeWidgetItem*> ListViewLast;
    QList<QPointer<QWidget>> WindowList;

    QToolButton* tbSave = nullptr;
    QToolButton* tbVypisovaniVysledku = nullptr;
    QTreeWidget* ListView1 = nullptr;
    QLabel* LabelVypisIsDead = nullptr;
    QProgressBar* ProgressBar1 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    // The three status panels (OK, warnings, errors); each shows its icon and count.
    QLabel* Panely[3] = {nullptr, nullptr, nullptr};
    QPushButton* ButtonOK = nullptr;
    QMenu* PopupMenu2 = nullptr;

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void done(int r) override;

  private:
    void VytvorOvladace();
    void VytvorSloupce(const QVariantList& sloupce);
    void ButtonOKClick();
    void PridejRadky(int Stav, const QStringList& dataS, int index);
    void ZapocitejStav(int Stav, int zmena);
    void ObnovPanel(int stav);
    void PrepniVypis();
    void PrepocitejAutomatickeSloupce();
    void ZakazOstatniOkna();
    void PovolOkna();
    void UlozMenu(const QList<int>& stavy);

    std::vector<bool> FPevnySloupec;
    int FPocty[3] = {0, 0, 0};
    bool FSkonceno = false;
};
