// The general overview of the operations overview: the view text and the attributes registered
// with it when the host does not know it yet.
#include "frPrehledOperaci.h"

#include "plugin/admin/PomFunkPlg.h"

const char* const TPrehledOperaciForm::NazevPrehledu = "qvw_PrehledOperaciLCD";

std::string TPrehledOperaciForm::TextView() {
    return "SELECT \r"
           "  X_IDPrikaz=PrP.IDPrikaz, X_Doklad=PrP.Doklad, X_Alt=PrP.Alt, \r"
           "  X_IDZamestnance=T.IDZam, \r"
           "  X_IDPracoviste=PrP.pracoviste, \r"
           "  X_IDKmenZbozi=KZ.ID, \r"
           "  KusyPredOperaci=PrP.KusyPredOperaci, Kusy_Zive=PrP.Kusy_zive, \r"
           "  TerminDodavkyDat=dzExpZdroj.TerminDodavkyDat, \r"
           "  X_CisloZakazky=ISNULL(Z.CisloZakazky,''), \r"
           "  PrikazRada=P.Rada, PrikazCislo=P.Prikaz, \r"
           "  SkupZbo=KZ.SkupZbo, RegCis=KZ.RegCis, Nazev1_KZ=KZ.Nazev1, Nazev2_KZ=KZ.Nazev2, \r"
           "  Operace=PrP.operace, \r"
           "  NazevOperace=ISNULL(PrP.nazev,''), \r"
           "  TAC_N=PrP.TAC_N, \r"
           "  CelkovyCas=(PrP.TAC_J_N*PrP.Kusy_zad)+PrP.TBC_N, \r"
           "  DatumZahajeniLogLCD=T.DatumPor, \r"
           "  X_IDLogLCD=ISNULL(T.ID,0), \r"
           "  AkceLCD=isnull(T.Akce,0), \r"
           "  Dilec=isnull(PrP.Dilec,0), \r"
           "  OperaceZahajenaJinouOsobou=CASE WHEN EXISTS(SELECT * FROM MTab_LCDTerminal Ter WITH(NOLOCK) \r"
           "      WHERE Ter.IDZam<>T.IDZam AND Ter.IDPrikaz=PrP.IDPrikaz AND Ter.Doklad=PrP.Doklad \r"
           "        AND Ter.Alt=PrP.Alt AND Ter.IDKolegy IS NULL AND Ter.Akce=10) THEN 1 ELSE 0 END, \r"
           "  CisloObjednavky=CONVERT(NVARCHAR(30),''), \r"
           "  JeCisloZH=CONVERT(BIT,CASE WHEN (SELECT MAX(Prk1e._CisloZH) \r"
           "      FROM TabPrKVazby Prk1 WITH(NOLOCK) \r"
           "      INNER JOIN TabPrKVazby_EXT Prk1e WITH(NOLOCK) ON Prk1e.ID=Prk1.ID \r"
           "      WHERE PrP.dilec=Prk1.vyssi AND PrP.IDPrikaz=Prk1.IDPrikaz AND PrP.prednastaveno=1 \r"
           "        AND Prk1.IDOdchylkyDo IS NULL \r"
           "        AND (PrP.operace=ISNULL(Prk1.operace,'') \r"
           "          OR (Prk1.operace IS NULL AND PrP.operace=(SELECT MIN(PrP2.operace) \r"
           "                FROM TabPrPostup PrP2 WITH(NOLOCK) \r"
           "                WHERE PrP2.IDPrikaz=PrP.IDPrikaz AND PrP2.IDOdchylkyDo IS NULL \r"
           "                  AND PrP2.dilec=Prk1.vyssi)))) IS NOT NULL THEN 1 ELSE 0 END), \r"
           "  StavPrikazu=p.StavPrikazu, \r"
           "  JeKoop=CONVERT(BIT,CASE WHEN EXISTS(SELECT * FROM TabPrPostup PRKOOP WITH(NOLOCK) \r"
           "      WHERE PRKOOP.IDPrikaz=P.ID AND PRKOOP.IDOdchylkyDo IS NULL AND PRKOOP.typ IN (2) \r"
           "        AND PRKOOP.Prednastaveno=1) THEN 1 ELSE 0 END), \r"
           "  PrioritaKoop=(SELECT TOP 1 isnull(cke._Priorita,'') \r"
           "      FROM TabPrPostup PRKOOP WITH(NOLOCK) \r"
           "      LEFT JOIN TabCKoop ck WITH(NOLOCK) ON ck.ID=PRKOOP.IDKooperace \r"
           "      LEFT JOIN TabCKoop_EXT cke WITH(NOLOCK) ON ck.ID=cke.ID \r"
           "      WHERE PRKOOP.IDPrikaz=P.ID AND PRKOOP.IDOdchylkyDo IS NULL AND PRKOOP.typ IN (2) \r"
           "        AND PRKOOP.Prednastaveno=1 \r"
           "      ORDER BY PRKOOP.Operace ASC), \r"
           "  PlanovaneUkonceniVyrobyVP=p.Plan_ukonceni_X \r"
           "FROM TabPrikaz P WITH(NOLOCK) \r"
           "INNER JOIN TabPrPostup PrP WITH(NOLOCK) ON PrP.IDPrikaz=P.ID AND PrP.IDOdchylkyDo IS NULL \r"
           "LEFT JOIN TabCPraco prac WITH(NOLOCK) ON prac.ID=PrP.Pracoviste \r"
           "INNER JOIN TabKmenZbozi KZ WITH(NOLOCK) ON KZ.ID=PrP.Dilec \r"
           "LEFT JOIN MTab_LCDTerminal T WITH(NOLOCK) ON T.IDPrikaz=PrP.IDPrikaz AND T.Doklad=PrP.Doklad \r"
           "  AND T.Alt=PrP.Alt AND T.IDKolegy IS NULL \r"
           "LEFT JOIN TabZakazka Z WITH(NOLOCK) ON Z.ID=P.IDZakazka \r"
           "LEFT JOIN TabPohybyZbozi pzExpZdroj WITH(NOLOCK) ON pzExpZdroj.ID=P.IDRezervace \r"
           "LEFT JOIN TabDokladyZbozi dzExpZdroj WITH(NOLOCK) ON dzExpZdroj.ID=pzExpZdroj.IDDoklad \r"
           "WHERE (P.stavprikazu=30 AND PrP.splneno=0 AND PrP.prednastaveno=1 AND (PrP.TBC+PrP.TAC)>0) \r"
           "   OR (T.ID<>0)";
}

std::vector<TAttrOfDefPreh> TPrehledOperaciForm::AtributyPrehledu() {
    struct Radek {
        const char* SysName;
        const char* UserName;
        bool Verejny;
        int Sirka;
    };
    static const Radek kAtributy[] = {
        {"X_IDPrikaz", "", false, 0},
        {"X_Doklad", "Doklad", false, 0},
        {"X_Alt", "Alt", false, 0},
        {"X_IDZamestnance", "", false, 0},
        {"X_IDPracoviste", "", false, 0},
        {"X_IDKmenZbozi", "", false, 0},
        {"KusyPredOperaci", "Kusy před operací", true, 15},
        {"Kusy_Zive", "Kusy živé", true, 15},
        {"TerminDodavkyDat", "Termín dodávky", true, 15},
        {"X_CisloZakazky", "Číslo zakázky", true, 10},
        {"PrikazRada", "Řada příkazu", false, 10},
        {"PrikazCislo", "Příkaz", true, 10},
        {"SkupZbo", "SZ", true, 6},
        {"RegCis", "Reg. č.", false, 10},
        {"Nazev1_KZ", "Název 1", true, 30},
        {"Nazev2_KZ", "Název 2", true, 30},
        {"Operace", "Operace", true, 6},
        {"NazevOperace", "Název op.", true, 30},
        {"TAC_N", "TAC [min] celk.", true, 10},
        {"DatumZahajeniLogLCD", "Čas zahájení", true, 25},
        {"X_IDLogLCD", "", false, 6},
        {"AkceLCD", "Akce", false, 2},
        {"Dilec", "", false, 0},
        {"OperaceZahajenaJinouOsobou", "Zb. normovaný čas [s]", false, 15},
        {"CisloObjednavky", "Číslo objednávky", true, 10},
    };
    std::vector<TAttrOfDefPreh> atributy;
    for (const Radek& r : kAtributy) {
        TAttrOfDefPreh a;
        a.SysName = r.SysName;
        a.UserName = r.UserName;
        a.Verejny = r.Verejny;
        a.Sirka = r.Sirka;
        atributy.push_back(a);
    }
    return atributy;
}
