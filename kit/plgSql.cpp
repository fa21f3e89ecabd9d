#include "kit/plgSql.h"

namespace {

std::string zdvoj(std::string_view text, char znak) {
    std::string out;
    out.reserve(text.size() + 2);
    for (char c : text) {
        out += c;
        if (c == znak) {
            out += c;
        }
    }
    return out;
}

}  // namespace

std::string sqlText(std::string_view text) {
    return "N'" + zdvoj(text, '\'') + "'";
}

std::string sqlTextA(std::string_view text) {
    return "'" + zdvoj(text, '\'') + "'";
}

std::string sqlIdent(std::string_view name) {
    return "[" + zdvoj(name, ']') + "]";
}
