-- Stock: quantities of the stock cards in the stores, stock documents and their lines
-- (movements). A document belongs to a series of a movement type (TabDruhDokZbo); an issue
-- document takes its quantities out of stock when it is realised (qp_Realizuj_Vydej).

-- Stock of one stock card in one store (TabStrom.Cislo of a centre with Sklad = 1).
CREATE TABLE TabStavSkladu(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabStavSkladu__ID PRIMARY KEY,
  IDSklad NVARCHAR(30) NOT NULL,
  IDKmenZbozi INT NOT NULL,
  Mnozstvi NUMERIC(19,6) NOT NULL CONSTRAINT DF__TabStavSkladu__Mnozstvi DEFAULT 0,
  CONSTRAINT UQ__TabStavSkladu__IDSklad__IDKmenZbozi UNIQUE(IDSklad, IDKmenZbozi))
GO

-- Stock documents. PoradoveCislo numbers the documents within their series and movement type.
-- TerminDodavkyDat is the delivery date (of a dispatch order); CisloOrg the customer or
-- supplier; IDPrikaz the production order an issue to production is for.
CREATE TABLE TabDokladyZbozi(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabDokladyZbozi__ID PRIMARY KEY,
  RadaDokladu NVARCHAR(3) NOT NULL,
  DruhPohybuZbo TINYINT NOT NULL,
  PoradoveCislo INT NOT NULL,
  IDSklad NVARCHAR(30) NULL,
  CisloZakazky NVARCHAR(15) NULL,
  CisloOrg INT NULL,
  IDPrikaz INT NULL,
  ParovaciZnak NVARCHAR(20) NULL,
  DatumDokladu DATETIME NULL,
  TerminDodavkyDat DATETIME NULL,
  Realizovano BIT NOT NULL CONSTRAINT DF__TabDokladyZbozi__Realizovano DEFAULT 0,
  DatRealizace DATETIME NULL,
  Autor NVARCHAR(128) NOT NULL CONSTRAINT DF__TabDokladyZbozi__Autor DEFAULT SUSER_SNAME(),
  DatPorizeni DATETIME NOT NULL CONSTRAINT DF__TabDokladyZbozi__DatPorizeni DEFAULT GETDATE(),
  CONSTRAINT UQ__TabDokladyZbozi__RadaDokladu__DruhPohybuZbo__PoradoveCislo
    UNIQUE(RadaDokladu, DruhPohybuZbo, PoradoveCislo))
GO

-- Lines of the stock documents: Mnozstvi of stock card IDKmenZbozi in store Sklad; an issue to
-- production names the bill-of-material line it issues for (IDPrKV).
CREATE TABLE TabPohybyZbozi(
  ID INT IDENTITY NOT NULL CONSTRAINT PK__TabPohybyZbozi__ID PRIMARY KEY,
  IDDoklad INT NOT NULL,
  IDKmenZbozi INT NOT NULL,
  Sklad NVARCHAR(30) NOT NULL,
  Mnozstvi NUMERIC(19,6) NOT NULL,
  CisloZakazky NVARCHAR(15) NULL,
  IDPrikaz INT NULL,
  IDPrKV INT NULL)
GO
CREATE INDEX IX__TabPohybyZbozi__IDDoklad ON TabPohybyZbozi(IDDoklad)
GO
