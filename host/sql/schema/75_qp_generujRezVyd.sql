-- Host procedure qp_generujRezVyd: generation of issue documents for bill-of-material lines of
-- production orders from the caller's work table.
IF OBJECT_ID(N'dbo.qp_generujRezVyd', N'P') IS NOT NULL DROP PROCEDURE dbo.qp_generujRezVyd
GO
-- qp_generujRezVyd
--   Work tables of the caller's connection:
--     #TabPrKVazbyGen  the lines to issue; read: ID, Generuj (only rows with 1), IDPrKV (the
--                      bill-of-material line, TabPrKVazby.ID), Sklad (store; NULL = the line's
--                      store), MnozstviPoz (quantity to issue; rows with 0 or less are left out);
--                      written: IDPohZbo (the document line made for the row)
--     #TabGenRezVyd    receives the ID of every document made (column ID)
--   @RadaDokladu      document series (NULL = TabHGlob.RadaVydejkyVyroba)
--   @DruhPohybuZbo    movement type, 2, 3 or 4 (NULL = TabHGlob.DruhVydejkyVyroba)
--   @Realizovat       1 = realise every document made (qp_Realizuj_Vydej)
--   @DatumDokladu     date of the documents (today when NULL)
--   @DokladZaSklad    1 = one document per production order and store, 0 = one per line
--   @KontrolovatStav  1 = make nothing when the stock does not cover the lines
-- Each document carries the order, its job number and the store; each line the stock card of
-- the bill-of-material line, the quantity, the job number and the line's ID. Documents of a series
-- are numbered on from the highest number of the series and movement type. Supplier columns of
-- the work table (Dodavatel) do not concern issue documents and are ignored.
-- Returns 0 when it made the documents (or there was nothing to issue), 1 on failure: a missing
-- work table, an undefined or blocked series, a line without store, stock short with
-- @KontrolovatStav = 1, or a failed realisation; the reason is raised at severity 16 (except
-- for the realisation, which reports through its own messages).
CREATE PROCEDURE dbo.qp_generujRezVyd
  @RadaDokladu NVARCHAR(3) = NULL,
  @DruhPohybuZbo TINYINT = NULL,
  @Realizovat BIT = 0,
  @DatumDokladu DATETIME = NULL,
  @DokladZaSklad BIT = 1,
  @KontrolovatStav BIT = 0
AS
BEGIN
  SET NOCOUNT ON
  DECLARE @Skupina INT, @IDPrikaz INT, @Sklad NVARCHAR(30), @CisloZakazky NVARCHAR(15),
          @IDDoklad INT, @PoradoveCislo INT, @BylaChyba BIT, @Chyba NVARCHAR(400)

  IF OBJECT_ID('tempdb..#TabPrKVazbyGen') IS NULL OR OBJECT_ID('tempdb..#TabGenRezVyd') IS NULL
  BEGIN
    RAISERROR(N'Pro generování výdejek chybí pracovní tabulka #TabPrKVazbyGen nebo #TabGenRezVyd.', 16, 1)
    RETURN 1
  END

  IF @RadaDokladu IS NULL SELECT TOP 1 @RadaDokladu=RadaVydejkyVyroba FROM TabHGlob
  IF @DruhPohybuZbo IS NULL SELECT TOP 1 @DruhPohybuZbo=DruhVydejkyVyroba FROM TabHGlob
  IF @DruhPohybuZbo NOT IN (2, 3, 4)
  BEGIN
    RAISERROR(N'Druh pohybu %d není výdejem.', 16, 1, @DruhPohybuZbo)
    RETURN 1
  END
  IF NOT EXISTS(SELECT * FROM TabDruhDokZbo WHERE RadaDokladu=@RadaDokladu AND DruhPohybuZbo=@DruhPohybuZbo
                                              AND Blokovano=0)
  BEGIN
    RAISERROR(N'Dokladová řada %s pro druh pohybu %d není definována nebo je blokovaná.', 16, 1,
              @RadaDokladu, @DruhPohybuZbo)
    RETURN 1
  END
  SET @DatumDokladu=CONVERT(DATETIME, CONVERT(DATE, ISNULL(@DatumDokladu, GETDATE())))

  CREATE TABLE #qp_generujRezVyd_Radky(IDGen INT NOT NULL, IDPrKV INT NOT NULL, IDPrikaz INT NOT NULL,
                                       IDKmenZbozi INT NOT NULL, Sklad NVARCHAR(30) NULL,
                                       Mnozstvi NUMERIC(19,6) NOT NULL, CisloZakazky NVARCHAR(15) NULL,
                                       Skupina INT NULL, IDDoklad INT NULL)
  INSERT INTO #qp_generujRezVyd_Radky(IDGen, IDPrKV, IDPrikaz, IDKmenZbozi, Sklad, Mnozstvi, CisloZakazky)
    SELECT G.ID AS IDGen, KV.ID AS IDPrKV, KV.IDPrikaz, KV.nizsi, ISNULL(NULLIF(G.Sklad, N''), KV.Sklad), G.MnozstviPoz, Z.CisloZakazky
    FROM #TabPrKVazbyGen G
    INNER JOIN TabPrKVazby KV ON KV.ID=G.IDPrKV
    INNER JOIN TabPrikaz P ON P.ID=KV.IDPrikaz
    LEFT JOIN TabZakazka Z ON Z.ID=P.IDZakazka
    WHERE G.Generuj=1 AND G.MnozstviPoz>0

  SELECT TOP 1 @Chyba=N'Materiál ' + KZ.SkupZbo + N' ' + KZ.RegCis + N' nemá určen sklad, ze kterého se vydává.'
  FROM #qp_generujRezVyd_Radky R INNER JOIN TabKmenZbozi KZ ON KZ.ID=R.IDKmenZbozi
  WHERE R.Sklad IS NULL
  IF @Chyba IS NULL AND @KontrolovatStav=1
    SELECT TOP 1 @Chyba=N'Na skladě ' + V.Sklad + N' není dost položky ' + KZ.SkupZbo + N' ' + KZ.RegCis + N'.'
    FROM (SELECT R.Sklad, R.IDKmenZbozi, SUM(R.Mnozstvi) AS Mnozstvi
          FROM #qp_generujRezVyd_Radky R GROUP BY R.Sklad, R.IDKmenZbozi) V
    INNER JOIN TabKmenZbozi KZ ON KZ.ID=V.IDKmenZbozi
    LEFT JOIN TabStavSkladu SS ON SS.IDSklad=V.Sklad AND SS.IDKmenZbozi=V.IDKmenZbozi
    WHERE ISNULL(SS.Mnozstvi, 0)<V.Mnozstvi
  IF @Chyba IS NOT NULL
  BEGIN
    RAISERROR(@Chyba, 16, 1)
    RETURN 1
  END

  IF @DokladZaSklad=1
    UPDATE R SET Skupina=(SELECT MIN(R2.IDGen) FROM #qp_generujRezVyd_Radky R2
                          WHERE R2.IDPrikaz=R.IDPrikaz AND R2.Sklad=R.Sklad)
    FROM #qp_generujRezVyd_Radky R
  ELSE
    UPDATE #qp_generujRezVyd_Radky SET Skupina=IDGen

  DECLARE crDoklady CURSOR LOCAL FAST_FORWARD FOR
    SELECT R.Skupina, MIN(R.IDPrikaz), MIN(R.Sklad), MIN(R.CisloZakazky)
    FROM #qp_generujRezVyd_Radky R
    GROUP BY R.Skupina
    ORDER BY R.Skupina
  OPEN crDoklady
  FETCH NEXT FROM crDoklady INTO @Skupina, @IDPrikaz, @Sklad, @CisloZakazky
  WHILE @@FETCH_STATUS=0
  BEGIN
    SELECT @PoradoveCislo=ISNULL(MAX(PoradoveCislo), 0) + 1
    FROM TabDokladyZbozi WHERE RadaDokladu=@RadaDokladu AND DruhPohybuZbo=@DruhPohybuZbo
    INSERT INTO TabDokladyZbozi(RadaDokladu, DruhPohybuZbo, PoradoveCislo, IDSklad, CisloZakazky, IDPrikaz, DatumDokladu)
    VALUES(@RadaDokladu, @DruhPohybuZbo, @PoradoveCislo, @Sklad, @CisloZakazky, @IDPrikaz, @DatumDokladu)
    SET @IDDoklad=SCOPE_IDENTITY()
    UPDATE #qp_generujRezVyd_Radky SET IDDoklad=@IDDoklad WHERE Skupina=@Skupina
    INSERT INTO #TabGenRezVyd(ID) VALUES(@IDDoklad)
    FETCH NEXT FROM crDoklady INTO @Skupina, @IDPrikaz, @Sklad, @CisloZakazky
  END
  CLOSE crDoklady
  DEALLOCATE crDoklady

  INSERT INTO TabPohybyZbozi(IDDoklad, IDKmenZbozi, Sklad, Mnozstvi, CisloZakazky, IDPrikaz, IDPrKV)
    SELECT R.IDDoklad, R.IDKmenZbozi, R.Sklad, R.Mnozstvi, R.CisloZakazky, R.IDPrikaz, R.IDPrKV
    FROM #qp_generujRezVyd_Radky R
    ORDER BY R.IDGen
  UPDATE G SET IDPohZbo=PZ.ID
  FROM #TabPrKVazbyGen G
  INNER JOIN #qp_generujRezVyd_Radky R ON R.IDGen=G.ID
  INNER JOIN TabPohybyZbozi PZ ON PZ.IDDoklad=R.IDDoklad AND PZ.IDPrKV=R.IDPrKV

  IF @Realizovat=1
  BEGIN
    DECLARE crRealizace CURSOR LOCAL FAST_FORWARD FOR
      SELECT DISTINCT R.IDDoklad FROM #qp_generujRezVyd_Radky R
    OPEN crRealizace
    FETCH NEXT FROM crRealizace INTO @IDDoklad
    WHILE @@FETCH_STATUS=0
    BEGIN
      EXEC dbo.qp_Realizuj_Vydej @IDDoklad, NULL, 0, 0, @BylaChyba OUTPUT
      IF @BylaChyba=1 BREAK
      FETCH NEXT FROM crRealizace INTO @IDDoklad
    END
    CLOSE crRealizace
    DEALLOCATE crRealizace
    IF @BylaChyba=1 RETURN 1
  END
  RETURN 0
END
GO
