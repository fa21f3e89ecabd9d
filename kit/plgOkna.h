#pragma once
// What every kit window needs: a GUI to show it in and a modal run that carries an exception out
// of the event loop (Qt forbids exceptions crossing it).

#include <QDialog>
#include <exception>
#include <functional>

class QWidget;

/// Throws a readable error when the host process has no windows (no QApplication).
void plgVyzadujOkna();
/// The parent for kit windows: the host's main window adopted in Run, else the active window.
QWidget* plgRodicOken();
/// Runs a handler of a kit window; an exception is kept and the dialog closed with reject().
void plgObsluhaOkna(QDialog& dialog, std::exception_ptr& chyba, const std::function<void()>& obsluha);
/// exec() and afterwards rethrow what a handler kept.
int plgSpustModalne(QDialog& dialog, std::exception_ptr& chyba);
