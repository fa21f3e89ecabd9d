#include "kit/TplgKonverze.h"

std::vector<TplgKonverze::Polozka> TplgKonverze::polozky(std::string_view konverze) {
    std::vector<Polozka> out;
    std::size_t zacatek = 0;
    while (zacatek < konverze.size()) {
        std::size_t konec = konverze.find('\r', zacatek);
        if (konec == std::string_view::npos) {
            konec = konverze.size();
        }
        const std::string_view radek = konverze.substr(zacatek, konec - zacatek);
        const std::size_t rovnitko = radek.find('=');
        if (rovnitko == std::string_view::npos) {
            out.emplace_back(std::string(radek), std::string());
        } else {
            out.emplace_back(std::string(radek.substr(0, rovnitko)), std::string(radek.substr(rovnitko + 1)));
        }
        zacatek = konec + 1;
    }
    return out;
}

std::optional<std::string> TplgKonverze::text(std::string_view konverze, std::string_view hodnota) {
    for (auto& [h, t] : polozky(konverze)) {
        if (h == hodnota) {
            return t;
        }
    }
    return std::nullopt;
}

std::string TplgKonverze::zobraz(std::string_view konverze, std::string_view hodnota) {
    return text(konverze, hodnota).value_or(std::string(hodnota));
}
