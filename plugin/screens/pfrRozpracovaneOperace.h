#pragma once
// In-progress overview of the terminal `TRozpracovaneOperaceForm` ("Přehled rozpracovaných
// operací"): every operation of a released production order that is started or interrupted on
// some terminal, with its employee and workplace. Read-only; any worker may open it.

#include "plugin/screens/ObrazovkaObecnehoPrehledu.h"

class TRozpracovaneOperaceForm : public TObrazovkaObecnehoPrehledu {
    Q_OBJECT
  public:
    static void go(IQuintor* Quintor, TGlobalData* GD);
    static TDefiniceObecnehoPrehledu DefinicePrehledu();

    TRozpracovaneOperaceForm(QWidget* AOwner, IQuintor* aQuintor, TGlobalData* aGD);
};
