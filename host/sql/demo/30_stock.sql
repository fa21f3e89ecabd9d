-- Demo stock: quantities in the stores and the issue documents already realised for the orders
-- (sheet metal for the bracket side plates, bar for the shafts).
INSERT INTO TabStavSkladu(IDSklad, IDKmenZbozi, Mnozstvi)
  SELECT V.Sklad, KZ.ID, V.Mnozstvi
  FROM (SELECT N'100' AS Sklad, N'MAT-1001' AS RegCis, 1396.0 AS Mnozstvi
        UNION ALL SELECT N'100', N'MAT-1002', 42.5
        UNION ALL SELECT N'100', N'MAT-1003', 118.0
        UNION ALL SELECT N'100', N'SP-2001', 500
        UNION ALL SELECT N'100', N'SP-2002', 64
        UNION ALL SELECT N'100', N'CH-5001', 5.0
        UNION ALL SELECT N'100', N'CH-5002', 20.0
        UNION ALL SELECT N'200', N'POL-0101', 0
        UNION ALL SELECT N'300', N'VYR-0001', 4
        UNION ALL SELECT N'300', N'VYR-0002', 0) V
  INNER JOIN TabKmenZbozi KZ ON KZ.RegCis=V.RegCis
GO

DECLARE @Den DATETIME = DATEADD(day, -3, CONVERT(DATETIME, CONVERT(DATE, GETDATE())))
INSERT INTO TabDokladyZbozi(RadaDokladu, DruhPohybuZbo, PoradoveCislo, IDSklad, CisloZakazky, IDPrikaz, DatumDokladu,
                            Realizovano, DatRealizace)
  SELECT N'351', 4, ROW_N.Cislo, N'100', Z.CisloZakazky, P.ID AS IDPrikaz, @Den, 1, DATEADD(hour, 7, @Den)
  FROM (SELECT 1 AS Cislo, 260101 AS Prikaz UNION ALL SELECT 2, 260102) ROW_N
  INNER JOIN TabPrikaz P ON P.Rada=N'VP' AND P.Prikaz=ROW_N.Prikaz
  INNER JOIN TabZakazka Z ON Z.ID=P.IDZakazka
INSERT INTO TabPohybyZbozi(IDDoklad, IDKmenZbozi, Sklad, Mnozstvi, CisloZakazky, IDPrikaz, IDPrKV)
  SELECT DZ.ID AS IDDoklad, KV.nizsi, KV.Sklad, KV.Mnoz_skut_realizovane, DZ.CisloZakazky, KV.IDPrikaz, KV.ID AS IDPrKV
  FROM TabDokladyZbozi DZ
  INNER JOIN TabPrKVazby KV ON KV.IDPrikaz=DZ.IDPrikaz AND KV.Mnoz_skut_realizovane>0
  WHERE DZ.RadaDokladu=N'351' AND DZ.DruhPohybuZbo=4
GO
