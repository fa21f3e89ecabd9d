#include "plugin/screens/pfrKooperace.h"

#include <memory>

void TKooperaceForm::go(IQuintor* Quintor, TGlobalData* GD) {
    auto form = std::make_unique<TKooperaceForm>(nullptr, Quintor, GD);
    form->exec();
}

TKooperaceForm::TKooperaceForm(QWidget* AOwner, IQuintor* aQuintor, TGlobalData* aGD)
    : TObrazovkaObecnehoPrehledu(AOwner, aQuintor, aGD, DefinicePrehledu()) {
    setObjectName(QStringLiteral("KooperaceForm"));
    Priprav();
}

TDefiniceObecnehoPrehledu TKooperaceForm::DefinicePrehledu() {
    TDefiniceObecnehoPrehledu d;
    d.Nadpis = QStringLiteral("Přehled kooperací");
    d.JmenoView = "qvw_PrehledKooperaciLCD";
    d.Skupina = "Plg_Taktora";
    d.Nazev = "Vnitřní přehled kooperací";
    d.Atributy = {
        {"X_IDPrikaz", "", "", false, 0},
        {"X_Doklad", "Doklad", "", false, 0},
        {"X_Alt", "Alt", "", false, 0},
        {"X_IDKmenZbozi", "", "", false, 0},
        {"Kusy_Zive", "Kusy živé", "", true, 15},
        {"KusyPredOperaci", "Kusy před operací", "", true, 15},
        {"X_CisloZakazky", "Číslo zakázky", "", true, 10},
        {"PrikazRada", "Řada příkazu", "", false, 10},
        {"PrikazCislo", "Příkaz", "", true, 10},
        {"TerminDodavkyDat", "Termín dodávky", "", true, 15},
        {"SkupZbo", "SZ", "", true, 6},
        {"RegCis", "Reg. č.", "", false, 10},
        {"Nazev1_KZ", "Název 1", "", true, 30},
        {"Nazev2_KZ", "Název 2", "", true, 30},
        {"Operace", "Operace", "", true, 6},
        {"NazevOperace", "Název op.", "", true, 30},
        {"KodKoop", "Kód kooperace", "", true, 10},
    };
    d.TextView =
        "SELECT X_IDPrikaz=PrP.IDPrikaz, X_Doklad=PrP.Doklad, X_Alt=PrP.Alt, X_IDKmenZbozi=KZ.ID,\r"
        "  Kusy_Zive=PrP.Kusy_zive, KusyPredOperaci=PrP.KusyPredOperaci, "
        "X_CisloZakazky=ISNULL(Z.CisloZakazky,''),\r"
        "  PrikazRada=P.Rada, PrikazCislo=P.Prikaz, TerminDodavkyDat=DZ.TerminDodavkyDat,\r"
        "  SkupZbo=KZ.SkupZbo, RegCis=KZ.RegCis, Nazev1_KZ=KZ.Nazev1, Nazev2_KZ=KZ.Nazev2,\r"
        "  Operace=PrP.operace, NazevOperace=ISNULL(PrP.nazev,''), KodKoop=ISNULL(ck.Kod,'')\r"
        "FROM TabPrikaz P\r"
        "  INNER JOIN TabPrPostup PrP ON PrP.IDPrikaz=P.ID AND PrP.IDOdchylkyDo IS NULL\r"
        "  INNER JOIN TabKmenZbozi KZ ON KZ.ID=PrP.Dilec\r"
        "  LEFT OUTER JOIN TabZakazka Z ON Z.ID=P.IDZakazka\r"
        "  LEFT OUTER JOIN TabCKoop ck ON ck.ID=PrP.IDKooperace\r"
        "  LEFT OUTER JOIN TabPohybyZbozi PZ ON PZ.ID=P.IDRezervace\r"
        "  LEFT OUTER JOIN TabDokladyZbozi DZ ON DZ.ID=PZ.IDDoklad\r"
        "WHERE P.stavprikazu=30 AND PrP.splneno=0 AND PrP.prednastaveno=1 AND PrP.Kusy_zive>0.0"
        " AND PrP.KusyPredOperaci>0.0 AND PrP.Typ=2\r"
        "  AND NOT (EXISTS(SELECT * FROM TabPolKoopObj pk INNER JOIN TabKoopObj hk ON hk.ID=pk.IDObjednavky\r"
        "                  WHERE pk.IDPrikaz=PrP.IDPrikaz AND pk.DokladPrPostup=PrP.Doklad AND "
        "pk.AltPrPostup=PrP.Alt"
        " AND hk.Splneno=1)\r"
        "       AND NOT EXISTS(SELECT * FROM TabPolKoopObj pk INNER JOIN TabKoopObj hk ON "
        "hk.ID=pk.IDObjednavky\r"
        "                  WHERE pk.IDPrikaz=PrP.IDPrikaz AND pk.DokladPrPostup=PrP.Doklad AND "
        "pk.AltPrPostup=PrP.Alt"
        " AND ISNULL(hk.Splneno,0)=0))";
    d.DotazRadku =
        " SELECT X.* \r FROM qvw_PrehledKooperaciLCD X \r WHERE 1=1 \r ORDER BY X.TerminDodavkyDat ASC ";
    return d;
}
