#pragma once
// The least data a browse or a report needs: one part, one employee, two workplaces, one released
// production order with two operations (the first with a barcode) and one wage record of its first operation
// (all ID 1 but the second workplace and operation, ID 2).

inline const char* kSmallFactory =
    "INSERT INTO TabKmenZbozi(SkupZbo, RegCis, Nazev1) VALUES(N'100', N'00001234', N'Hřídel H-40')\r"
    "INSERT INTO TabCisZam(Cislo, Prijmeni, Jmeno) VALUES(105, N'Dvořák', N'Jiří')\r"
    "INSERT INTO TabCPraco(IDTabStrom, Pracoviste, Nazev) VALUES(N'200', N'SOU01', N'Soustruh SV18')\r"
    "INSERT INTO TabCPraco(IDTabStrom, Pracoviste, Nazev) VALUES(N'200', N'FRE01', N'Frézka FA3')\r"
    "INSERT INTO TabPrikaz(Rada, Prikaz, IDTabKmen, StavPrikazu, kusy_zad) VALUES(N'VP', 2107, 1, 30, 10)\r"
    "INSERT INTO TabPrPostup(IDPrikaz, Doklad, dilec, operace, nazev, pracoviste, Kusy_zad, TAC_S, Barcode)\r"
    "  VALUES(1, 1, 1, N'0010', N'Soustružení čela', 1, 10, 90, N'VP2107-0010')\r"
    "INSERT INTO TabPrPostup(IDPrikaz, Doklad, dilec, operace, nazev, pracoviste, Kusy_zad, TAC_S)\r"
    "  VALUES(1, 2, 1, N'0020', N'Frézování drážky', 2, 10, 120)\r"
    "INSERT INTO TabPrikazMzdyAZmetky(IDPrikaz, DokladPrPostup, AltPrPostup, IDTabKmen, Operace, "
    "Zamestnanec,\r"
    "  IDPracoviste, Datum, kusy_odv, kusy_zmet_neopr, Sk_Cas_S, Nor_cas_Obsluhy_S)\r"
    "  VALUES(1, 1, N'A', 1, N'0010', 1, 1, '20211231', 9, 1, 1500, 900)\r"
    "INSERT INTO TabDokumenty(Popis, JmenoACesta) VALUES(N'Výkres A', N'/data/vykresy/a.pdf')\r"
    "INSERT INTO TabDokumenty(Popis, JmenoACesta) VALUES(N'Výkres B', N'/data/vykresy/b.pdf')\r";
