#pragma once
// `TfrmPlgEditor_filtrPracovist`: the editor of a terminal PC's workplace (computer name and the
// workplace, chosen through its cost centre, code or name).

#include "plugin/admin/pedPlgEditor_Mervan.h"

class QLabel;
class QLineEdit;

class TfrmPlgEditor_filtrPracovist : public TfrmPlgEditor_Mervan {
    Q_OBJECT
  public:
    static constexpr int kPrehledPracovist = 11022;

    TfrmPlgEditor_filtrPracovist(const TQuintor& quintor, TplgRezimEditoru rezim, const com::Variant& idRadku,
                                 QWidget* parent = nullptr);
    static const TplgTabulkaDef& TabulkaEditoru();

    bool Validace() override;

    QLabel* LabelNazev = nullptr;
    QLineEdit* cNazevPocitace = nullptr;
    QLineEdit* cStredisko = nullptr;
    QLineEdit* cPracoviste = nullptr;
    QLineEdit* cPracovisteNazev = nullptr;
    TObjNapojStandard* NapojPracoviste = nullptr;
};
