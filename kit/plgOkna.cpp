#include "kit/plgOkna.h"

#include <QApplication>
#include <stdexcept>

#include "kit/TplgAplikace.h"

void plgVyzadujOkna() {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw std::runtime_error("Okno pluginu nelze zobrazit: hostitel běží bez uživatelského rozhraní.");
}

QWidget* plgRodicOken() {
    if (QWidget* okno = TplgAplikace::HlavniOkno())
        return okno;
    return QApplication::activeWindow();
}

void plgObsluhaOkna(QDialog& dialog, std::exception_ptr& chyba, const std::function<void()>& obsluha) {
    try {
        obsluha();
    } catch (...) {
        chyba = std::current_exception();
        dialog.reject();
    }
}

int plgSpustModalne(QDialog& dialog, std::exception_ptr& chyba) {
    const int vysledek = dialog.exec();
    if (chyba)
        std::rethrow_exception(chyba);
    return vysledek;
}
