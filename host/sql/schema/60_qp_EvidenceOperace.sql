-- Host procedure qp_EvidenceOperace: computes and writes the wage and scrap record of work done
-- on one operation (routing line) of a production order.
IF OBJECT_ID(N'dbo.qp_EvidenceOperace', N'P') IS NOT NULL DROP PROCEDURE dbo.qp_EvidenceOperace
GO
-- qp_EvidenceOperace
--   @IDPrikaz, @Doklad, @Alt   the routing line (TabPrPostup, current: IDOdchylkyDo IS NULL)
--   @Kusy_odv                  good pieces; @kusy_zmet_opr / @kusy_zmet_neopr scrap pieces
--   @IDZam                     the employee (TabCisZam.ID) the record is written for
--   @DatumZahajeniOp, @DatumUkonceniOp   start and end of the work; the record's day is the
--                              day of the end (of now when NULL)
--   @Sk_Cas_S                  actual time of the work [s]
--   @IDPracoviste, @IDStroje   workplace and machine of the work; a workplace that does not
--                              exist (0, -1, NULL) means the routing line's own workplace
--   @JenVypocet = 1            compute only: write nothing, return 0
--   @MzdaDleSkutCasu = 1       compute the wage from @Sk_Cas_S whatever the wage type
--   @Nor_cas_Obsluhy_S OUTPUT  standard operator time of the work [s]
--   @Mzda OUTPUT               the wage [CZK]; when a value is passed in for writing, the record
--                              takes that wage instead of computing one
-- Standard operator time = (good pieces + repairable scrap) x unit time TAC_S, plus the set-up
-- and finishing time (TBC_S + TEC_S) once per operation: on the first record of the line that
-- reports any pieces. Irreparable scrap earns no standard time.
-- Wage type: a cooperation line (typ > 1) is paid by piece (0); otherwise the workplace's
-- Konf_TypMzdy (0 piece wage, 1 time wage). Wage = time [s] / 3600 x the hourly rate of the
-- employee's tariff (TabTarH.Sazba, 0 without tariff), rounded to hellers, where the time is the
-- actual time for a time wage or with @MzdaDleSkutCasu = 1, else the standard time.
-- Writing: inserts the record; adds the pieces to the routing line (splneno once the good and
-- irreparable scrap pieces reach the planned pieces); hands the good pieces on to the next
-- operation of the same part (lowest higher operation number) as its "pieces before operation",
-- or, after the last operation of the order's product, to the order's finished pieces; adds
-- irreparable scrap to the order's scrap.
-- Returns the ID of the written record (0 when computing only or on an error, which is raised
-- at severity 16).
CREATE PROCEDURE dbo.qp_EvidenceOperace
  @IDPrikaz INT,
  @Doklad INT,
  @Alt NCHAR(1),
  @Kusy_odv NUMERIC(19,6) = 0,
  @kusy_zmet_neopr NUMERIC(19,6) = 0,
  @IDZam INT = NULL,
  @DatumZahajeniOp DATETIME = NULL,
  @DatumUkonceniOp DATETIME = NULL,
  @Sk_Cas_S NUMERIC(19,6) = 0,
  @IDPracoviste INT = NULL,
  @IDStroje INT = NULL,
  @JenVypocet BIT = 0,
  @MzdaDleSkutCasu BIT = 0,
  @Nor_cas_Obsluhy_S NUMERIC(19,6) = NULL OUTPUT,
  @Mzda NUMERIC(19,6) = NULL OUTPUT,
  @kusy_zmet_opr NUMERIC(19,6) = 0
AS
BEGIN
  SET NOCOUNT ON
  DECLARE @IDPrP INT, @Dilec INT, @Operace NCHAR(4), @Typ TINYINT, @PracovistePrP INT,
          @TAC_S NUMERIC(19,6), @TBC_S NUMERIC(19,6), @TEC_S NUMERIC(19,6),
          @Kusy NUMERIC(19,6), @TypMzdy TINYINT, @Sazba NUMERIC(19,6), @MzdaVypoctena NUMERIC(19,6),
          @IDPracovisteMzdy INT, @IDMzdy INT, @IDDalsiOperace INT, @Datum DATETIME

  SELECT @IDPrP=PrP.ID, @Dilec=PrP.dilec, @Operace=PrP.operace, @Typ=PrP.typ,
         @PracovistePrP=PrP.pracoviste, @TAC_S=PrP.TAC_S, @TBC_S=PrP.TBC_S, @TEC_S=PrP.TEC_S
  FROM TabPrPostup PrP
  WHERE PrP.IDPrikaz=@IDPrikaz AND PrP.Doklad=@Doklad AND PrP.Alt=@Alt AND PrP.IDOdchylkyDo IS NULL
  IF @IDPrP IS NULL
  BEGIN
    RAISERROR(N'Operace %d/%s výrobního příkazu (ID %d) nebyla nalezena.', 16, 1, @Doklad, @Alt, @IDPrikaz)
    RETURN 0
  END
  IF NOT EXISTS(SELECT * FROM TabCisZam WHERE ID=@IDZam)
  BEGIN
    RAISERROR(N'Zaměstnanec (ID %d) nebyl nalezen.', 16, 1, @IDZam)
    RETURN 0
  END

  SELECT @Kusy_odv=ISNULL(@Kusy_odv, 0), @kusy_zmet_opr=ISNULL(@kusy_zmet_opr, 0),
         @kusy_zmet_neopr=ISNULL(@kusy_zmet_neopr, 0), @Sk_Cas_S=ISNULL(@Sk_Cas_S, 0)
  SET @Kusy=@Kusy_odv + @kusy_zmet_opr + @kusy_zmet_neopr

  SET @Nor_cas_Obsluhy_S=(@Kusy_odv + @kusy_zmet_opr) * @TAC_S
  IF @Kusy>0 AND NOT EXISTS(SELECT * FROM TabPrikazMzdyAZmetky MZ
                            WHERE MZ.IDPrikaz=@IDPrikaz AND MZ.DokladPrPostup=@Doklad AND MZ.AltPrPostup=@Alt
                              AND MZ.kusy_odv + MZ.kusy_zmet_opr + MZ.kusy_zmet_neopr>0)
    SET @Nor_cas_Obsluhy_S=@Nor_cas_Obsluhy_S + @TBC_S + @TEC_S

  SET @IDPracovisteMzdy=CASE WHEN EXISTS(SELECT * FROM TabCPraco WHERE ID=@IDPracoviste)
                             THEN @IDPracoviste ELSE @PracovistePrP END
  SET @TypMzdy=CASE WHEN @Typ>1 THEN 0
                    ELSE ISNULL((SELECT CP.Konf_TypMzdy FROM TabCPraco CP WHERE CP.ID=@IDPracovisteMzdy), 0) END
  SET @Sazba=ISNULL((SELECT T.Sazba FROM TabCisZam CZ INNER JOIN TabTarH T ON T.ID=CZ.IDTarif
                     WHERE CZ.ID=@IDZam), 0)
  SET @MzdaVypoctena=ROUND(CASE WHEN @MzdaDleSkutCasu=1 OR @TypMzdy=1 THEN @Sk_Cas_S ELSE @Nor_cas_Obsluhy_S END
                           * @Sazba / 3600.0, 2)

  IF @JenVypocet=1
  BEGIN
    SET @Mzda=@MzdaVypoctena
    RETURN 0
  END
  IF @Mzda IS NULL SET @Mzda=@MzdaVypoctena

  SET @Datum=CONVERT(DATETIME, CONVERT(DATE, ISNULL(@DatumUkonceniOp, GETDATE())))
  INSERT INTO TabPrikazMzdyAZmetky(IDPrikaz, DokladPrPostup, AltPrPostup, IDTabKmen, Operace, Zamestnanec,
                                   IDPracoviste, IDStroje, Datum, DatumZahajeni, DatumUkonceni, kusy_odv,
                                   kusy_zmet_opr, kusy_zmet_neopr, Sk_Cas_S, Nor_cas_Obsluhy_S, TypMzdy,
                                   Sazba, Mzda)
  VALUES(@IDPrikaz, @Doklad, @Alt, @Dilec, @Operace, @IDZam, @IDPracovisteMzdy,
         CASE WHEN EXISTS(SELECT * FROM TabCisStroju WHERE ID=@IDStroje) THEN @IDStroje ELSE NULL END,
         @Datum, @DatumZahajeniOp, @DatumUkonceniOp, @Kusy_odv, @kusy_zmet_opr, @kusy_zmet_neopr,
         @Sk_Cas_S, @Nor_cas_Obsluhy_S, @TypMzdy, @Sazba, @Mzda)
  SET @IDMzdy=SCOPE_IDENTITY()

  IF @Kusy>0
  BEGIN
    UPDATE TabPrPostup
    SET Kusy_odv=Kusy_odv + @Kusy_odv,
        Kusy_zmet_opr=Kusy_zmet_opr + @kusy_zmet_opr,
        Kusy_zmet_neopr=Kusy_zmet_neopr + @kusy_zmet_neopr,
        splneno=CASE WHEN Kusy_zad>0 AND Kusy_odv + @Kusy_odv + Kusy_zmet_neopr + @kusy_zmet_neopr>=Kusy_zad
                     THEN 1 ELSE splneno END
    WHERE ID=@IDPrP

    SELECT TOP 1 @IDDalsiOperace=PrP2.ID
    FROM TabPrPostup PrP2
    WHERE PrP2.IDPrikaz=@IDPrikaz AND PrP2.dilec=@Dilec AND PrP2.operace>@Operace AND PrP2.IDOdchylkyDo IS NULL
    ORDER BY PrP2.operace ASC, PrP2.Alt ASC

    IF @IDDalsiOperace IS NOT NULL
      UPDATE TabPrPostup SET KusyPredOperaci=KusyPredOperaci + @Kusy_odv WHERE ID=@IDDalsiOperace
    ELSE
      UPDATE TabPrikaz SET kusy_odv=kusy_odv + @Kusy_odv WHERE ID=@IDPrikaz AND IDTabKmen=@Dilec

    IF @kusy_zmet_neopr<>0
      UPDATE TabPrikaz SET kusy_zmet_neopr=kusy_zmet_neopr + @kusy_zmet_neopr WHERE ID=@IDPrikaz
  END

  RETURN @IDMzdy
END
GO
