-- Demo interruption reasons of the terminal. The reason table belongs to the terminal plug-in:
-- the reasons are added only when the plug-in is installed (run this script again after the
-- installation), and only when the table holds none yet.
IF OBJECT_ID(N'dbo.MTab_CisPreruseni', N'U') IS NOT NULL
  IF NOT EXISTS(SELECT * FROM MTab_CisPreruseni)
    INSERT INTO MTab_CisPreruseni(Kod, Nazev) VALUES
      (N'MAT', N'Chybí materiál'),
      (N'POR', N'Porucha stroje'),
      (N'NAS', N'Čekání na nástroj'),
      (N'SER', N'Seřízení stroje'),
      (N'KON', N'Kontrola kvality'),
      (N'PRE', N'Přestávka'),
      (N'UKL', N'Úklid pracoviště')
GO
