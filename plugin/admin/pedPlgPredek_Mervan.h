#pragma once
// `TfrmPlgPredek_Mervan`: the base of the plug-in's host-side windows other than the record
// editors. It gets placement memory per window class, the actions menu behind SpeedButtonAkce and
// the accelerator letters from the plug-in's base window, and owns the window's lookup-link
// manager `napojovatko`, refreshed at every show and asked before the window confirms.

#include <memory>

#include "plugin/admin/NapojPlg.h"
#include "plugin/admin/fr_0_Plg.h"

class TfrmPlgPredek_Mervan : public TfrCEAForm {
    Q_OBJECT
  public:
    TfrmPlgPredek_Mervan(QWidget* owner, IQuintor* quintor);
    ~TfrmPlgPredek_Mervan() override;

    // Hook: adjusts controls when the window is created (none on the base).
    virtual void upravKomponenty() {}

    std::unique_ptr<TNapoj> napojovatko;

  protected:
    void FormCreate() override;
    void ObnovNapojeni() override;
    bool NapojeniOK() override;
};
