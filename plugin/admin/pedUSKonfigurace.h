#pragma once
// `TEditor_USKonfigurace`: the editor of the terminal configuration row (two pages: the main
// settings and the serial badge reader).

#include "plugin/admin/pedPlgEditor_Mervan.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TEditor_USKonfigurace : public TfrmPlgEditor_Mervan {
    Q_OBJECT
  public:
    TEditor_USKonfigurace(const TQuintor& quintor, TplgRezimEditoru rezim, const com::Variant& idRadku,
                          QWidget* parent = nullptr);
    static const TplgTabulkaDef& TabulkaEditoru();

    // "Přehled filtrů pracovišt na PC": the host browse of the PC workplace filters.
    void cBtnPrehledFiltruPracNaPCClick();

    QComboBox* cZpusobPrihlaseni = nullptr;
    QLineEdit* cHesloLCDQuit = nullptr;
    QLineEdit* cIDTiskuPostupu = nullptr;
    QCheckBox* cPozadovatHeslo = nullptr;
    QLineEdit* cSloupecSCipem = nullptr;
    QLineEdit* cSloupecSHeslem = nullptr;
    QLineEdit* cIDTiskPruvodka = nullptr;
    QCheckBox* cJenJednaOperaceZahajena = nullptr;
    QCheckBox* cStopky = nullptr;
    QCheckBox* cPrebiratFontyPrehledu = nullptr;
    QCheckBox* cGrupovatPracovisteDleSloupce = nullptr;
    QLineEdit* cSysNazevSloupceProGrupovaniPracovist = nullptr;
    QCheckBox* cRealizVydMat = nullptr;
    QCheckBox* cGenerVydMatMzdy = nullptr;
    QPushButton* cBtnPrehledFiltruPracNaPC = nullptr;
    QWidget* TabSheet2 = nullptr;
    QComboBox* cCOM_Port = nullptr;
    QLineEdit* cCOM_PocetZnakuNaCipu = nullptr;
    QLineEdit* cCOM_PocetOriznutoZleva = nullptr;
    QLineEdit* cCOM_PocetOriznutoZprava = nullptr;
};
