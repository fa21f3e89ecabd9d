-- Browse registry of the host: every host browse that the navigator shows or that a plug-in opens
-- by its number. A browse window selects
--     SELECT <Klic> , <Sloupce> FROM <Zdroj> WHERE (<filter>) ORDER BY <Razeni>
-- where <Zdroj> makes the rows addressable under the name JmenoView, the name that the filters of
-- callers use ("TabPrikazMzdyAZmetky.ID=12"). Plug-in browses are not listed here: the host knows
-- them under 100000 + Cislo of their row in TabObecnyPrehled.
CREATE TABLE TabHostPrehledy(
  Cislo INT NOT NULL CONSTRAINT PK__TabHostPrehledy__Cislo PRIMARY KEY,
  Nazev NVARCHAR(100) NOT NULL,
  JmenoView NVARCHAR(128) NOT NULL,
  Zdroj NVARCHAR(MAX) NOT NULL,
  Sloupce NVARCHAR(MAX) NOT NULL CONSTRAINT DF__TabHostPrehledy__Sloupce DEFAULT N'*',
  Klic NVARCHAR(128) NOT NULL CONSTRAINT DF__TabHostPrehledy__Klic DEFAULT N'ID',
  Razeni NVARCHAR(400) NULL,
  Soudek NVARCHAR(100) NULL)
GO

INSERT INTO TabHostPrehledy(Cislo, Nazev, JmenoView, Zdroj, Sloupce, Klic, Razeni, Soudek) VALUES
  (5, N'Dokumenty', N'TabDokumenty', N'TabDokumenty', N'*', N'ID', N'TabDokumenty.ID', N'Obecné'),
  (86, N'Zaměstnanci', N'TabCisZam', N'TabCisZam', N'*', N'ID', N'TabCisZam.Cislo', N'Personalistika'),
  (871, N'Pluginy', N'TabPluginInfo', N'TabPluginInfo', N'*', N'ID', N'TabPluginInfo.NazevSys', NULL),
  (11006, N'Střediska', N'TabStrom', N'TabStrom', N'*', N'ID', N'TabStrom.Cislo', N'Číselníky'),
  (11022, N'Pracoviště', N'TabCPraco', N'TabCPraco', N'*', N'ID', N'TabCPraco.Pracoviste', N'Výroba'),
  (11035, N'Pracovní postupy výrobních příkazů', N'TabPrikazP',
   N'(SELECT PP.*, PP.dilec AS IDTabKmen FROM TabPrPostup PP WHERE PP.IDOdchylkyDo IS NULL) TabPrikazP',
   N'*', N'ID', N'TabPrikazP.IDPrikaz, TabPrikazP.Doklad', N'Výroba'),
  (11122, N'Mzdy a zmetky', N'TabPrikazMzdyAZmetky', N'TabPrikazMzdyAZmetky', N'*', N'ID',
   N'TabPrikazMzdyAZmetky.ID', N'Výroba'),
  (11125, N'Pohyby zboží', N'TabPohybyZbozi', N'TabPohybyZbozi', N'*', N'ID', N'TabPohybyZbozi.ID', N'Sklad')
GO
