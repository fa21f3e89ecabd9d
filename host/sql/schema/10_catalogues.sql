-- Host catalogues: global settings, cost centres and stores, units, tariffs, organisations,
-- goods groups and stock cards, employees, workplaces, machines, jobs, cooperations, order and
-- document series, documents (drawings) and their links.
-- Extension tables (<table>_EXT) hold one row per host row with the same ID; plug-ins add their
-- own columns to them. Only the extension columns that the host itself offers are created here.

-- Global settings of the host: exactly one row.
--   DelkaPoziceKV / ZarovnaniPoziceKV: length of a bill-of-material position and its alignment
--     (1 = blanks on the left, 2 = zeros on the left, other = none).
--   DelkaRegCislaZbozi / ZarovnaniRegCislaZbozi: length of a stock registration number and its
--     alignment (2 = zeros on the left, 3 = zeros on the right, other = none).
--   ZarovnaniOperaceTechPos: alignment of a routing operation number (1 = zeros on the left,
--     other = blanks on the left).
--   RadaVydejkyVyroba / DruhVydejkyVyroba: document series and movement type of an issue of
--     material to production when the caller of qp_generujRezVyd names none.
CREATE TABLE TabHGlob(
  ID INT NOT NULL CONSTRAINT PK__TabHGlob__ID PRIMARY KEY,
  NazevFirmy NVARCHAR(100) NOT NULL CONSTRAINT DF__TabHGlob__NazevFirmy DEFAULT N'',
  DelkaPoziceKV INT NOT NULL CONSTRAINT DF__TabHGlob__DelkaPoziceKV DEFAULT 3,
  ZarovnaniPoziceKV INT NOT NULL CONSTRAINT DF__TabHGlob__ZarovnaniPoziceKV DEFAULT 2,
  DelkaRegCislaZbozi INT NOT NULL CONSTRAINT DF__TabHGlob__DelkaRegCislaZbozi DEFAULT 8,
  ZarovnaniRegCislaZbozi INT NOT NULL CONSTRAINT DF__TabHGlob__ZarovnaniRegCislaZbozi DEFAULT 0,
  ZarovnaniOperaceTechPos INT NOT NULL CONSTRAINT DF__TabHGlob__ZarovnaniOperaceTechPos DEFAULT 1,
  RadaVydejkyVyroba NVARCHAR(3) NOT NULL CONSTRAINT DF__TabHGlob__RadaVydejkyVyroba DEFAULT N'351',
  DruhVydejkyVyroba TINYINT NOT NULL CONSTRAINT DF__TabHGlob__DruhVydejkyVyroba DEFAULT 4)
GO
INSERT INTO TabHGlob(ID) VALUES(1)
GO

-- Cost centres; a centre with Sklad = 1 is also a store (its Cislo is the store code).
CREATE TABLE TabStrom(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabStrom__ID PRIMARY KEY,
  Cislo NVARCHAR(30) NOT NULL CONSTRAINT UQ__TabStrom__Cislo UNIQUE,
  Nazev NVARCHAR(100) NULL,
  Sklad BIT NOT NULL CONSTRAINT DF__TabStrom__Sklad DEFAULT 0)
GO

-- Units of measure; an indivisible unit (nedelitelna = 1) is issued in whole numbers only.
CREATE TABLE TabMJ(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabMJ__ID PRIMARY KEY,
  Kod NVARCHAR(10) NOT NULL CONSTRAINT UQ__TabMJ__Kod UNIQUE,
  Nazev NVARCHAR(40) NULL,
  nedelitelna BIT NOT NULL CONSTRAINT DF__TabMJ__nedelitelna DEFAULT 0)
GO

-- Wage tariffs: Sazba is the hourly rate in CZK of the employees on the tariff.
CREATE TABLE TabTarH(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabTarH__ID PRIMARY KEY,
  Tarif NVARCHAR(10) NOT NULL CONSTRAINT UQ__TabTarH__Tarif UNIQUE,
  Nazev NVARCHAR(100) NULL,
  Sazba NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabTarH__Sazba DEFAULT 0,
  Blokovano BIT NOT NULL CONSTRAINT DF__TabTarH__Blokovano DEFAULT 0)
GO

-- Organisations (customers, suppliers, subcontractors). Stav: 0 active, 1 blocked, 2 forbidden.
CREATE TABLE TabCisOrg(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabCisOrg__ID PRIMARY KEY,
  CisloOrg INT NOT NULL CONSTRAINT UQ__TabCisOrg__CisloOrg UNIQUE,
  Firma NVARCHAR(100) NOT NULL,
  ICO NVARCHAR(20) NULL,
  Misto NVARCHAR(100) NULL,
  Stav TINYINT NOT NULL CONSTRAINT DF__TabCisOrg__Stav DEFAULT 0,
  Upozorneni NVARCHAR(255) NULL)
GO

-- Goods groups.
CREATE TABLE TabSkupinyZbozi(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabSkupinyZbozi__ID PRIMARY KEY,
  SkupZbo NVARCHAR(3) NOT NULL CONSTRAINT UQ__TabSkupinyZbozi__SkupZbo UNIQUE,
  Nazev NVARCHAR(100) NULL)
GO
-- _NekontrolovatVydejVyroba: the issue of the group's items to production is not checked
-- against the bill of materials (the terminal may issue a typed quantity of them).
CREATE TABLE TabSkupinyZbozi_EXT(
  ID INT NOT NULL CONSTRAINT PK__TabSkupinyZbozi_EXT__ID PRIMARY KEY,
  _NekontrolovatVydejVyroba BIT NULL)
GO

-- Stock cards: products, semi-finished parts, materials and services (sluzba = 1).
-- MJEvidence is the stock unit (TabMJ.Kod); Aktualni_Dodavatel the current supplier (CisloOrg).
CREATE TABLE TabKmenZbozi(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabKmenZbozi__ID PRIMARY KEY,
  SkupZbo NVARCHAR(3) NOT NULL,
  RegCis NVARCHAR(30) NOT NULL,
  Nazev1 NVARCHAR(100) NOT NULL,
  Nazev2 NVARCHAR(100) NULL,
  MJEvidence NVARCHAR(10) NOT NULL CONSTRAINT DF__TabKmenZbozi__MJEvidence DEFAULT N'ks',
  sluzba BIT NOT NULL CONSTRAINT DF__TabKmenZbozi__sluzba DEFAULT 0,
  Aktualni_Dodavatel INT NULL,
  Blokovano BIT NOT NULL CONSTRAINT DF__TabKmenZbozi__Blokovano DEFAULT 0,
  Upozorneni NVARCHAR(255) NULL,
  CONSTRAINT UQ__TabKmenZbozi__SkupZbo__RegCis UNIQUE(SkupZbo, RegCis))
GO

-- Employees. PrijmeniJmeno is "surname first name" as the host shows it.
CREATE TABLE TabCisZam(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabCisZam__ID PRIMARY KEY,
  Cislo INT NOT NULL CONSTRAINT UQ__TabCisZam__Cislo UNIQUE,
  Prijmeni NVARCHAR(100) NOT NULL,
  Jmeno NVARCHAR(100) NULL,
  TitulPred NVARCHAR(20) NULL,
  IDTarif INT NULL,
  Stredisko NVARCHAR(30) NULL,
  Blokovano BIT NOT NULL CONSTRAINT DF__TabCisZam__Blokovano DEFAULT 0,
  PrijmeniJmeno AS (LTRIM(RTRIM(Prijmeni + N' ' + ISNULL(Jmeno, N'')))))
GO
-- _DallasChipCode: the code of the employee's chip badge as the serial reader delivers it.
CREATE TABLE TabCisZam_EXT(
  ID INT NOT NULL CONSTRAINT PK__TabCisZam_EXT__ID PRIMARY KEY,
  _DallasChipCode NVARCHAR(30) NULL)
GO

-- Workplaces. Konf_TypMzdy is the wage type of the work done there: 0 piece wage (by the
-- standard time), 1 time wage (by the actual time).
CREATE TABLE TabCPraco(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabCPraco__ID PRIMARY KEY,
  IDTabStrom NVARCHAR(30) NULL,
  Pracoviste NVARCHAR(20) NOT NULL,
  Nazev NVARCHAR(100) NULL,
  Konf_TypMzdy TINYINT NOT NULL CONSTRAINT DF__TabCPraco__Konf_TypMzdy DEFAULT 0,
  Blokovano BIT NOT NULL CONSTRAINT DF__TabCPraco__Blokovano DEFAULT 0,
  CONSTRAINT UQ__TabCPraco__Pracoviste UNIQUE(Pracoviste))
GO
-- _VydejMatLCD: the shop-floor terminal offers the material issue at this workplace.
-- _SkupinaPracovist: a workplace group (workplaces with the same value can be joined into one).
CREATE TABLE TabCPraco_EXT(
  ID INT NOT NULL CONSTRAINT PK__TabCPraco_EXT__ID PRIMARY KEY,
  _VydejMatLCD BIT NULL,
  _SkupinaPracovist NVARCHAR(30) NULL)
GO

-- Machines, each standing at a workplace.
CREATE TABLE TabCisStroju(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabCisStroju__ID PRIMARY KEY,
  Kod NVARCHAR(20) NOT NULL CONSTRAINT UQ__TabCisStroju__Kod UNIQUE,
  Nazev NVARCHAR(100) NULL,
  IDPracoviste INT NULL,
  Blokovano BIT NOT NULL CONSTRAINT DF__TabCisStroju__Blokovano DEFAULT 0)
GO

-- Jobs (customer contracts). Ukonceno: 0 open, 1 closed, 2 blocked.
CREATE TABLE TabZakazka(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabZakazka__ID PRIMARY KEY,
  CisloZakazky NVARCHAR(15) NOT NULL CONSTRAINT UQ__TabZakazka__CisloZakazky UNIQUE,
  Nazev NVARCHAR(100) NULL,
  CisloOrg INT NULL,
  Ukonceno TINYINT NOT NULL CONSTRAINT DF__TabZakazka__Ukonceno DEFAULT 0,
  Upozorneni NVARCHAR(255) NULL)
GO

-- Series of cooperation (subcontracted operation) catalogue entries, and the entries.
CREATE TABLE TabRadyCKoop(
  Rada NVARCHAR(10) NOT NULL CONSTRAINT PK__TabRadyCKoop__Rada PRIMARY KEY,
  Nazev NVARCHAR(100) NULL)
GO
CREATE TABLE TabCKoop(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabCKoop__ID PRIMARY KEY,
  Rada NVARCHAR(10) NOT NULL,
  Kod NVARCHAR(20) NOT NULL,
  Nazev NVARCHAR(100) NULL,
  KodMJ NVARCHAR(10) NULL,
  CisloOrg INT NULL,
  Blokovano BIT NOT NULL CONSTRAINT DF__TabCKoop__Blokovano DEFAULT 0,
  CONSTRAINT UQ__TabCKoop__Rada__Kod UNIQUE(Rada, Kod))
GO
-- _Priorita: priority of the cooperation as the planners write it (free text).
CREATE TABLE TabCKoop_EXT(
  ID INT NOT NULL CONSTRAINT PK__TabCKoop_EXT__ID PRIMARY KEY,
  _Priorita NVARCHAR(10) NULL)
GO

-- Series of production orders. KontrolovatRozpracPriUzav: closing an order checks its work in
-- progress; NekontrolovatMnozMatPol: material of the orders may be issued above the planned
-- quantity.
CREATE TABLE TabRadyPrikazu(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabRadyPrikazu__ID PRIMARY KEY,
  Rada NVARCHAR(10) NOT NULL CONSTRAINT UQ__TabRadyPrikazu__Rada UNIQUE,
  Nazev NVARCHAR(100) NULL,
  KontrolovatRozpracPriUzav BIT NOT NULL CONSTRAINT DF__TabRadyPrikazu__KontrolovatRozpracPriUzav DEFAULT 1,
  NekontrolovatMnozMatPol BIT NOT NULL CONSTRAINT DF__TabRadyPrikazu__NekontrolovatMnozMatPol DEFAULT 0)
GO

-- Kinds of stock documents: a document series for one movement type. Movement types
-- (DruhPohybuZbo): 0 receipt, 1 return to stock, 2 issue, 3 sale issue, 4 issue to production,
-- 9 dispatch order (reservation of goods for a customer).
CREATE TABLE TabDruhDokZbo(
  Id INT IDENTITY NOT NULL CONSTRAINT PK__TabDruhDokZbo__Id PRIMARY KEY,
  RadaDokladu NVARCHAR(3) NOT NULL,
  DruhPohybuZbo TINYINT NOT NULL,
  Nazev NVARCHAR(100) NULL,
  Blokovano BIT NOT NULL CONSTRAINT DF__TabDruhDokZbo__Blokovano DEFAULT 0,
  CONSTRAINT UQ__TabDruhDokZbo__RadaDokladu__DruhPohybuZbo UNIQUE(RadaDokladu, DruhPohybuZbo))
GO
CREATE TABLE TabDruhDokZbo_EXT(
  ID INT NOT NULL CONSTRAINT PK__TabDruhDokZbo_EXT__ID PRIMARY KEY)
GO

-- Documents (drawings, instructions). UlozenoDB = 0: the document is a file at JmenoACesta.
CREATE TABLE TabDokumenty(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabDokumenty__ID PRIMARY KEY,
  Popis NVARCHAR(255) NULL,
  JmenoACesta NVARCHAR(255) NULL,
  UlozenoDB BIT NOT NULL CONSTRAINT DF__TabDokumenty__UlozenoDB DEFAULT 0)
GO
-- Links of documents to host rows: IdentVazby says which table IdTab points into
-- (8 = stock card, TabKmenZbozi.ID).
CREATE TABLE TabDokumVazba(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabDokumVazba__ID PRIMARY KEY,
  IdDok INT NOT NULL,
  IdentVazby INT NOT NULL,
  IdTab INT NOT NULL)
GO
CREATE INDEX IX__TabDokumVazba__IdentVazby__IdTab ON TabDokumVazba(IdentVazby, IdTab)
GO
