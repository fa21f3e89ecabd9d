#pragma once
// Actions of the browse of terminal events ("LCD Terminál"): `TdmPlgEALogLCD`.
// "Evidence operací..." runs the whole terminal: the login screen modally (the terminal lives
// inside that modal loop until it is switched off), then the browse is refreshed so that the
// events recorded meanwhile appear.

#include "kit/TplgAkcePrehledu.h"

class TdmPlgEALogLCD : public TplgAkcePrehledu {
  public:
    static constexpr const char* GUID_EvidenceOperaci = "{B9E1F83A-7A95-4565-976B-9953B01C0A0A}";

    TdmPlgEALogLCD(const TQuintor& quintor, const TplgNastaveniKontejneru& nastaveni);

    void ActionEvidenceOperaciExecute();
};
