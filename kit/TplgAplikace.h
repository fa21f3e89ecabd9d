#pragma once
// The look the plug-in adopts from its host on every Run: the host's main window (parent of the
// plug-in's windows), its icon and its default font; the menu font copies the default font.
// On Linux the host passes its main window as a QWidget* and its icon as a QIcon* (0 = none).

#include <QFont>
#include <QIcon>
#include <QPointer>
#include <QWidget>

class TQuintor;

class TplgAplikace {
  public:
    /// Takes the window, icon and fonts from the host (only what differs is changed).
    static void PrevezmiVzhled(const TQuintor& quintor);
    /// The kit's start-up for the logged-in host user: user language and icon set.
    static void StartProUzivatele(const TQuintor& quintor);

    static QWidget* HlavniOkno();
    static QIcon Ikona();
    static QFont VychoziFont();
    static QFont MenuFont();
    /// Language number of the logged-in user (0 = Czech, the plug-in's own language).
    static int Jazyk();
};
