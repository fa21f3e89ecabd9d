#include "kit/TplgNormalizace.h"

#include <mutex>
#include <set>
#include <stdexcept>
#include <string>

#include "kit/TplgUzivatelskeTypy.h"

namespace {

template <typename T>
void doplnPrazdne(T& pole, const T& vzor) {
    if (pole == T{}) {
        pole = vzor;
    }
}

void doplnZUzivatelskehoTypu(TplgAtributTabulky& a, const TplgAtributTabulky& vzor) {
    doplnPrazdne(a.JmenoSys, vzor.JmenoSys);
    doplnPrazdne(a.JmenoVerejne, vzor.JmenoVerejne);
    doplnPrazdne(a.Typ, vzor.Typ);
    doplnPrazdne(a.Delka, vzor.Delka);
    doplnPrazdne(a.NULL_, vzor.NULL_);
    doplnPrazdne(a.PK_UQ, vzor.PK_UQ);
    doplnPrazdne(a.ServerDEFAULT, vzor.ServerDEFAULT);
    doplnPrazdne(a.Vyzadovany, vzor.Vyzadovany);
    doplnPrazdne(a.Verejny, vzor.Verejny);
    doplnPrazdne(a.Konverze, vzor.Konverze);
    doplnPrazdne(a.Sumovat, vzor.Sumovat);
    doplnPrazdne(a.Pocitany, vzor.Pocitany);
    doplnPrazdne(a.ForeignKey, vzor.ForeignKey);
    doplnPrazdne(a.CHECK, vzor.CHECK);
    doplnPrazdne(a.JmenoVerejneZkr, vzor.JmenoVerejneZkr);
    doplnPrazdne(a.SirkaSloupce, vzor.SirkaSloupce);
    doplnPrazdne(a.MaskaDisplay, vzor.MaskaDisplay);
    doplnPrazdne(a.SkupinaNastav, vzor.SkupinaNastav);
    doplnPrazdne(a.Hint, vzor.Hint);
}

}  // namespace

void TplgNormalizace::normalizujAtribut(TplgAtributTabulky& a) {
    if (a.UTyp != plg_utaZadny) {
        const TplgAtributTabulky* vzor = TplgUzivatelskeTypy::sloupec(a.UTyp);
        if (vzor == nullptr) {
            throw std::invalid_argument("Uživatelský typ atributu " +
                                        std::to_string(static_cast<int>(a.UTyp)) +
                                        " není v této verzi podporován (atribut " + a.JmenoSys + ").");
        }
        doplnZUzivatelskehoTypu(a, *vzor);
        a.UTyp = plg_utaZadny;
    }
    if (a.NULL_ == nNic) {
        a.NULL_ = nNOTNULL;
    }
    if (a.Vyzadovany == vDefault) {
        a.Vyzadovany = vFalse;
    }
    if (a.Verejny == vDefault) {
        a.Verejny = vFalse;
    }
}

void TplgNormalizace::normalizujTabulky(std::span<TplgTabulkaDef> tabulky) {
    for (TplgTabulkaDef& t : tabulky) {
        for (int i = 0; i < t.PocetAtributu; ++i) {
            normalizujAtribut(t.Atributy[i]);
        }
    }
}

void TplgNormalizace::normalizujJednou(std::span<TplgTabulkaDef> tabulky) {
    static std::mutex zamek;
    static std::set<const TplgTabulkaDef*> hotove;
    std::lock_guard<std::mutex> drzi(zamek);
    if (hotove.contains(tabulky.data())) {
        return;
    }
    normalizujTabulky(tabulky);
    hotove.insert(tabulky.data());
}
