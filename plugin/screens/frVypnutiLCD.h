#pragma once
// Switch-off dialog of the terminal `TVypnutiLCDForm` ("Vypnutí Taktora"): when a switch-off code
// is configured, the worker types it on the keypad and confirms; only then may the terminal end.

#include "plugin/screens/frZakladniForm.h"

#include <QString>

class QAbstractButton;
class QLabel;
class QTabWidget;
class QTreeWidget;
class QWidget;
class TDotykoveTlacitko;
class TKlavesnice;

class TVypnutiLCDForm : public TZakladniForm {
    Q_OBJECT
  public:
    enum TFaze { fHeslo = 0, fPotvrzeni = 1 };

    // True when the terminal may be switched off (at once when no code is configured).
    static bool go(IQuintor* Quintor);
    // Whether the configuration asks for no switch-off code.
    static bool BezHesla(IQuintor* Quintor);

    TVypnutiLCDForm(QWidget* AOwner, IQuintor* aQuintor, TGlobalData* aGD);

    void NastavFazi(TFaze p);
    void SpeedButtonCalcClick(QAbstractButton* Tlacitko);
    void SpeedButtonFazeZpetClick();
    void SpeedButtonOdhlasitClick();

    bool FUkoncit = false;
    TFaze Faze = fHeslo;
    QString FHesloStr;

    QLabel* LabelNadpis = nullptr;
    QTreeWidget* TreeViewFaze = nullptr;
    TDotykoveTlacitko* SpeedButtonFazeZpet = nullptr;
    TDotykoveTlacitko* SpeedButtonStorno = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QLabel* LabelNumberPanel = nullptr;
    QLabel* NumberPanel = nullptr;
    TKlavesnice* CalcPanel = nullptr;
    QLabel* LabelPotvrzeni2 = nullptr;
    TDotykoveTlacitko* SpeedButtonOdhlasit = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
    void FormKeyPress(QChar& Key) override;

  private:
    bool FSpusteno = false;
};
