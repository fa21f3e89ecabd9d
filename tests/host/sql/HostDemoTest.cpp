// The demo factory loads on the host schema and is usable by the terminal as it stands.
#include <cstdio>

#include "HostSqlFixture.h"

namespace {

using HostDemoTest = HostSqlFixture;

TEST_F(HostDemoTest, AccessCodesAreStoredOnlyAsTheirHash) {
    // The login compares the stored form with the same expression over the typed code.
    const char* login =
        "DECLARE @Hash NVARCHAR(20), @ID INT = (SELECT ID FROM TabCisZam WHERE Cislo=101)\n"
        "EXEC qp_VstupniKodLCD_Hash @ID, N'%s', @Hash OUTPUT\n"
        "SELECT COUNT(*) FROM TabCisZam CZ INNER JOIN TabCisZam_EXT E ON E.ID=CZ.ID\n"
        "WHERE CZ.Cislo=101 AND E._VstupniKodLCD=@Hash";
    char batch[512];
    std::snprintf(batch, sizeof batch, login, "1234");
    EXPECT_EQ(number(batch), 1);
    std::snprintf(batch, sizeof batch, login, "1235");
    EXPECT_EQ(number(batch), 0);

    EXPECT_EQ(
        number("SELECT COUNT(*) FROM TabCisZam_EXT WHERE _VstupniKodLCD IN (N'1234', N'2580', N'1111')"), 0);
    EXPECT_EQ(number("SELECT COUNT(*) FROM TabCisZam_EXT WHERE LEN(_VstupniKodLCD)=20"), 6);
    // The employee's ID is part of the hashed text: the same code stores differently.
    EXPECT_EQ(text("DECLARE @A NVARCHAR(20), @B NVARCHAR(20)\n"
                   "EXEC qp_VstupniKodLCD_Hash 1, N'1234', @A OUTPUT\n"
                   "EXEC qp_VstupniKodLCD_Hash 2, N'1234', @B OUTPUT\n"
                   "SELECT CASE WHEN @A=@B THEN N'equal' ELSE N'different' END"),
              "different");
    EXPECT_EQ(text("DECLARE @H NVARCHAR(20) = N'x' EXEC qp_VstupniKodLCD_Hash 1, N'', @H OUTPUT SELECT @H"),
              "NULL");
}

TEST_F(HostDemoTest, ReleasedOperationsHaveTheirPiecesAndTimes) {
    // Operations the terminal lists: released order, preset, not fulfilled, with time.
    EXPECT_EQ(number("SELECT COUNT(*) FROM TabPrikaz P INNER JOIN TabPrPostup PrP ON PrP.IDPrikaz=P.ID "
                     "AND PrP.IDOdchylkyDo IS NULL WHERE P.StavPrikazu=30 AND PrP.splneno=0 "
                     "AND PrP.prednastaveno=1 AND (PrP.TBC + PrP.TAC)>0"),
              11);
    // The first operation of every part received all planned pieces.
    EXPECT_EQ(number("SELECT COUNT(*) FROM TabPrPostup PrP WHERE PrP.operace=(SELECT MIN(P2.operace) "
                     "FROM TabPrPostup P2 WHERE P2.IDPrikaz=PrP.IDPrikaz AND P2.dilec=PrP.dilec) "
                     "AND PrP.KusyPredOperaci<>PrP.Kusy_zad"),
              0);
    // Total unit time in minutes, per piece in minutes, live pieces.
    EXPECT_EQ(text("SELECT PrP.TAC_N FROM TabPrPostup PrP INNER JOIN TabPrikaz P ON P.ID=PrP.IDPrikaz "
                   "WHERE P.Prikaz=260102 AND PrP.Doklad=2"),
              "200.000000");
    EXPECT_EQ(text("SELECT PrP.TAC_J_N FROM TabPrPostup PrP INNER JOIN TabPrikaz P ON P.ID=PrP.IDPrikaz "
                   "WHERE P.Prikaz=260102 AND PrP.Doklad=2"),
              "4.000000");
    EXPECT_EQ(number("SELECT PrP.Kusy_zive FROM TabPrPostup PrP INNER JOIN TabPrikaz P ON P.ID=PrP.IDPrikaz "
                     "WHERE P.Prikaz=260101 AND PrP.Doklad=4"),
              8);
}

TEST_F(HostDemoTest, MaterialsOverviewIsRegisteredAndFiltersByOrderAndPart) {
    EXPECT_EQ(number("SELECT Cislo FROM TabObecnyPrehled WHERE NazevSys=N'qvw_MaterialyAPolotovary'"), 1);
    const auto attrs =
        text("SELECT DefAttrs FROM TabObecnyPrehled WHERE NazevSys=N'qvw_MaterialyAPolotovary'");
    EXPECT_EQ(
        attrs.rfind(std::string("ID\x01\x01\x01") + "0\x01\x01" + "0\x01" + "0\x01" + "1\x01" + "1\r", 0), 0u)
        << attrs;
    EXPECT_EQ(number("SELECT COUNT(*) FROM qvw_MaterialyAPolotovary WHERE qvw_MaterialyAPolotovary.IDPrikaz="
                     "(SELECT ID FROM TabPrikaz WHERE Prikaz=260101) AND qvw_MaterialyAPolotovary.Vyssi= "
                     "(SELECT ID FROM TabKmenZbozi WHERE RegCis=N'VYR-0001')"),
              3);
    EXPECT_EQ(number("SELECT StavSkladu FROM qvw_MaterialyAPolotovary WHERE RegCis=N'CH-5001'"), 5);
}

TEST_F(HostDemoTest, ReopenedDatabaseKnowsEveryHostObject) {
    // The host opens its database again in every process: tables, views, procedures and the
    // registrations must all be there for a new connection. The hash is SHA2_256 over the UTF-16
    // text "1:1234", computed outside SQL.
    tsql::Session again(file().string());
    const auto result = again.execute(
        "SELECT (SELECT COUNT(*) FROM TabCisZam) + (SELECT COUNT(*) FROM TabPohybyZbozi)"
        " + (SELECT COUNT(*) FROM TabExtKom) + (SELECT COUNT(*) FROM TabUzivAtr)"
        " + (SELECT COUNT(*) FROM TabCSmeny) + (SELECT COUNT(*) FROM qvw_MaterialyAPolotovary)\n"
        "DECLARE @H NVARCHAR(20) EXEC qp_VstupniKodLCD_Hash 1, N'1234', @H OUTPUT\n"
        "DECLARE @C BIT EXEC qp_Realizuj_Vydej -1, NULL, 0, 1, @C OUTPUT\n"
        "SELECT @H, @C, (SELECT Cislo FROM TabObecnyPrehled WHERE NazevSys=N'qvw_MaterialyAPolotovary')");
    ASSERT_EQ(result.firstError(), nullptr) << result.firstError()->text;
    const auto sets = result.resultSets();
    ASSERT_EQ(sets.size(), 2u);
    EXPECT_EQ(tsql::renderValue(sets[0]->rows[0][0]), "19");
    EXPECT_EQ(tsql::renderValue(sets[1]->rows[0][0]), "8BDB7993BA41649E9781");
    EXPECT_EQ(tsql::renderValue(sets[1]->rows[0][1]), "1");
    EXPECT_EQ(tsql::renderValue(sets[1]->rows[0][2]), "1");
}

TEST_F(HostDemoTest, DemoRowsReferToEachOther) {
    // Each query counts rows whose references do not fit together; the demo has none.
    const struct {
        const char* what;
        const char* query;
    } checks[] = {
        {"order without product or job",
         "SELECT COUNT(*) FROM TabPrikaz P LEFT JOIN TabKmenZbozi KZ ON KZ.ID=P.IDTabKmen "
         "LEFT JOIN TabZakazka Z ON Z.ID=P.IDZakazka WHERE KZ.ID IS NULL OR Z.ID IS NULL"},
        {"released order whose dispatch order is of another job or product",
         "SELECT COUNT(*) FROM TabPrikaz P INNER JOIN TabZakazka Z ON Z.ID=P.IDZakazka "
         "LEFT JOIN TabPohybyZbozi PZ ON PZ.ID=P.IDRezervace LEFT JOIN TabDokladyZbozi DZ ON "
         "DZ.ID=PZ.IDDoklad "
         "WHERE P.StavPrikazu=30 AND (DZ.DruhPohybuZbo IS NULL OR DZ.DruhPohybuZbo<>9 "
         "OR DZ.CisloZakazky<>Z.CisloZakazky OR PZ.IDKmenZbozi<>P.IDTabKmen)"},
        {"operation without order, part or workplace",
         "SELECT COUNT(*) FROM TabPrPostup PrP LEFT JOIN TabPrikaz P ON P.ID=PrP.IDPrikaz "
         "LEFT JOIN TabKmenZbozi KZ ON KZ.ID=PrP.dilec LEFT JOIN TabCPraco CP ON CP.ID=PrP.pracoviste "
         "WHERE P.ID IS NULL OR KZ.ID IS NULL OR CP.ID IS NULL"},
        {"cooperation operation without cooperation",
         "SELECT COUNT(*) FROM TabPrPostup PrP LEFT JOIN TabCKoop CK ON CK.ID=PrP.IDKooperace "
         "WHERE PrP.typ=2 AND CK.ID IS NULL"},
        {"material line whose item or parent part is missing",
         "SELECT COUNT(*) FROM TabPrKVazby KV LEFT JOIN TabKmenZbozi N ON N.ID=KV.nizsi "
         "LEFT JOIN TabPrPostup PrP ON PrP.IDPrikaz=KV.IDPrikaz AND PrP.dilec=KV.vyssi "
         "WHERE N.ID IS NULL OR PrP.ID IS NULL"},
        {"issue line of another order, item or job than its material line",
         "SELECT COUNT(*) FROM TabPohybyZbozi PZ INNER JOIN TabDokladyZbozi DZ ON DZ.ID=PZ.IDDoklad "
         "INNER JOIN TabPrKVazby KV ON KV.ID=PZ.IDPrKV INNER JOIN TabPrikaz P ON P.ID=KV.IDPrikaz "
         "INNER JOIN TabZakazka Z ON Z.ID=P.IDZakazka "
         "WHERE DZ.IDPrikaz<>KV.IDPrikaz OR PZ.IDKmenZbozi<>KV.nizsi OR DZ.CisloZakazky<>Z.CisloZakazky"},
        {"realised material not matching its issue lines",
         "SELECT COUNT(*) FROM TabPrKVazby KV WHERE KV.Mnoz_skut_realizovane<>ISNULL((SELECT "
         "SUM(PZ.Mnozstvi) "
         "FROM TabPohybyZbozi PZ INNER JOIN TabDokladyZbozi DZ ON DZ.ID=PZ.IDDoklad AND DZ.Realizovano=1 "
         "WHERE PZ.IDPrKV=KV.ID), 0)"},
        {"wage record of a missing employee or operation",
         "SELECT COUNT(*) FROM TabPrikazMzdyAZmetky MZ LEFT JOIN TabCisZam CZ ON CZ.ID=MZ.Zamestnanec "
         "LEFT JOIN TabPrPostup PrP ON PrP.IDPrikaz=MZ.IDPrikaz AND PrP.Doklad=MZ.DokladPrPostup "
         "AND PrP.Alt=MZ.AltPrPostup WHERE CZ.ID IS NULL OR PrP.ID IS NULL"},
        {"extension row without its host row",
         "SELECT (SELECT COUNT(*) FROM TabCisZam_EXT E WHERE NOT EXISTS(SELECT * FROM TabCisZam X WHERE "
         "X.ID=E.ID))"
         " + (SELECT COUNT(*) FROM TabCPraco_EXT E WHERE NOT EXISTS(SELECT * FROM TabCPraco X WHERE "
         "X.ID=E.ID))"
         " + (SELECT COUNT(*) FROM TabSkupinyZbozi_EXT E WHERE NOT EXISTS(SELECT * FROM TabSkupinyZbozi X "
         "WHERE X.ID=E.ID)) + (SELECT COUNT(*) FROM TabDruhDokZbo_EXT E WHERE NOT EXISTS(SELECT * FROM "
         "TabDruhDokZbo X WHERE X.Id=E.ID))"},
        {"drawing link to a missing document or stock card",
         "SELECT COUNT(*) FROM TabDokumVazba V LEFT JOIN TabDokumenty D ON D.ID=V.IdDok "
         "LEFT JOIN TabKmenZbozi KZ ON KZ.ID=V.IdTab WHERE D.ID IS NULL OR KZ.ID IS NULL OR V.IdentVazby<>8"},
    };
    for (const auto& check : checks) EXPECT_EQ(number(check.query), 0) << check.what;
}

}  // namespace
