#include "kit/TplgDeklaracePluginu.h"

const TplgTabulkaDef* TplgDeklaracePluginu::tabulka(TplgTabulka t) const {
    if (t <= tZadna || static_cast<std::size_t>(t) >= Tabulky.size()) {
        return nullptr;
    }
    return &Tabulky[t];
}

const TplgVychoziNastaveniBrowse* TplgDeklaracePluginu::browse(TplgBrowse b) const {
    if (b <= bZadny || static_cast<std::size_t>(b) >= Browse.size()) {
        return nullptr;
    }
    return &Browse[b];
}

std::string TplgDeklaracePluginu::soudek(TplgSoudek s) const {
    if (s <= sdNeniVidet || static_cast<std::size_t>(s) >= Soudky.size()) {
        return {};
    }
    return Soudky[s];
}
