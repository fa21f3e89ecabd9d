#pragma once
// The window-update lock: one window at a time may have its repainting suspended while a screen
// rebuilds many controls (the counterpart of locking a window's updates). Uvolni() with no window
// locked does nothing, so error paths can always call it.

class QWidget;

class TZamekPrekreslovani {
  public:
    // Locks `okno`; a window locked before is released first.
    static void Zamkni(QWidget* okno);
    // Releases the locked window, if any.
    static void Uvolni();
    static QWidget* Zamcene();
};
