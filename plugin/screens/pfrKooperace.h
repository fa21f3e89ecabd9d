#pragma once
// Cooperation overview of the terminal `TKooperaceForm` ("Přehled kooperací"): open
// subcontracted operations of released production orders that still have pieces to process and
// are not covered by fulfilled cooperation orders only. Read-only; any worker may open it.

#include "plugin/screens/ObrazovkaObecnehoPrehledu.h"

class TKooperaceForm : public TObrazovkaObecnehoPrehledu {
    Q_OBJECT
  public:
    static void go(IQuintor* Quintor, TGlobalData* GD);
    static TDefiniceObecnehoPrehledu DefinicePrehledu();

    TKooperaceForm(QWidget* AOwner, IQuintor* aQuintor, TGlobalData* aGD);
};
