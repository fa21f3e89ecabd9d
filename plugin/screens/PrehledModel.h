#pragma once
// Grid model of the terminal overviews: a table of the values of one row query. Its columns are
// the screen's own (values the actions need, mostly hidden) and the run-time columns built from
// a registered general overview; each column knows its kind (text, number, date, check box) and
// display format. The whole table is replaced in one reset, so the grid redraws once per refill.

#include "plugin/admin/PomFunkPlg.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QString>
#include <QVariant>
#include <QVector>

#include <functional>
#include <vector>

class TQuQuery;

struct TSloupecMrizky {
    QString Jmeno;    // the column's name ("Col_IDTerm", "qvw_PrehledOperaciLCD_TAC_N")
    QString Titulek;  // header caption
    QString Zdroj;    // result column the value comes from
    TDruhSloupce Druh = TDruhSloupce::Text;
    QString Format;  // number format such as ",0.###;-,0.###"
    int Sirka = 75;  // pixels
    bool Viditelny = false;
    int Tag = -1;  // definition line of a run-time column; -1 for the screen's own
};

class TPrehledModel : public QAbstractTableModel {
    Q_OBJECT
  public:
    using TRadek = QVector<QVariant>;

    explicit TPrehledModel(QObject* parent = nullptr);

    void NastavSloupce(std::vector<TSloupecMrizky> Sloupce);
    const std::vector<TSloupecMrizky>& Sloupce() const { return FSloupce; }
    // Index of a column by name, -1 when there is none.
    int Sloupec(const QString& Jmeno) const;

    // Run-time columns of a registered definition (public and captioned lines unless all).
    static std::vector<TSloupecMrizky> SloupceZDefinice(const std::string& NazevSys,
                                                        const std::vector<TSloupecPrehledu>& Definice,
                                                        int SirkaZnaku);

    // Replaces every row with the rows of the query (all remaining rows): each column takes the
    // result column named by its source; a missing result column or NULL gives an empty cell.
    void Napln(TQuQuery& Dotaz);
    // Replaces every row (values in column order).
    void Napln(QVector<TRadek> Radky);

    QVariant Hodnota(int Radek, int Sloupec) const;
    QString Text(int Radek, int Sloupec) const;
    void NastavHodnotu(int Radek, int Sloupec, const QVariant& Hodnota);

    // Background of a row (an invalid colour keeps the grid's own).
    std::function<QColor(int Radek)> BarvaRadku;

    // Display text of a value in a column's kind and format.
    static QString TextHodnoty(const QVariant& Hodnota, const TSloupecMrizky& Sloupec);
    // A number in a format such as ",0.###;-,0.###" (grouping, fixed and optional decimals).
    static QString FormatujCislo(double Cislo, const QString& Format);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

  private:
    std::vector<TSloupecMrizky> FSloupce;
    QVector<TRadek> FRadky;
};
