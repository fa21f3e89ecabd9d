// The plug-in's own tables, declared for the kit: the terminal event log, the interruption
// reasons, the terminal configuration, the assignment of workplaces to terminal PCs and the
// co-workers.
#pragma once

#include <span>

#include "kit/TplgTabulkaDef.h"

constexpr TplgTabulka t_LCDTerminal = TplgTabulka(1);
constexpr TplgTabulka t_CisPreruseni = TplgTabulka(2);
constexpr TplgTabulka t_LCDKonfigurace = TplgTabulka(3);
constexpr TplgTabulka t_CisPCFiltrPracovist = TplgTabulka(4);
constexpr TplgTabulka t_Spolupracovnici = TplgTabulka(5);

// Action codes of MTab_LCDTerminal.Akce.
constexpr int kAkceZahajeniOperace = 10;
constexpr int kAkceUkonceniOperace = 11;
constexpr int kAkceZahajeniPreruseni = 20;
constexpr int kAkceUkonceniPreruseni = 21;

// Every table declaration indexed by its TplgTabulka value, normalised; element 0 is empty.
std::span<TplgTabulkaDef> TabulkyPluginu();
// The declaration of one table; nullptr for tZadna or an unknown value.
const TplgTabulkaDef* TabulkaDef(TplgTabulka tabulka);
