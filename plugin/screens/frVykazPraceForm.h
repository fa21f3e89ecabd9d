#pragma once
// Work report of the terminal `TVykazPraceForm` ("Výkaz práce"): standard time, worked time and
// performance of the logged-in employee for one day or one month, from the host's wage records,
// with arrows to step to the previous or next day or month.

#include "plugin/screens/frZakladniForm.h"

#include <QDate>
#include <QString>

class QLabel;
class TDotykoveTlacitko;

struct TVykazPrace {
    double NormoCas = 0;   // minutes
    double OdpracCas = 0;  // minutes
    double Plneni() const { return OdpracCas == 0 ? 0 : 100.0 * NormoCas / OdpracCas; }
};

class TVykazPraceForm : public TZakladniForm {
    Q_OBJECT
  public:
    static void go(IQuintor* Quintor, TGlobalData* GD);

    TVykazPraceForm(QWidget* AOwner, IQuintor* aQuintor, TGlobalData* aGD);

    // A number as the report shows it: one decimal, halves away from zero, the regional decimal
    // separator, no trailing zeros.
    static QString FormatCislo(double Hodnota);
    // The period condition over MZ for a day or the month of a day.
    static QString PodminkaObdobi(const QDate& Datum, bool Mesicni);
    // The day the arrows lead to.
    static QDate Krok(const QDate& Datum, bool Mesicni, int Smer);

    TVykazPrace NactiVykaz() const;
    QString TextVykazu(const TVykazPrace& Vykaz) const;
    void Spocitej();
    void NastavDatum(const QDate& Datum);
    bool Mesicni() const;
    void SpeedButtonPrewClick();
    void SpeedButtonNextClick();

    QDate FDatum;

    QLabel* LabelNadpis = nullptr;
    QLabel* LabelZam = nullptr;
    QLabel* LabelVykaz = nullptr;
    TDotykoveTlacitko* SpeedButtonDenni = nullptr;
    TDotykoveTlacitko* SpeedButtonMesicni = nullptr;
    TDotykoveTlacitko* SpeedButtonPrew = nullptr;
    TDotykoveTlacitko* SpeedButtonNext = nullptr;
    TDotykoveTlacitko* SpeedButtonStorno = nullptr;
};
