#include "core/SqlText.h"

namespace host {

std::string SqlText::literal(std::string_view text) {
    std::string result = "N'";
    for (char c : text) {
        result += c;
        if (c == '\'') {
            result += '\'';
        }
    }
    return result + "'";
}

std::string SqlText::identifier(std::string_view name) {
    std::string result = "[";
    for (char c : name) {
        result += c;
        if (c == ']') {
            result += ']';
        }
    }
    return result + "]";
}

bool SqlText::isBlank(std::string_view text) {
    return text.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

}  // namespace host
