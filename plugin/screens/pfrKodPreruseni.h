#pragma once
// Interruption dialog `TfrKodPreruseni` ("Přerušení"): the worker picks the reason of an
// interruption from the reason table and confirms it; `go` hands the reason's ID back. The dialog
// writes nothing itself. Its reason grid keeps its column layout per user under
// "Software\Mervan\TaktrumZebr2".

#include "plugin/screens/frZakladniForm.h"

#include <QString>

class QLabel;
class QTabWidget;
class QTreeWidget;
class TDotykoveTlacitko;

class TfrKodPreruseni : public TZakladniForm {
    Q_OBJECT
  public:
    enum TFaze { tfKodZavady = 0, tfPotvrzeni = 1 };

    static bool go(IQuintor* Quintor, TGlobalData* GD, const QString& Msg, int& IDPreruseni);

    TfrKodPreruseni(QWidget* AOwner, IQuintor* aQuintor, TGlobalData* aGD);
    ~TfrKodPreruseni() override;

    // --- the dialogue, as the controls drive it ---
    void NastavFazi(int p);
    void NactiDuvody();  // what showing the dialog does with the grid
    void SpeedButtonVyberClick();
    void SpeedButtonFazeZpetClick();

    static const QString KlicRozvrzeni;

    int Faze = tfKodZavady;
    QString FMsg;
    int FIDKodPreruseni = 0;
    QString FNazevPreruseni;

    QLabel* LabelNadpis = nullptr;
    QLabel* LabelMsg = nullptr;
    QLabel* JmenoZamestnance = nullptr;
    QTreeWidget* TreeViewFaze = nullptr;
    TDotykoveTlacitko* SpeedButtonFazeZpet = nullptr;
    TDotykoveTlacitko* SpeedButtonStorno = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheetDuvody = nullptr;
    QWidget* TabSheetPotvrzeni = nullptr;
    QTreeWidget* dxTreeList1 = nullptr;
    TDotykoveTlacitko* SpeedButtonUp = nullptr;
    TDotykoveTlacitko* SpeedButtonDown = nullptr;
    TDotykoveTlacitko* SpeedButtonVyber = nullptr;
    QLabel* LabelPotvrzeni2 = nullptr;
    TDotykoveTlacitko* SpeedButtonUlozit = nullptr;

  protected:
    void showEvent(QShowEvent* event) override;

  private:
    QStringList JmenaSloupcu() const;
    bool FNacteno = false;
};
