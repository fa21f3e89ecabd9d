#include "Meritko.h"

#include <QGuiApplication>
#include <QScreen>

#include <algorithm>
#include <cmath>

namespace {

double gFaktor = 0.0;

double FaktorZProstredi() {
    const QByteArray text = qgetenv("TAKTORA_MERITKO");
    if (text.isEmpty()) {
        return 0.0;
    }
    bool ok = false;
    const double faktor = text.toDouble(&ok);
    return ok && faktor > 0.05 && faktor < 20.0 ? faktor : 0.0;
}

double FaktorZObrazovky() {
    const QScreen* obrazovka = QGuiApplication::primaryScreen();
    if (obrazovka == nullptr) {
        return 1.0;
    }
    const QSize velikost = obrazovka->size();
    return std::min(double(velikost.width()) / TMeritko::NavrhSirka,
                    double(velikost.height()) / TMeritko::NavrhVyska);
}

}  // namespace

double TMeritko::Faktor() {
    if (gFaktor <= 0.0) {
        gFaktor = FaktorZProstredi();
        if (gFaktor <= 0.0) {
            gFaktor = FaktorZObrazovky();
        }
    }
    return gFaktor;
}

void TMeritko::NastavFaktor(double faktor) {
    gFaktor = faktor;
}

void TMeritko::Obnov() {
    gFaktor = 0.0;
}

int TMeritko::Sk(int navrh) {
    const int px = int(std::lround(navrh * Faktor()));
    return navrh > 0 ? std::max(px, 1) : px;
}

QRect TMeritko::Sk(const QRect& navrh) {
    return QRect(Sk(navrh.left()), Sk(navrh.top()), Sk(navrh.width()), Sk(navrh.height()));
}

QSize TMeritko::Sk(const QSize& navrh) {
    return QSize(Sk(navrh.width()), Sk(navrh.height()));
}

QFont TMeritko::Pismo(int navrhPixelu, bool tucne) {
    QFont pismo(QString::fromLatin1(JmenoPisma()));
    pismo.setPixelSize(Sk(navrhPixelu));
    pismo.setBold(tucne);
    return pismo;
}
