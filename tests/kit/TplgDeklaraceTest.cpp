// The kit's treatment of declarations: type map, user types and normalisation, the generated DDL,
// the SQL quoting helper.
#include <gtest/gtest.h>

#include "kit/TplgDDL.h"
#include "kit/TplgNormalizace.h"
#include "kit/TplgTypMapa.h"
#include "kit/plgSql.h"

TEST(TplgTypMapa, TypeTextsFollowTheMap) {
    struct Pripad {
        TplgTypAtributu typ;
        std::int16_t delka;
        const char* text;
    };
    const Pripad pripady[] = {
        {taInt, 0, "INT"},
        {taIdentity, 0, "INT IDENTITY"},
        {taIdentity64, 0, "BIGINT IDENTITY"},
        {taByte, 0, "TINYINT"},
        {taBoolean, 0, "BIT"},
        {taNVarChar, 30, "NVARCHAR(30)"},
        {taNVarChar, -1, "NVARCHAR(MAX)"},
        {taNVarChar, 0, "NVARCHAR"},
        {taNChar, 1, "NCHAR(1)"},
        {taVarBinary, -1, "VARBINARY(MAX)"},
        {taTime, 3, "TIME(3)"},
        {taNText, 40, "NTEXT"},  // not a sized type: the length is not written
        {taInt, 12, "INT"},
        {taDateTime, 0, "DATETIME"},
        {taNumeric_4_2, 0, "NUMERIC(4,2)"},
        {taNumeric_15_0, 0, "NUMERIC(15,0)"},
        {taNumeric_19_6, 0, "NUMERIC(19,6)"},
        {taNumeric_28_0, 0, "NUMERIC(28,0)"},
        {taFloat, 0, "FLOAT"},
    };
    for (const auto& p : pripady) {
        EXPECT_EQ(TplgTypMapa::sqlText(p.typ, p.delka), p.text) << "type " << p.typ;
    }
    EXPECT_THROW(TplgTypMapa::sqlText(taBlbe, 0), std::invalid_argument);
}

TEST(TplgNormalizace, UserTypeFillsOnlyEmptyFieldsAndUnstatedValuesBecomeNo) {
    TplgAtributTabulky id{.UTyp = plg_utaSystemoveCislo};
    TplgAtributTabulky autor{.JmenoVerejne = "Zapsal", .UTyp = plg_utaAutor};
    TplgAtributTabulky zmenil{.UTyp = plg_utaZmenil};
    TplgAtributTabulky prosty{.JmenoSys = "Kod", .Typ = taNVarChar, .Delka = 10};
    for (auto* a : {&id, &autor, &zmenil, &prosty}) {
        TplgNormalizace::normalizujAtribut(*a);
        EXPECT_EQ(a->UTyp, plg_utaZadny);
    }

    EXPECT_EQ(id.JmenoSys, "ID");
    EXPECT_EQ(id.Typ, taIdentity);
    EXPECT_EQ(id.NULL_, nNOTNULL);
    EXPECT_EQ(id.PK_UQ, puPrimaryKey);
    EXPECT_EQ(id.JmenoVerejne, "Systémové číslo");
    EXPECT_EQ(id.JmenoVerejneZkr, "Sys.č.");
    EXPECT_EQ(id.Verejny, vFalse);
    EXPECT_EQ(id.Vyzadovany, vTrue);

    EXPECT_EQ(autor.JmenoSys, "Autor");
    EXPECT_EQ(autor.JmenoVerejne, "Zapsal");  // stated by the column, kept
    EXPECT_EQ(autor.Delka, 128);
    EXPECT_EQ(autor.ServerDEFAULT, "SUSER_SNAME()");
    EXPECT_EQ(autor.NULL_, nNOTNULL);
    EXPECT_EQ(autor.SirkaSloupce, 15);
    EXPECT_EQ(autor.Verejny, vTrue);

    EXPECT_EQ(zmenil.NULL_, nNULL);
    EXPECT_EQ(zmenil.Vyzadovany, vFalse);

    EXPECT_EQ(prosty.NULL_, nNOTNULL);
    EXPECT_EQ(prosty.Verejny, vFalse);
    EXPECT_EQ(prosty.Vyzadovany, vFalse);

    TplgAtributTabulky neznamy{.UTyp = plg_utaCena};
    EXPECT_THROW(TplgNormalizace::normalizujAtribut(neznamy), std::invalid_argument);
}

TEST(TplgNormalizace, RunsOncePerArray) {
    TplgAtributTabulky sloupce[] = {{.JmenoSys = "A", .Typ = taInt}};
    TplgTabulkaDef tabulky[] = {{}, {.JmenoSys = "T", .PocetAtributu = 1, .Atributy = sloupce}};
    TplgNormalizace::normalizujJednou(tabulky);
    EXPECT_EQ(sloupce[0].NULL_, nNOTNULL);
    sloupce[0].NULL_ = nNic;
    TplgNormalizace::normalizujJednou(tabulky);
    EXPECT_EQ(sloupce[0].NULL_, nNic);
}

TEST(TplgDDL, WritesComputedColumnsConstraintsForeignKeysAndIndexes) {
    TplgAtributTabulky sloupce[] = {
        {.JmenoSys = "ID", .Typ = taIdentity, .PK_UQ = puPrimaryKey},
        {.JmenoSys = "Kod", .Typ = taNVarChar, .Delka = 10, .PK_UQ = puUnique},
        {.JmenoSys = "Mnozstvi",
         .Typ = taNumeric_19_6,
         .NULL_ = nNULL,
         .ServerDEFAULT = "0",
         .CHECK = "Mnozstvi>=0"},
        {.JmenoSys = "IDSkladu", .Typ = taInt, .NULL_ = nNULL, .ForeignKey = "TabStrom(ID)"},
        {.JmenoSys = "Dvojnasobek", .Pocitany = "(Mnozstvi*2)"},
    };
    TplgConstraintTabulky omezeni[] = {
        {.JmenoSys = "Kladne", .Typ = coCheck, .Vyraz = "ID>0"},
        {.Typ = coIndex, .Atributy = "Kod, IDSkladu"},
    };
    TplgTabulkaDef t{.JmenoSys = "XTab_Zkouska",
                     .PocetAtributu = 5,
                     .Atributy = sloupce,
                     .PocetConstraints = 2,
                     .Constraints = omezeni};
    TplgNormalizace::normalizujTabulky(std::span(&t, 1));

    EXPECT_EQ(TplgDDL::createTable(t),
              "CREATE TABLE dbo.XTab_Zkouska(\r\n"
              "ID INT IDENTITY NOT NULL,\r\n"
              "Kod NVARCHAR(10) NOT NULL,\r\n"
              "Mnozstvi NUMERIC(19,6) NULL CONSTRAINT DF__XTab_Zkouska__Mnozstvi DEFAULT 0,\r\n"
              "IDSkladu INT NULL,\r\n"
              "Dvojnasobek AS (Mnozstvi*2),\r\n"
              "CONSTRAINT PK__XTab_Zkouska__ID PRIMARY KEY(ID),\r\n"
              "CONSTRAINT UQ__XTab_Zkouska__Kod UNIQUE(Kod),\r\n"
              "CONSTRAINT CK__XTab_Zkouska__Mnozstvi CHECK(Mnozstvi>=0),\r\n"
              "CONSTRAINT CK__XTab_Zkouska__Kladne CHECK(ID>0))");
    const std::vector<std::string> dalsi = {
        "ALTER TABLE dbo.XTab_Zkouska ADD CONSTRAINT FK__XTab_Zkouska__IDSkladu FOREIGN KEY(IDSkladu) "
        "REFERENCES dbo.TabStrom(ID)",
        "CREATE INDEX IX__XTab_Zkouska__Kod__IDSkladu ON dbo.XTab_Zkouska(Kod,IDSkladu)"};
    EXPECT_EQ(TplgDDL::dodatecnePrikazy(t), dalsi);
}

TEST(plgSql, QuotesLiteralsAndIdentifiers) {
    EXPECT_EQ(sqlText("O'Brien"), "N'O''Brien'");
    EXPECT_EQ(sqlText("''"), "N''''''");
    EXPECT_EQ(sqlText(""), "N''");
    EXPECT_EQ(sqlText("Zaměstnanec"), "N'Zaměstnanec'");
    EXPECT_EQ(sqlTextA("a'b"), "'a''b'");
    EXPECT_EQ(sqlIdent("_VstupniKodLCD"), "[_VstupniKodLCD]");
    EXPECT_EQ(sqlIdent("x]; DROP TABLE t--"), "[x]]; DROP TABLE t--]");
}
