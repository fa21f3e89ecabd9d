#include "kit/TplgTypMapa.h"

#include <array>
#include <stdexcept>

namespace {

constexpr std::array<TplgSqlTyp, taFloat + 1> kTypy{{
    {"", false, 0, 0, false},  // taBlbe
    {"INT", false, 0, 0, false},      {"INT", true, 0, 0, false},       {"BIGINT", false, 0, 0, false},
    {"BIGINT", true, 0, 0, false},    {"SMALLINT", false, 0, 0, false}, {"TINYINT", false, 0, 0, false},
    {"BIT", false, 0, 0, false},      {"VARCHAR", false, 0, 0, true},   {"CHAR", false, 0, 0, true},
    {"TEXT", false, 0, 0, false},     {"NVARCHAR", false, 0, 0, true},  {"NCHAR", false, 0, 0, true},
    {"NTEXT", false, 0, 0, false},    {"BINARY", false, 0, 0, true},    {"VARBINARY", false, 0, 0, true},
    {"IMAGE", false, 0, 0, false},    {"DATETIME", false, 0, 0, false}, {"TIME", false, 0, 0, true},
    {"NUMERIC", false, 4, 2, false},  {"NUMERIC", false, 5, 2, false},  {"NUMERIC", false, 7, 2, false},
    {"NUMERIC", false, 9, 2, false},  {"NUMERIC", false, 15, 0, false}, {"NUMERIC", false, 19, 2, false},
    {"NUMERIC", false, 19, 6, false}, {"NUMERIC", false, 20, 6, false}, {"NUMERIC", false, 28, 0, false},
    {"FLOAT", false, 0, 0, false},
}};

}  // namespace

const TplgSqlTyp& TplgTypMapa::typ(TplgTypAtributu typ) {
    if (typ <= taBlbe || typ > taFloat) {
        throw std::invalid_argument("Neplatný typ atributu " + std::to_string(static_cast<int>(typ)) + ".");
    }
    return kTypy[typ];
}

std::string TplgTypMapa::sqlText(TplgTypAtributu typ, std::int16_t delka) {
    const TplgSqlTyp& t = TplgTypMapa::typ(typ);
    std::string text = t.Slovo;
    if (t.Identity) {
        text += " IDENTITY";
    }
    if (t.Presnost > 0) {
        text += "(" + std::to_string(t.Presnost) + "," + std::to_string(t.Meritko) + ")";
    }
    if (t.MaDelku) {
        if (delka > 0) {
            text += "(" + std::to_string(delka) + ")";
        } else if (delka == -1) {
            text += "(MAX)";
        }
    }
    return text;
}
