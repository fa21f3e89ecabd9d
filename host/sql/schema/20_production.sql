-- Production: production orders, their routings (operations) and bills of materials, wage and
-- scrap records, cooperation (subcontracting) orders and the orders' sources.
--
-- Pieces along a routing: an operation receives KusyPredOperaci pieces (the first operation of a
-- part all the planned pieces, every later one what the operation before it finished), reports
-- good pieces (Kusy_odv) and scrap, and still has Kusy_zive pieces to work on. qp_EvidenceOperace
-- keeps these numbers.

-- Production orders. StavPrikazu: 10 entered, 20 planned, 30 released, 50 being closed, 60 closed.
-- IDTabKmen is the product (stock card) of the order; IDRezervace the movement of the dispatch
-- order that the order produces for (TabPohybyZbozi.ID).
CREATE TABLE TabPrikaz(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabPrikaz__ID PRIMARY KEY,
  Rada NVARCHAR(10) NOT NULL,
  Prikaz INT NOT NULL,
  IDTabKmen INT NOT NULL,
  IDZakazka INT NULL,
  IDRezervace INT NULL,
  StavPrikazu INT NOT NULL CONSTRAINT DF__TabPrikaz__StavPrikazu DEFAULT 10,
  EvidJednotka NVARCHAR(10) NOT NULL CONSTRAINT DF__TabPrikaz__EvidJednotka DEFAULT N'ks',
  kusy_zad NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrikaz__kusy_zad DEFAULT 0,
  kusy_odv NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrikaz__kusy_odv DEFAULT 0,
  kusy_zmet_neopr NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrikaz__kusy_zmet_neopr DEFAULT 0,
  Plan_zahajeni DATETIME NULL,
  Plan_ukonceni_X DATETIME NULL,
  Autor NVARCHAR(128) NOT NULL CONSTRAINT DF__TabPrikaz__Autor DEFAULT SUSER_SNAME(),
  DatPorizeni DATETIME NOT NULL CONSTRAINT DF__TabPrikaz__DatPorizeni DEFAULT GETDATE(),
  kusy_zive AS (CONVERT(NUMERIC(19,6), CASE WHEN kusy_zad - kusy_odv - kusy_zmet_neopr > 0
                                            THEN kusy_zad - kusy_odv - kusy_zmet_neopr ELSE 0 END)),
  CONSTRAINT UQ__TabPrikaz__Rada__Prikaz UNIQUE(Rada, Prikaz))
GO

-- Routing lines (operations) of the production orders. A line is keyed by the order, its
-- document number Doklad and its alternative Alt; a line replaced by a change carries the change
-- in IDOdchylkyDo, the current lines have it NULL.
--   operace   operation number ("0010"), dilec the part (TabKmenZbozi.ID) the operation makes
--   typ       1 own operation, 2 cooperation (done by a subcontractor, IDKooperace)
--   TAC_S     unit time per piece [s]; TBC_S set-up time [s]; TEC_S finishing time [s]
--   TAC_J_N   unit time per piece [min]; TAC_N total unit time of the planned pieces [min];
--   TBC_N     set-up time [min]; TAC, TBC the same totals in hours
--   Kusy_zad  planned pieces; KusyPredOperaci pieces received; Kusy_odv good pieces done;
--   Kusy_zmet_opr / Kusy_zmet_neopr repairable / irreparable scrap; Kusy_zive pieces still to do
--   splneno   all planned pieces are done; uzavreno the operation is closed for reporting
CREATE TABLE TabPrPostup(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabPrPostup__ID PRIMARY KEY,
  IDPrikaz INT NOT NULL,
  Doklad INT NOT NULL,
  Alt NCHAR(1) NOT NULL CONSTRAINT DF__TabPrPostup__Alt DEFAULT N'A',
  IDOdchylkyDo INT NULL,
  dilec INT NOT NULL,
  operace NCHAR(4) NOT NULL,
  nazev NVARCHAR(100) NULL,
  typ TINYINT NOT NULL CONSTRAINT DF__TabPrPostup__typ DEFAULT 1,
  pracoviste INT NULL,
  IDStroje INT NULL,
  IDKooperace INT NULL,
  prednastaveno BIT NOT NULL CONSTRAINT DF__TabPrPostup__prednastaveno DEFAULT 1,
  splneno BIT NOT NULL CONSTRAINT DF__TabPrPostup__splneno DEFAULT 0,
  uzavreno BIT NOT NULL CONSTRAINT DF__TabPrPostup__uzavreno DEFAULT 0,
  Barcode NVARCHAR(50) NULL,
  TAC_S NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrPostup__TAC_S DEFAULT 0,
  TBC_S NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrPostup__TBC_S DEFAULT 0,
  TEC_S NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrPostup__TEC_S DEFAULT 0,
  Kusy_zad NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrPostup__Kusy_zad DEFAULT 0,
  KusyPredOperaci NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrPostup__KusyPredOperaci DEFAULT 0,
  Kusy_odv NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrPostup__Kusy_odv DEFAULT 0,
  Kusy_zmet_opr NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrPostup__Kusy_zmet_opr DEFAULT 0,
  Kusy_zmet_neopr NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrPostup__Kusy_zmet_neopr DEFAULT 0,
  Kusy_pozadovane AS (CONVERT(NUMERIC(19,6), Kusy_zad)),
  Kusy_zive AS (CONVERT(NUMERIC(19,6),
                CASE WHEN KusyPredOperaci - Kusy_odv - Kusy_zmet_neopr > 0
                     THEN KusyPredOperaci - Kusy_odv - Kusy_zmet_neopr ELSE 0 END)),
  TAC_J_N AS (CONVERT(NUMERIC(19,6), TAC_S / 60.0)),
  TAC_N AS (CONVERT(NUMERIC(19,6), TAC_S * Kusy_zad / 60.0)),
  TBC_N AS (CONVERT(NUMERIC(19,6), TBC_S / 60.0)),
  TEC_N AS (CONVERT(NUMERIC(19,6), TEC_S / 60.0)),
  TAC AS (CONVERT(NUMERIC(19,6), TAC_S * Kusy_zad / 3600.0)),
  TBC AS (CONVERT(NUMERIC(19,6), TBC_S / 3600.0)))
GO
CREATE INDEX IX__TabPrPostup__IDPrikaz__Doklad__Alt ON TabPrPostup(IDPrikaz, Doklad, Alt)
GO

-- Bill-of-material lines of the production orders: the item nizsi (material or semi-finished
-- part) goes into the part vyssi, mnozstvi per piece, mnoz_zad for the whole order, at operation
-- operace (empty = at the first operation of the part), taken from store Sklad.
-- Mnoz_skut_realizovane is what realised issue documents have taken out of stock for the line.
-- RefMnoz / VydanoRefMnoz give the remaining quantity that may still be issued:
-- mnoz_zad - VydanoRefMnoz * mnoz_zad / RefMnoz.
CREATE TABLE TabPrKVazby(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabPrKVazby__ID PRIMARY KEY,
  IDPrikaz INT NOT NULL,
  Doklad INT NOT NULL,
  IDOdchylkyDo INT NULL,
  vyssi INT NOT NULL,
  nizsi INT NOT NULL,
  pozice NVARCHAR(100) NULL CONSTRAINT DF__TabPrKVazby__pozice DEFAULT N'',
  operace NCHAR(4) NULL,
  Sklad NVARCHAR(30) NULL,
  VyrStredisko NVARCHAR(30) NULL,
  IDPracoviste INT NULL,
  prednastaveno BIT NOT NULL CONSTRAINT DF__TabPrKVazby__prednastaveno DEFAULT 1,
  predzpracovano BIT NOT NULL CONSTRAINT DF__TabPrKVazby__predzpracovano DEFAULT 0,
  uzavreno BIT NOT NULL CONSTRAINT DF__TabPrKVazby__uzavreno DEFAULT 0,
  splneno BIT NOT NULL CONSTRAINT DF__TabPrKVazby__splneno DEFAULT 0,
  RezijniMat BIT NOT NULL CONSTRAINT DF__TabPrKVazby__RezijniMat DEFAULT 0,
  priorita INT NOT NULL CONSTRAINT DF__TabPrKVazby__priorita DEFAULT 0,
  mnozstvi NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrKVazby__mnozstvi DEFAULT 1,
  ProcZtrat NUMERIC(5,2) NOT NULL CONSTRAINT DF__TabPrKVazby__ProcZtrat DEFAULT 0,
  mnozstviSeZtratou NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrKVazby__mnozstviSeZtratou DEFAULT 0,
  FixniMnozstvi NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrKVazby__FixniMnozstvi DEFAULT 0,
  DavkaTPV NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrKVazby__DavkaTPV DEFAULT 1,
  Prirez NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrKVazby__Prirez DEFAULT 1,
  mnoz_zad NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrKVazby__mnoz_zad DEFAULT 0,
  Mnoz_nepotrebne NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrKVazby__Mnoz_nepotrebne DEFAULT 0,
  Mnoz_skut_realizovane NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrKVazby__Mnoz_skut_realizovane DEFAULT 0,
  Cena_real NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrKVazby__Cena_real DEFAULT 0,
  Mnoz_odv NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrKVazby__Mnoz_odv DEFAULT 0,
  Cena_odv NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrKVazby__Cena_odv DEFAULT 0,
  Poznamka NTEXT NULL,
  mnoz_pozadovane AS (CONVERT(NUMERIC(19,6), mnoz_zad - Mnoz_nepotrebne)),
  RefMnoz AS (CONVERT(NUMERIC(19,6), CASE WHEN mnoz_zad = 0 THEN 1 ELSE mnoz_zad END)),
  VydanoRefMnoz AS (CONVERT(NUMERIC(19,6), CASE WHEN mnoz_zad = 0 THEN 0 ELSE Mnoz_skut_realizovane END)))
GO
CREATE INDEX IX__TabPrKVazby__IDPrikaz__vyssi ON TabPrKVazby(IDPrikaz, vyssi)
GO
-- _CisloZH: number of the material's heat or lot certificate, when the material carries one.
CREATE TABLE TabPrKVazby_EXT(
  ID INT NOT NULL CONSTRAINT PK__TabPrKVazby_EXT__ID PRIMARY KEY,
  _CisloZH NVARCHAR(30) NULL)
GO

-- Wage and scrap records: work reported on one routing line (IDPrikaz, DokladPrPostup,
-- AltPrPostup) by one employee (Zamestnanec), written by qp_EvidenceOperace.
--   Datum            the day of the work (midnight); Datum_Y, Datum_M its year and month
--   Sk_Cas_S         actual time [s]
--   Nor_cas_Obsluhy_S / _N   standard operator time [s] / [min]
--   TypMzdy          0 piece wage (by the standard time), 1 time wage (by the actual time)
--   Sazba, Mzda      hourly rate used [CZK/h] and the wage [CZK]
--   GenerovanaMatVydejka  a material issue document was generated for the record
CREATE TABLE TabPrikazMzdyAZmetky(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabPrikazMzdyAZmetky__ID PRIMARY KEY,
  IDPrikaz INT NOT NULL,
  DokladPrPostup INT NOT NULL,
  AltPrPostup NCHAR(1) NOT NULL,
  IDTabKmen INT NULL,
  Operace NCHAR(4) NULL,
  Zamestnanec INT NOT NULL,
  IDPracoviste INT NULL,
  IDStroje INT NULL,
  Datum DATETIME NOT NULL,
  DatumZahajeni DATETIME NULL,
  DatumUkonceni DATETIME NULL,
  kusy_odv NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrikazMzdyAZmetky__kusy_odv DEFAULT 0,
  kusy_zmet_opr NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrikazMzdyAZmetky__kusy_zmet_opr DEFAULT 0,
  kusy_zmet_neopr NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrikazMzdyAZmetky__kusy_zmet_neopr DEFAULT 0,
  Sk_Cas_S NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrikazMzdyAZmetky__Sk_Cas_S DEFAULT 0,
  Nor_cas_Obsluhy_S NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrikazMzdyAZmetky__Nor_cas_Obsluhy_S DEFAULT 0,
  TypMzdy TINYINT NOT NULL CONSTRAINT DF__TabPrikazMzdyAZmetky__TypMzdy DEFAULT 0,
  Sazba NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPrikazMzdyAZmetky__Sazba DEFAULT 0,
  Mzda NUMERIC(19,2) NOT NULL CONSTRAINT DF__TabPrikazMzdyAZmetky__Mzda DEFAULT 0,
  GenerovanaMatVydejka BIT NOT NULL CONSTRAINT DF__TabPrikazMzdyAZmetky__GenerovanaMatVydejka DEFAULT 0,
  Autor NVARCHAR(128) NOT NULL CONSTRAINT DF__TabPrikazMzdyAZmetky__Autor DEFAULT SUSER_SNAME(),
  DatPorizeni DATETIME NOT NULL CONSTRAINT DF__TabPrikazMzdyAZmetky__DatPorizeni DEFAULT GETDATE(),
  Nor_cas_Obsluhy_N AS (CONVERT(NUMERIC(19,6), Nor_cas_Obsluhy_S / 60.0)),
  Datum_Y AS (YEAR(Datum)),
  Datum_M AS (MONTH(Datum)))
GO
CREATE INDEX IX__TabPrikazMzdyAZmetky__IDPrikaz__DokladPrPostup ON TabPrikazMzdyAZmetky(IDPrikaz, DokladPrPostup, AltPrPostup)
GO
CREATE INDEX IX__TabPrikazMzdyAZmetky__Zamestnanec__Datum ON TabPrikazMzdyAZmetky(Zamestnanec, Datum)
GO
CREATE TABLE TabPrikazMzdyAZmetky_EXT(
  ID INT NOT NULL CONSTRAINT PK__TabPrikazMzdyAZmetky_EXT__ID PRIMARY KEY)
GO

-- Cooperation orders: orders to subcontractors for cooperation operations, and their lines
-- (each for one routing line). Splneno = 1: the order is fulfilled.
CREATE TABLE TabRadyKoopObj(
  Rada NVARCHAR(10) NOT NULL CONSTRAINT PK__TabRadyKoopObj__Rada PRIMARY KEY,
  Nazev NVARCHAR(100) NULL)
GO
CREATE TABLE TabKoopObj(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabKoopObj__ID PRIMARY KEY,
  Rada NVARCHAR(10) NOT NULL,
  Cislo INT NOT NULL,
  CisloOrg INT NULL,
  DatumObjednani DATETIME NULL,
  Splneno BIT NULL CONSTRAINT DF__TabKoopObj__Splneno DEFAULT 0,
  CONSTRAINT UQ__TabKoopObj__Rada__Cislo UNIQUE(Rada, Cislo))
GO
CREATE TABLE TabPolKoopObj(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabPolKoopObj__ID PRIMARY KEY,
  IDObjednavky INT NOT NULL,
  Polozka INT NOT NULL,
  IDPrikaz INT NOT NULL,
  DokladPrPostup INT NOT NULL,
  AltPrPostup NCHAR(1) NOT NULL,
  Mnozstvi NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabPolKoopObj__Mnozstvi DEFAULT 0)
GO

-- Sources of the production orders: the dispatch-order movements (reservations) an order
-- produces for.
CREATE TABLE TabPrikazZdrojOZ(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabPrikazZdrojOZ__ID PRIMARY KEY,
  IDPrikaz INT NOT NULL,
  IDRezervace INT NOT NULL)
GO
