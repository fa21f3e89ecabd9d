-- Host procedure qp_Realizuj_Vydej: realisation of one issue document, which takes its
-- quantities out of stock.
IF OBJECT_ID(N'dbo.qp_Realizuj_Vydej', N'P') IS NOT NULL DROP PROCEDURE dbo.qp_Realizuj_Vydej
GO
-- qp_Realizuj_Vydej
--   @IDDoklad             the issue document (TabDokladyZbozi.ID, movement type 2, 3 or 4)
--   @DatumRealizace       date of the realisation (now when NULL)
--   @PovolitZapornyStav   1 = realise also when the stock does not cover the document
--   @BezHlaseni           1 = no message about why the realisation failed
--   @BylaChyba OUTPUT     0 realised, 1 not realised
-- All lines of the document or none: when the stock of any store and stock card is lower than
-- the document's lines of it (and negative stock is not allowed), when the document does not
-- exist, is no issue or is realised already, nothing changes, @BylaChyba is 1 and the reason is
-- PRINTed (no error is raised: the caller decides what the failure means). On success the stock
-- drops by the lines' quantities, the bill-of-material lines of the movements (IDPrKV) add them
-- to Mnoz_skut_realizovane (splneno once the required quantity is issued), and the document is
-- marked realised. The procedure opens its own transaction only when the caller has none; within
-- a caller's transaction a failure that happens while writing leaves the rollback to the caller.
-- Returns 0 on success, 1 on failure.
CREATE PROCEDURE dbo.qp_Realizuj_Vydej
  @IDDoklad INT,
  @DatumRealizace DATETIME = NULL,
  @PovolitZapornyStav BIT = 0,
  @BezHlaseni BIT = 0,
  @BylaChyba BIT = 0 OUTPUT
AS
BEGIN
  SET NOCOUNT ON
  DECLARE @Druh TINYINT, @Realizovano BIT, @Doklad NVARCHAR(30), @Duvod NVARCHAR(400),
          @VlastniTransakce BIT
  SET @BylaChyba=1

  SELECT @Druh=DruhPohybuZbo, @Realizovano=Realizovano,
         @Doklad=RadaDokladu + N'/' + CONVERT(NVARCHAR(10), PoradoveCislo)
  FROM TabDokladyZbozi WHERE ID=@IDDoklad
  IF @Druh IS NULL
    SET @Duvod=N'Doklad (ID ' + ISNULL(CONVERT(NVARCHAR(10), @IDDoklad), N'NULL') + N') neexistuje.'
  ELSE IF @Druh NOT IN (2, 3, 4)
    SET @Duvod=N'Doklad ' + @Doklad + N' není výdejkou.'
  ELSE IF @Realizovano=1
    SET @Duvod=N'Výdejka ' + @Doklad + N' je již realizována.'
  IF @Duvod IS NOT NULL
  BEGIN
    IF @BezHlaseni=0 PRINT @Duvod
    RETURN 1
  END

  SET @VlastniTransakce=CASE WHEN @@TRANCOUNT=0 THEN 1 ELSE 0 END
  BEGIN TRY
    IF @VlastniTransakce=1 BEGIN TRANSACTION

    CREATE TABLE #qp_Realizuj_Vydej_Potreba(Sklad NVARCHAR(30) NOT NULL, IDKmenZbozi INT NOT NULL,
                                            Mnozstvi NUMERIC(19,6) NOT NULL)
    INSERT INTO #qp_Realizuj_Vydej_Potreba(Sklad, IDKmenZbozi, Mnozstvi)
      SELECT PZ.Sklad, PZ.IDKmenZbozi, SUM(PZ.Mnozstvi)
      FROM TabPohybyZbozi PZ
      WHERE PZ.IDDoklad=@IDDoklad
      GROUP BY PZ.Sklad, PZ.IDKmenZbozi

    IF @PovolitZapornyStav=0
      SELECT TOP 1 @Duvod=N'Výdejku ' + @Doklad + N' nelze realizovat: na skladě ' + P.Sklad + N' chybí '
                          + CONVERT(NVARCHAR(40), CONVERT(NUMERIC(19,6), P.Mnozstvi - ISNULL(SS.Mnozstvi, 0)))
                          + N' ' + KZ.MJEvidence + N' položky ' + KZ.SkupZbo + N' ' + KZ.RegCis + N' '
                          + KZ.Nazev1 + N'.'
      FROM #qp_Realizuj_Vydej_Potreba P
      INNER JOIN TabKmenZbozi KZ ON KZ.ID=P.IDKmenZbozi
      LEFT JOIN TabStavSkladu SS ON SS.IDSklad=P.Sklad AND SS.IDKmenZbozi=P.IDKmenZbozi
      WHERE ISNULL(SS.Mnozstvi, 0)<P.Mnozstvi
      ORDER BY P.Sklad, KZ.SkupZbo, KZ.RegCis

    IF @Duvod IS NULL
    BEGIN
      INSERT INTO TabStavSkladu(IDSklad, IDKmenZbozi, Mnozstvi)
        SELECT P.Sklad, P.IDKmenZbozi, 0
        FROM #qp_Realizuj_Vydej_Potreba P
        WHERE NOT EXISTS(SELECT * FROM TabStavSkladu SS WHERE SS.IDSklad=P.Sklad AND SS.IDKmenZbozi=P.IDKmenZbozi)

      UPDATE SS SET Mnozstvi=SS.Mnozstvi - P.Mnozstvi
      FROM TabStavSkladu SS
      INNER JOIN #qp_Realizuj_Vydej_Potreba P ON P.Sklad=SS.IDSklad AND P.IDKmenZbozi=SS.IDKmenZbozi

      UPDATE KV SET Mnoz_skut_realizovane=KV.Mnoz_skut_realizovane + V.Mnozstvi,
                    splneno=CASE WHEN KV.Mnoz_skut_realizovane + V.Mnozstvi>=KV.mnoz_pozadovane THEN 1 ELSE KV.splneno END
      FROM TabPrKVazby KV
      INNER JOIN (SELECT PZ.IDPrKV, SUM(PZ.Mnozstvi) AS Mnozstvi
                  FROM TabPohybyZbozi PZ
                  WHERE PZ.IDDoklad=@IDDoklad AND PZ.IDPrKV IS NOT NULL
                  GROUP BY PZ.IDPrKV) V ON V.IDPrKV=KV.ID

      UPDATE TabDokladyZbozi SET Realizovano=1, DatRealizace=ISNULL(@DatumRealizace, GETDATE())
      WHERE ID=@IDDoklad
      SET @BylaChyba=0
    END

    DROP TABLE #qp_Realizuj_Vydej_Potreba
    IF @VlastniTransakce=1
    BEGIN
      IF @BylaChyba=0 COMMIT TRANSACTION ELSE ROLLBACK TRANSACTION
    END
  END TRY
  BEGIN CATCH
    IF @VlastniTransakce=1 AND @@TRANCOUNT>0 ROLLBACK TRANSACTION
    SET @BylaChyba=1
    SET @Duvod=N'Výdejku ' + @Doklad + N' nelze realizovat: ' + ERROR_MESSAGE()
  END CATCH

  IF @BylaChyba=1
  BEGIN
    IF @BezHlaseni=0 PRINT @Duvod
    RETURN 1
  END
  RETURN 0
END
GO
