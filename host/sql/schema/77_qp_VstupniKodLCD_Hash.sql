-- Host procedure qp_VstupniKodLCD_Hash: the stored form of an employee's terminal access code.
IF OBJECT_ID(N'dbo.qp_VstupniKodLCD_Hash', N'P') IS NOT NULL DROP PROCEDURE dbo.qp_VstupniKodLCD_Hash
GO
-- qp_VstupniKodLCD_Hash
--   @IDZam          the employee (TabCisZam.ID)
--   @Kod            the access code as the employee types it
--   @Hash OUTPUT    what TabCisZam_EXT._VstupniKodLCD stores for it: the first 20 hexadecimal
--                   digits (upper case) of SHA2_256 over the UTF-16 text "<IDZam>:<Kod>"; NULL for
--                   an empty code (the employee then has no code)
-- The code is never stored in the clear; the ID in the hashed text makes equal codes of two
-- employees store differently. The terminal's login computes the same expression.
CREATE PROCEDURE dbo.qp_VstupniKodLCD_Hash
  @IDZam INT,
  @Kod NVARCHAR(100),
  @Hash NVARCHAR(20) OUTPUT
AS
BEGIN
  SET NOCOUNT ON
  SET @Hash=CASE WHEN ISNULL(@Kod, N'')=N'' THEN NULL
                 ELSE SUBSTRING(CONVERT(NVARCHAR(64), HASHBYTES('SHA2_256', CONVERT(NVARCHAR(11), @IDZam) + N':' + @Kod), 2), 1, 20)
            END
END
GO
