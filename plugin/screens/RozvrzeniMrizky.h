#pragma once
// Column layout of a terminal grid kept per user in QSettings (the registry on Windows, an INI file
// in the user's configuration folder elsewhere) under a key such as "Software\Mervan\Taktrum_v6":
// for every column, by its name, the position, width and visibility, and the sorted columns.
// Columns are found by name, so a layout stays valid when columns are added or removed; a column
// the layout does not know keeps its default.

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

class QHeaderView;
class QSettings;

class TRozvrzeniMrizky {
  public:
    using TRazeni = QList<QPair<int, Qt::SortOrder>>;  // logical column, direction; first decides

    // `Klic`: "Software\Mervan\Taktrum_v6" and the like; `Mrizka`: the grid's name within the key.
    TRozvrzeniMrizky(const QString& Klic, const QString& Mrizka);

    // Applies the stored layout to the header; `Jmena` are the columns' names by logical index.
    // Returns the stored sorting (empty when none).
    TRazeni Nacti(QHeaderView* Hlavicka, const QStringList& Jmena) const;
    void Uloz(const QHeaderView* Hlavicka, const QStringList& Jmena, const TRazeni& Razeni) const;

    // The settings object of a key: organisation and application from "Software\<org>\<app>".
    static QSettings* Nastaveni(const QString& Klic);

  private:
    QString FKlic;
    QString FMrizka;
};
