#pragma once
// Actions on the host's employee browse (host browse 86): `TdmPlgTabCisZam`.
// "Nastav heslo LCD..." sets the current employee's terminal password in the employee-extension
// column named by the configuration, stored in the one-way form that the terminal's login
// compares.

#include "kit/TplgAkcePrehledu.h"

class TdmPlgTabCisZam : public TplgAkcePrehledu {
  public:
    static constexpr const char* GUID_ZmenaHesla = "{67CC5407-C64D-49E3-A312-32A71239C49E}";

    TdmPlgTabCisZam(const TQuintor& quintor, const TplgNastaveniKontejneru& nastaveni);

    void ActionZmenaHeslaExecute();

    // The batch storing the password of the employee in the column (update, else insert the row).
    static std::string DavkaUlozeniHesla(int IDZam, const std::string& sloupec, const std::string& heslo);

  private:
    // False when nothing is to be refreshed (no password column configured).
    bool ZmenHeslo(int IDZam);
};
