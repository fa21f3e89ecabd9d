#pragma once
// The common frame of the step dialogs (finish, interruption): heading, phase list with its "Zpět"
// under it, the message area above the pages, the page control with covered tabs and the
// bottom-right "Zpět" that leaves the dialog. Positions are design pixels of the 1024 x 768 screen.

#include <QString>
#include <QStringList>

class QLabel;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TDotykoveTlacitko;

struct TKrokovaObrazovka {
    QLabel* LabelNadpis = nullptr;
    QLabel* LabelMsg = nullptr;
    QTreeWidget* TreeViewFaze = nullptr;
    TDotykoveTlacitko* SpeedButtonFazeZpet = nullptr;
    TDotykoveTlacitko* SpeedButtonStorno = nullptr;
    QTabWidget* PageControl1 = nullptr;

    // Builds the frame on `form` with a heading and the phase entries.
    static TKrokovaObrazovka Vytvor(QWidget* form, const QString& Nadpis, const QStringList& Faze);
    // A page of the page control.
    static QWidget* PridejStranku(QTabWidget* PageControl, const QString& jmeno);
    // Shows a message (carriage returns as line breaks) in the message area.
    static void UkazZpravu(QLabel* LabelMsg, const QString& Text);
};
