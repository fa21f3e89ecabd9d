#pragma once
// `TfrmPlgEditor_preruseni`: the editor of interruption reasons (code and name).

#include "plugin/admin/pedPlgEditor_Mervan.h"

class QLabel;
class QLineEdit;

class TfrmPlgEditor_preruseni : public TfrmPlgEditor_Mervan {
    Q_OBJECT
  public:
    TfrmPlgEditor_preruseni(const TQuintor& quintor, TplgRezimEditoru rezim, const com::Variant& idRadku,
                            QWidget* parent = nullptr);
    static const TplgTabulkaDef& TabulkaEditoru();

    bool Validace() override;

    QLabel* labelKod = nullptr;
    QLineEdit* cKod = nullptr;
    QLabel* LabelNazev = nullptr;
    QLineEdit* cNazev = nullptr;
};
