#include "plugin/screens/pfrRozpracovaneOperace.h"

#include <memory>

void TRozpracovaneOperaceForm::go(IQuintor* Quintor, TGlobalData* GD) {
    auto form = std::make_unique<TRozpracovaneOperaceForm>(nullptr, Quintor, GD);
    form->exec();
}

TRozpracovaneOperaceForm::TRozpracovaneOperaceForm(QWidget* AOwner, IQuintor* aQuintor, TGlobalData* aGD)
    : TObrazovkaObecnehoPrehledu(AOwner, aQuintor, aGD, DefinicePrehledu()) {
    setObjectName(QStringLiteral("RozpracovaneOperaceForm"));
    Priprav();
}

TDefiniceObecnehoPrehledu TRozpracovaneOperaceForm::DefinicePrehledu() {
    TDefiniceObecnehoPrehledu d;
    d.Nadpis = QStringLiteral("Přehled rozpracovaných operací");
    d.JmenoView = "qvw_RozpracovaneOperaceLCD";
    d.Skupina = "Plg_Taktora";
    d.Nazev = "Vnitřní přehled rozpracovaných operací";
    d.Atributy = {
        {"X_IDPrikaz", "", "", false, 0},
        {"X_Doklad", "Doklad", "", false, 0},
        {"X_Alt", "Alt", "", false, 0},
        {"X_IDZamestnance", "", "", false, 0},
        {"X_IDPracoviste", "", "", false, 0},
        {"X_IDKmenZbozi", "", "", false, 0},
        {"Zamestnanec", "Zaměstnanec", "", true, 15},
        {"Pracoviste", "Pracoviště", "", true, 6},
        {"PracovisteNazev", "Název pracoviště", "", true, 15},
        {"KusyPredOperaci", "Kusy před operací", "", true, 15},
        {"Kusy_Zive", "Kusy živé", "", true, 15},
        {"TerminDodavkyDat", "Termín dodávky", "", true, 15},
        {"X_CisloZakazky", "Číslo zakázky", "", true, 10},
        {"PrikazRada", "Řada příkazu", "", false, 10},
        {"PrikazCislo", "Příkaz", "", true, 10},
        {"SkupZbo", "SZ", "", true, 6},
        {"RegCis", "Reg. č.", "", false, 10},
        {"Nazev1_KZ", "Název 1", "", true, 30},
        {"Nazev2_KZ", "Název 2", "", true, 30},
        {"Operace", "Operace", "", true, 6},
        {"NazevOperace", "Název op.", "", true, 30},
        {"TAC_N", "TAC [min] celk.", "", true, 10},
        {"DatumZahajeniLogLCD", "Čas zahájení", "", true, 25},
        {"X_IDLogLCD", "", "", false, 6},
        {"AkceLCD", "Akce", "", false, 2},
        {"Dilec", "", "", false, 0},
    };
    d.TextView =
        "SELECT X_IDPrikaz=PrP.IDPrikaz, X_Doklad=PrP.Doklad, X_Alt=PrP.Alt, X_IDZamestnance=cz.ID,\r"
        "  X_IDPracoviste=PrP.pracoviste, X_IDKmenZbozi=KZ.ID,\r"
        "  Zamestnanec=LTRIM(RTRIM(ISNULL(LTRIM(RTRIM(cz.Prijmeni)),'')+' "
        "'+ISNULL(LTRIM(RTRIM(cz.Jmeno)),''))),\r"
        "  Pracoviste=ISNULL(cp.Pracoviste,''), PracovisteNazev=ISNULL(cp.Nazev,''),\r"
        "  KusyPredOperaci=PrP.KusyPredOperaci, Kusy_Zive=PrP.Kusy_zive, "
        "TerminDodavkyDat=DZ.TerminDodavkyDat,\r"
        "  X_CisloZakazky=ISNULL(Z.CisloZakazky,''), PrikazRada=P.Rada, PrikazCislo=P.Prikaz,\r"
        "  SkupZbo=KZ.SkupZbo, RegCis=KZ.RegCis, Nazev1_KZ=KZ.Nazev1, Nazev2_KZ=KZ.Nazev2,\r"
        "  Operace=PrP.operace, NazevOperace=ISNULL(PrP.nazev,''), TAC_N=PrP.TAC_N,\r"
        "  DatumZahajeniLogLCD=T.DatumPor, X_IDLogLCD=ISNULL(T.ID,0), AkceLCD=ISNULL(T.Akce,0),\r"
        "  Dilec=ISNULL(PrP.dilec,0)\r"
        "FROM TabPrikaz P\r"
        "  INNER JOIN TabPrPostup PrP ON PrP.IDPrikaz=P.ID AND PrP.IDOdchylkyDo IS NULL\r"
        "  INNER JOIN TabKmenZbozi KZ ON KZ.ID=PrP.Dilec\r"
        "  LEFT OUTER JOIN MTab_LCDTerminal T ON T.IDPrikaz=PrP.IDPrikaz AND T.Doklad=PrP.Doklad AND "
        "T.Alt=PrP.Alt"
        " AND T.IDKolegy IS NULL\r"
        "  LEFT OUTER JOIN TabCisZam cz ON T.IDZam=cz.ID\r"
        "  LEFT OUTER JOIN TabZakazka Z ON Z.ID=P.IDZakazka\r"
        "  LEFT OUTER JOIN TabCPraco cp ON PrP.Pracoviste=cp.ID\r"
        "  LEFT OUTER JOIN TabPohybyZbozi PZ ON PZ.ID=P.IDRezervace\r"
        "  LEFT OUTER JOIN TabDokladyZbozi DZ ON DZ.ID=PZ.IDDoklad\r"
        "  LEFT OUTER JOIN TabCisOrg CO ON CO.CisloOrg=DZ.CisloOrg\r"
        "WHERE P.stavprikazu=30 AND PrP.splneno=0 AND PrP.prednastaveno=1 AND ISNULL(T.Akce,0) IN (10,20)";
    d.DotazRadku =
        " SELECT X.* \r FROM qvw_RozpracovaneOperaceLCD X \r WHERE 1=1 \r ORDER BY (CASE WHEN X.AkceLCD=0 "
        "then 1000 "
        "else X.AkceLCD END)  ASC, X.TerminDodavkyDat ASC ";
    return d;
}
