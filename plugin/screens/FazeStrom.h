#pragma once
// Phase list of the dialogue screens: the tree `TreeViewFaze` on the left that shows the steps of a
// dialogue (top-level entries, in order), the values entered in each step (child lines) and the
// current step in bold. A screen keeps its current phase in its own `Faze` field, whose ordinal is
// the position of the phase's entry; it calls SmazHodnotyFazi whenever it enters a phase and
// NastavAktualniFazi so that the list draws that phase bold.

#include <QString>
#include <QStringList>

class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

// A phase list with the standard look: read-only, disabled for input (text still black),
// button-face background, no buttons, lines or root decoration.
QTreeWidget* VytvorStromFazi(QWidget* parent, const QStringList& Faze,
                             const QString& jmeno = QStringLiteral("TreeViewFaze"));

// The top-level entry at a position, or null when the list is shorter.
QTreeWidgetItem* FazeUzel(QTreeWidget* Strom, int Pozice);

// Deletes the value lines of the phase at `OdPozice` and of every later phase.
void SmazHodnotyFazi(QTreeWidget* Strom, int OdPozice);

// Adds the lines of `Text` (split at CR, LF or CR LF) under the phase at `Pozice` and expands it.
void PridejHodnotuFaze(QTreeWidget* Strom, int Pozice, const QString& Text);

// The confirmation text: every entry before the phase at `Pozice`, in display order, indented by
// three blanks per tree level and ended by a carriage return.
QString TextPotvrzeni(QTreeWidget* Strom, int Pozice);

// Draws the phase at `Faze` bold and every other entry normal.
void NastavAktualniFazi(QTreeWidget* Strom, int Faze);
