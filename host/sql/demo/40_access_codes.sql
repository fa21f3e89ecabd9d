-- Demo terminal access codes of the employees, stored only in their one-way form
-- (qp_VstupniKodLCD_Hash). The codes, for trying the terminal out:
--   101 Novák Jan 1234, 102 Svoboda Petr 2580, 103 Dvořáková Marie 1111, 104 Černý Tomáš 4321,
--   105 Procházka Lukáš 7410, 107 Veselý Ondřej 9876; 106 Kučerová Eva has no code (badge only).
-- The column belongs to the terminal plug-in, which adds it when it is installed; a demo database
-- gets it here already so that the codes can be set up before the installation.
IF COL_LENGTH('TabCisZam_EXT', '_VstupniKodLCD') IS NULL
  ALTER TABLE TabCisZam_EXT ADD _VstupniKodLCD NVARCHAR(20) NULL
GO

CREATE TABLE #Kody(Cislo INT NOT NULL, Kod NVARCHAR(20) NOT NULL)
INSERT INTO #Kody(Cislo, Kod) VALUES
  (101, N'1234'), (102, N'2580'), (103, N'1111'), (104, N'4321'), (105, N'7410'), (107, N'9876')

DECLARE @IDZam INT, @Kod NVARCHAR(20), @Hash NVARCHAR(20)
DECLARE crKody CURSOR LOCAL FAST_FORWARD FOR
  SELECT CZ.ID, K.Kod FROM #Kody K INNER JOIN TabCisZam CZ ON CZ.Cislo=K.Cislo
OPEN crKody
FETCH NEXT FROM crKody INTO @IDZam, @Kod
WHILE @@FETCH_STATUS=0
BEGIN
  EXEC dbo.qp_VstupniKodLCD_Hash @IDZam, @Kod, @Hash OUTPUT
  UPDATE TabCisZam_EXT SET _VstupniKodLCD=@Hash WHERE ID=@IDZam
  FETCH NEXT FROM crKody INTO @IDZam, @Kod
END
CLOSE crKody
DEALLOCATE crKody
DROP TABLE #Kody
GO
