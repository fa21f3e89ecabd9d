#include "plugin/shell/PluginModul.h"

#include <atomic>

namespace {
std::atomic<int> pocetObjektu{0};
std::atomic<int> pocetZamku{0};
}  // namespace

void TPluginModul::PridejObjekt() {
    ++pocetObjektu;
}
void TPluginModul::UberObjekt() {
    --pocetObjektu;
}
void TPluginModul::Zamkni(bool zamknout) {
    zamknout ? ++pocetZamku : --pocetZamku;
}
bool TPluginModul::LzeUvolnit() {
    return pocetObjektu == 0 && pocetZamku <= 0;
}
