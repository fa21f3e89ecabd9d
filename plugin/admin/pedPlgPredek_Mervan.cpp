#include "plugin/admin/pedPlgPredek_Mervan.h"

TfrmPlgPredek_Mervan::TfrmPlgPredek_Mervan(QWidget* owner, IQuintor* quintor) : TfrCEAForm(owner, quintor) {
    const TQuintor host = Host();
    NactiHGlob(host);
    napojovatko = std::make_unique<TNapoj>(host, this);
}

TfrmPlgPredek_Mervan::~TfrmPlgPredek_Mervan() = default;

void TfrmPlgPredek_Mervan::FormCreate() {
    upravKomponenty();
    TfrCEAForm::FormCreate();
}

void TfrmPlgPredek_Mervan::ObnovNapojeni() {
    napojovatko->UpdateAndNaplnAll();
}

bool TfrmPlgPredek_Mervan::NapojeniOK() {
    return napojovatko->AllDataOK();
}
