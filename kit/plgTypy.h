// Enumerations of the kit's declaration records.
//
// The table, browse and folder identifiers are numbered by the plug-in: the kit only knows that 0
// means "none" and walks the values from 1 upwards. The plug-in names its values as constants of
// these types.
#pragma once

#include <cstdint>

enum TplgTabulka : int { tZadna = 0 };
enum TplgBrowse : int { bZadny = 0 };
enum TplgSoudek : int { sdNeniVidet = 0 };

// Declared column type; each value stands for an SQL type word (TplgTypMapa).
enum TplgTypAtributu : int {
    taBlbe = 0,
    taInt,
    taIdentity,
    taInt64,
    taIdentity64,
    taSmallInt,
    taByte,
    taBoolean,
    taVarChar,
    taChar,
    taText,
    taNVarChar,
    taNChar,
    taNText,
    taBinary,
    taVarBinary,
    taImage,
    taDateTime,
    taTime,
    taNumeric_4_2,
    taNumeric_5_2,
    taNumeric_7_2,
    taNumeric_9_2,
    taNumeric_15_0,
    taNumeric_19_2,
    taNumeric_19_6,
    taNumeric_20_6,
    taNumeric_28_0,
    taFloat,
};

// Predefined columns a declaration may stand on (TplgUzivatelskeTypy).
enum TplgUzivatelskyTypAtributu : int {
    plg_utaZadny = 0,
    plg_utaSystemoveCislo = 1,
    plg_utaSystemoveCislo64 = 2,
    plg_utaAutor = 3,
    plg_utaDatPorizeni = 4,
    plg_utaZmenil = 5,
    plg_utaDatZmeny = 6,
    plg_utaBlokovaniEditoru,
    plg_utaGUID,
    plg_utaSazbaDPH,
    plg_utaCena,
    plg_utaMena,
    plg_utaTextChyby,
    plg_utaImpSoubor,
    plg_utaSkupZbo,
    plg_utaRegCis,
};

enum TplgNULL : int { nNic = 0, nNOTNULL = 1, nNULL = 2 };

enum TplgPK_UQ : int { puNic = 0, puPrimaryKey = 1, puUnique = 2 };

enum TplgBool : int { vDefault = 0, vFalse = 1, vTrue = 2 };

enum TplgConstraint : int {
    coChyba = 0,
    coPrimaryKey = 1,
    coUnique = 2,
    coCheck = 3,
    coForeignKey = 4,
    coDefault = 5,
    coIndex = 6,
    coIndexClustered = 7,
};

// Direction of a link: none, one related row, many related rows.
enum TplgTypVztahu : int { tvZadny = 0, tv11 = 1, tv1N = 2 };

// A stored extension column, or a computed one that is only an expression evaluated by the host.
enum TplgTypExtAtr : int { eaNormal = 0, eaUserDef = 1 };
