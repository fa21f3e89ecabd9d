-- Host views and their general-overview registrations.

-- Materials and semi-finished parts of the production orders: the current bill-of-material
-- lines with their items, planned, issued and remaining quantities and the stock in the line's
-- store. Opened as a browse filtered by IDPrikaz and Vyssi (the part the material goes into).
CREATE VIEW dbo.qvw_MaterialyAPolotovary AS
SELECT KV.ID,
       KV.IDPrikaz,
       KV.Doklad,
       KV.vyssi AS Vyssi,
       KV.nizsi AS Nizsi,
       KV.pozice AS Pozice,
       ISNULL(KV.operace, N'') AS Operace,
       KZ.SkupZbo,
       KZ.RegCis,
       KZ.Nazev1,
       KZ.Nazev2,
       KZ.MJEvidence AS MJ,
       KV.mnozstvi AS Mnozstvi,
       KV.mnoz_zad AS Mnoz_zad,
       KV.mnoz_pozadovane AS Mnoz_pozadovane,
       KV.Mnoz_skut_realizovane,
       CONVERT(NUMERIC(19,6), KV.mnoz_pozadovane - KV.Mnoz_skut_realizovane) AS Mnoz_zbyva,
       KV.Sklad,
       ISNULL(SS.Mnozstvi, 0) AS StavSkladu,
       KV.prednastaveno AS Prednastaveno,
       KV.splneno AS Splneno
FROM TabPrKVazby KV WITH(NOLOCK)
INNER JOIN TabKmenZbozi KZ WITH(NOLOCK) ON KZ.ID=KV.nizsi
LEFT JOIN TabStavSkladu SS WITH(NOLOCK) ON SS.IDSklad=KV.Sklad AND SS.IDKmenZbozi=KV.nizsi
WHERE KV.IDOdchylkyDo IS NULL
GO

-- Registration of the view as a general overview (browse 100000 + Cislo). The definition text
-- is built from a list of columns: system name, caption, width, public.
CREATE TABLE #Sloupce(Poradi INT NOT NULL, SysName NVARCHAR(128) NOT NULL, UserName NVARCHAR(255) NOT NULL,
                      Sirka INT NOT NULL, Verejny BIT NOT NULL)
INSERT INTO #Sloupce(Poradi, SysName, UserName, Sirka, Verejny) VALUES
  (1, N'ID', N'', 0, 0),
  (2, N'IDPrikaz', N'', 0, 0),
  (3, N'Doklad', N'Doklad', 6, 1),
  (4, N'Vyssi', N'', 0, 0),
  (5, N'Nizsi', N'', 0, 0),
  (6, N'Pozice', N'Pozice', 6, 1),
  (7, N'Operace', N'Operace', 6, 1),
  (8, N'SkupZbo', N'SZ', 6, 1),
  (9, N'RegCis', N'Reg. č.', 12, 1),
  (10, N'Nazev1', N'Název 1', 30, 1),
  (11, N'Nazev2', N'Název 2', 20, 1),
  (12, N'MJ', N'MJ', 5, 1),
  (13, N'Mnozstvi', N'Množství na kus', 12, 1),
  (14, N'Mnoz_zad', N'Zadané množství', 12, 1),
  (15, N'Mnoz_pozadovane', N'Požadované množství', 12, 1),
  (16, N'Mnoz_skut_realizovane', N'Vydáno', 12, 1),
  (17, N'Mnoz_zbyva', N'Zbývá vydat', 12, 1),
  (18, N'Sklad', N'Sklad', 8, 1),
  (19, N'StavSkladu', N'Stav skladu', 12, 1),
  (20, N'Prednastaveno', N'Přednastaveno', 6, 1),
  (21, N'Splneno', N'Splněno', 6, 1)

DECLARE @DefAttrs NVARCHAR(MAX), @Poradi INT, @Pocet INT
SELECT @DefAttrs=N'', @Poradi=1, @Pocet=COUNT(*) FROM #Sloupce
WHILE @Poradi<=@Pocet
BEGIN
  SELECT @DefAttrs=@DefAttrs + SysName + NCHAR(1) + UserName + NCHAR(1) + NCHAR(1)
                   + CONVERT(NVARCHAR(10), Sirka) + NCHAR(1) + NCHAR(1)
                   + CASE WHEN Verejny=1 THEN N'1' ELSE N'0' END + NCHAR(1) + N'0' + NCHAR(1) + N'1'
                   + NCHAR(1) + CONVERT(NVARCHAR(10), Poradi) + NCHAR(13)
  FROM #Sloupce WHERE Poradi=@Poradi
  SET @Poradi=@Poradi+1
END

-- DefView stays empty: the view is the host's own and is created by this script, not from the
-- registration.
INSERT INTO TabObecnyPrehled(Skupina, Cislo, Nazev, NazevSys, DefView, DefAttrs, DefSelect)
SELECT N'Výroba', (SELECT ISNULL(MAX(Cislo),0)+1 FROM TabObecnyPrehled), N'Materiály a polotovary',
       N'qvw_MaterialyAPolotovary', NULL, @DefAttrs, N'*'
DROP TABLE #Sloupce
GO
