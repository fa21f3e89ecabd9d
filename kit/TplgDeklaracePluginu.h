// Everything a plug-in declares for the kit's installer, in one bundle.
//
// Every declaration array begins with an element at index 0 that stays empty; the real
// declarations follow from index 1. Tables are indexed by their TplgTabulka value, browses by
// their TplgBrowse value, folder names by their TplgSoudek value.
#pragma once

#include <functional>
#include <span>
#include <string>
#include <vector>

#include "kit/TplgExterniAtribut.h"
#include "kit/TplgTabulkaDef.h"
#include "kit/TplgVychoziNastaveniBrowse.h"
#include "kit/TplgVztahDef.h"

// One action of an action container as the host offers it on a browse.
struct TplgPopisAkce {
    std::string NazevSys{};
    std::string Nazev{};
    std::string GUID{};
    int HotKey = 0;
    std::string NazevPodmenu{};
};

struct TplgDeklaracePluginu {
    std::string SystemoveJmeno{};
    std::string VerejneJmeno{};  // group under which every registration is filed
    std::string PrefixTabulek{};
    std::string VerzePluginu{};  // twelve hexadecimal digits, as stored in TabPluginInfo
    std::span<TplgTabulkaDef> Tabulky{};
    std::span<const TplgVychoziNastaveniBrowse> Browse{};
    std::span<const std::string> Soudky{};
    std::span<const TplgExtAkceDef> ExtAkce{};
    std::span<const TplgVztahDef> Vztahy{};
    std::span<const TplgExterniAtribut> ExterniAtributy{};
    std::span<const std::string> ZmenoveSkripty{};
    // The actions that a container class registers of its own (the kit's new, edit and delete
    // actions are added from the GUIDs of the declaration). Empty function: no own actions.
    std::function<std::vector<TplgPopisAkce>(const std::string& dmAkceClass)> VlastniAkceKontejneru{};

    const TplgTabulkaDef* tabulka(TplgTabulka t) const;
    const TplgVychoziNastaveniBrowse* browse(TplgBrowse b) const;
    // Folder name of a TplgSoudek value; empty for sdNeniVidet or an unknown value.
    std::string soudek(TplgSoudek s) const;
};
