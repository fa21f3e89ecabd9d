#pragma once
// The small factory of the engine's tests and benchmarks, as one T-SQL batch.

// Employees 101-103 (101 and 102 with codes, 101 with a badge), 104 without code; workplace P01
// paid by pieces, P02 by time; order VP 1 of 10 pieces with operations 0010 (P01, 60 s a piece and
// 600 s set-up) and 0020 (P02), and one preset line of material M1 (kg, 5 kg planned, 100 kg in
// store 100) at operation 0010.
inline const char* const kMalaTovarna = R"SQL(
INSERT INTO TabTarH(Tarif, Nazev, Sazba) VALUES (N'T1', N'Dělník', 360)
INSERT INTO TabCisZam(Cislo, Prijmeni, Jmeno, IDTarif) VALUES
  (101, N'Novák', N'Jan', 1), (102, N'Svoboda', N'Petr', 1), (103, N'Dvořák', N'Karel', 1), (104, N'Malá', N'Eva', 1)
INSERT INTO TabCisZam_EXT(ID, _DallasChipCode) SELECT ID, CASE WHEN Cislo=101 THEN N'0001ABC' END FROM TabCisZam
DECLARE @Hash NVARCHAR(20)
EXEC qp_VstupniKodLCD_Hash 1, N'12''34', @Hash OUTPUT
UPDATE TabCisZam_EXT SET _VstupniKodLCD=@Hash WHERE ID=1
UPDATE TabCisZam_EXT SET _VstupniKodLCD=N'2580' WHERE ID=2
INSERT INTO TabStrom(Cislo, Nazev, Sklad) VALUES (N'100', N'Sklad materiálu', 1)
INSERT INTO TabCPraco(IDTabStrom, Pracoviste, Nazev, Konf_TypMzdy) VALUES (N'100', N'P01', N'Soustruhy', 0), (N'100', N'P02', N'Montáž', 1)
INSERT INTO TabCPraco_EXT(ID, _SkupinaPracovist) VALUES (1, N'Obrobna'), (2, N'Montáže')
INSERT INTO TabCisStroju(Kod, Nazev, IDPracoviste) VALUES (N'S1', N'SV 18', 1)
INSERT INTO TabMJ(Kod, Nazev, nedelitelna) VALUES (N'ks', N'kusy', 1), (N'kg', N'kilogramy', 0)
INSERT INTO TabSkupinyZbozi(SkupZbo, Nazev) VALUES (N'100', N'Výrobky'), (N'200', N'Materiál'), (N'300', N'Díly')
INSERT INTO TabSkupinyZbozi_EXT(ID, _NekontrolovatVydejVyroba) VALUES (1, 0), (2, 1), (3, 0)
INSERT INTO TabKmenZbozi(SkupZbo, RegCis, Nazev1, MJEvidence) VALUES
  (N'100', N'V1', N'Hřídel', N'ks'), (N'200', N'M1', N'Tyč ocelová', N'kg'), (N'300', N'D1', N'Pero', N'ks')
INSERT INTO TabStavSkladu(IDSklad, IDKmenZbozi, Mnozstvi) VALUES (N'100', 2, 100), (N'100', 3, 100)
INSERT INTO TabRadyPrikazu(Rada, Nazev) VALUES (N'VP', N'Výrobní příkazy')
INSERT INTO TabDruhDokZbo(RadaDokladu, DruhPohybuZbo, Nazev) VALUES (N'351', 4, N'Výdej do výroby')
INSERT INTO TabDruhDokZbo_EXT(ID) SELECT Id FROM TabDruhDokZbo
INSERT INTO TabZakazka(CisloZakazky, Nazev) VALUES (N'Z1', N'Zakázka 1')
INSERT INTO TabPrikaz(Rada, Prikaz, IDTabKmen, IDZakazka, StavPrikazu, kusy_zad) VALUES (N'VP', 1, 1, 1, 30, 10)
INSERT INTO TabPrPostup(IDPrikaz, Doklad, Alt, dilec, operace, nazev, pracoviste, TAC_S, TBC_S, Kusy_zad, KusyPredOperaci)
  VALUES (1, 1, N'A', 1, N'0010', N'Soustružení', 1, 60, 600, 10, 10),
         (1, 2, N'A', 1, N'0020', N'Montáž pera', 2, 30, 0, 10, 0)
INSERT INTO TabPrKVazby(IDPrikaz, Doklad, vyssi, nizsi, operace, Sklad, mnozstvi, mnoz_zad)
  VALUES (1, 1, 1, 2, N'0010', N'100', 0.5, 5)
)SQL";
