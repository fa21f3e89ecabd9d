-- Demo: the kinds of issue documents that the terminal's check "has material been issued for the
-- job" counts (TabDruhDokZbo_EXT._KontrolaLCD). The column belongs to the terminal plug-in, which
-- adds it when it is installed; a demo database gets it here already.
IF COL_LENGTH('TabDruhDokZbo_EXT', '_KontrolaLCD') IS NULL
  ALTER TABLE TabDruhDokZbo_EXT ADD _KontrolaLCD BIT NULL
GO
UPDATE E SET _KontrolaLCD=CASE WHEN D.RadaDokladu IN (N'351', N'352') THEN 1 ELSE 0 END
FROM TabDruhDokZbo_EXT E
INNER JOIN TabDruhDokZbo D ON D.Id=E.ID
GO
