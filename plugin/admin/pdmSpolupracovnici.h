#pragma once
// Actions of the co-workers browse (qvw__Spolupracovnici): `TdmSpolupracovnici`.
// "Přidat" lets a co-worker log in at the terminal's co-worker screen and adds him to the worker
// `HlavniCisloZam`; "Koeficient" changes the wage coefficient of the current row on the number
// keypad; "Zrusit" deletes the marked rows, reporting each in the action log window, and never the
// worker's own row.

#include <vector>

#include "kit/TplgAkcePrehledu.h"

// The employee number of the worker whose co-workers are being edited: set by the operations
// overview's co-worker command for the time of its browse call, 0 at any other time.
extern int HlavniCisloZam;

class TdmSpolupracovnici : public TplgAkcePrehledu {
  public:
    static constexpr const char* GUID_Pridat = "{27AB8791-D33B-4FBA-8D10-C81DD85BC213}";
    static constexpr const char* GUID_Koeficient = "{A9667429-E3FA-45ED-8AA8-DE61F234B49C}";
    static constexpr const char* GUID_Zrusit = "{E4C4C4B1-6B75-4ED4-AFC8-080FA39CB08C}";

    TdmSpolupracovnici(const TQuintor& quintor, const TplgNastaveniKontejneru& nastaveni);

    void PridatExecute();
    void KoeficientExecute();
    void ZrusitExecute();

    // The batch that adds the co-worker to the worker (unless the same pair at the same instant exists).
    static std::string DavkaPridani(int cisloZam, int cisloSP);
};

// The IDs of a comma-separated list as integers; an ID that is not a whole number is refused with
// an error, so that nothing from the list reaches SQL unchecked.
std::vector<int> CelaCislaId(const std::string& seznam);
