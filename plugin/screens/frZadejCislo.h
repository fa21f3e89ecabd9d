#pragma once
// Number dialog `TZadejCisloForm`: one decimal number within a closed interval, entered on the
// keypad under the caller's prompt. Opened without a terminal session.

#include "plugin/screens/frZakladniForm.h"

#include <QString>

class QLabel;
class TDotykoveTlacitko;
class TKlavesnice;

class TZadejCisloForm : public TZakladniForm {
    Q_OBJECT
  public:
    static bool go(IQuintor* Quintor, const QString& capt, double& val, double minVal, double maxVal);

    TZadejCisloForm(QWidget* AOwner, IQuintor* aQuintor, TGlobalData* aGD);

    // What go does before showing the form.
    void Priprav(const QString& aCapt, double val, double aMinVal, double aMaxVal);
    void SpeedButtonCalcClick(QAbstractButton* Tlacitko);
    void SpeedButtonStornoClick();
    double Hodnota() const;

    // A number with a point as decimal separator and no fixed decimals ("100", "2.5").
    static QString CisloNaText(double hodnota);
    // "Hodnota musí být v intervalu < 0 ; 100 >."
    static QString TextIntervalu(double minVal, double maxVal);

    bool OK = false;
    double minVal = 0;
    double maxVal = 0;
    QString capt;

    QLabel* LabelNumberPanel = nullptr;
    QLabel* NumberPanel = nullptr;
    TKlavesnice* CalcPanel = nullptr;
    TDotykoveTlacitko* SpeedButtonStorno = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;
};
