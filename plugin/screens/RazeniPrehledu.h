#pragma once
// Sorting of the terminal overviews by their column headers, also by several columns (Shift+tap
// adds a column). Two rows are compared column by column in sort order; the first difference
// decides:
//  - an empty cell (its text is empty) comes before a filled one;
//  - number columns by value, date columns by the calendar date read from the text as
//    day.month.year (see DatumZTextu), other columns by text, without case, in the user's locale;
//  - a column sorted descending turns its result round.

#include "plugin/admin/PomFunkPlg.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QSortFilterProxyModel>
#include <QTime>

class TPrehledModel;

class TRazeniPrehledu : public QSortFilterProxyModel {
    Q_OBJECT
  public:
    using TRazeni = QList<QPair<int, Qt::SortOrder>>;

    explicit TRazeniPrehledu(QObject* parent = nullptr);

    void setSourceModel(QAbstractItemModel* model) override;

    // Sorts by the columns in order (logical columns of the source); empty: the query's order.
    void NastavRazeni(const TRazeni& Razeni);
    const TRazeni& Razeni() const { return FRazeni; }
    // A tap on a header: with `Pridat` the column joins (or turns round in) the sorting,
    // otherwise it becomes the only sorted column (turning round when it already was).
    void KlepnutiNaHlavicku(int Sloupec, bool Pridat);

    // -1, 0 or 1 for two cell texts of one column kind.
    static int PorovnejBunky(const QString& a, const QString& b, TDruhSloupce Druh);
    // The calendar date of a cell text "day.month.year" (a missing or non-numeric year is the
    // current year, 0-99 is 19xx above 50 and 20xx otherwise); 30.12.1899 when the text gives no
    // valid date. The time of day that may follow the year, or an invalid time.
    static QDate DatumZTextu(const QString& Text, QTime* Cas = nullptr);

    // The comparison of two source rows by the current sorting.
    int PorovnejRadky(int RadekA, int RadekB) const;

  protected:
    bool lessThan(const QModelIndex& vlevo, const QModelIndex& vpravo) const override;

  private:
    TPrehledModel* Zdroj() const;
    TRazeni FRazeni;
};
