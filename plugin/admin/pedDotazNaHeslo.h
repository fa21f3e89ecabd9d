#pragma once
// `TfrmDotazNaHeslo` ("Nastavení přihlašovacího hesla zaměstnanci"): the administrator enters an
// employee's terminal password. The window only edits the text; the caller stores it.

#include <string>

#include "plugin/admin/pedPlgPredek_Mervan.h"

class QLineEdit;
class QPushButton;

class TfrmDotazNaHeslo : public TfrmPlgPredek_Mervan {
    Q_OBJECT
  public:
    // Shows the employee IDZam with stareHeslo in the password field; on "Ok" the field's text goes
    // to stareHeslo and the answer is true.
    static bool go(IQuintor* Quintor, std::string& stareHeslo, int IDZam);

    TfrmDotazNaHeslo(QWidget* owner, IQuintor* quintor);
    void NactiZamestnance(int IDZam);

    QLineEdit* cZNumber = nullptr;
    QLineEdit* cZName = nullptr;
    QLineEdit* cZSurname = nullptr;
    QLineEdit* cHesloLCD = nullptr;
    QPushButton* cBtOk = nullptr;
    QPushButton* cBtStorno = nullptr;

  protected:
    void NastaveniCtiOznamu() override;
};
