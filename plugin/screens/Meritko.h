#pragma once
// Design scale of the terminal screens.
//
// Every terminal screen is designed for a 1024 x 768 client area; positions, sizes and font sizes
// in the code are design pixels. They are scaled to the real screen by one factor,
// min(screen width / 1024, screen height / 768) of the primary screen, so a screen keeps its
// proportions on any touch panel. The environment variable TAKTORA_MERITKO (a decimal number with
// a point, e.g. "1.25") overrides the factor on a panel that reports an odd size.

#include <QFont>
#include <QRect>
#include <QSize>

class TMeritko {
  public:
    static constexpr int NavrhSirka = 1024;
    static constexpr int NavrhVyska = 768;

    // The factor in use; computed on first use.
    static double Faktor();
    // Replaces the factor (the screen changed, or a caller needs an exact one).
    static void NastavFaktor(double faktor);
    // Forgets the factor so that the next call computes it again from the screen.
    static void Obnov();

    // A design length scaled to screen pixels (rounded, never below 1 for a positive length).
    static int Sk(int navrh);
    static QRect Sk(const QRect& navrh);
    static QSize Sk(const QSize& navrh);

    // The terminal font (DejaVu Sans, which has every Czech letter) at a design pixel size.
    static QFont Pismo(int navrhPixelu, bool tucne = false);
    static const char* JmenoPisma() { return "DejaVu Sans"; }
};
