// Value-to-text conversion of a declared column (TplgAtributTabulky::Konverze): one line per
// value, "value=text", lines separated by carriage returns. Browses and editors show the text of
// the line whose value equals the stored one.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TplgKonverze {
  public:
    using Polozka = std::pair<std::string, std::string>;  // value, text

    // The lines in their order; a line without "=" is a value without text.
    static std::vector<Polozka> polozky(std::string_view konverze);
    // The text for a stored value, or nothing when no line has that value.
    static std::optional<std::string> text(std::string_view konverze, std::string_view hodnota);
    // What a browse shows: the text, or the value itself when the conversion does not name it.
    static std::string zobraz(std::string_view konverze, std::string_view hodnota);
};
