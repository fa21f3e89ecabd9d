// Declaration records of the plug-in's browses and of action containers on host browses.
//
// Action container and editor classes are named by their class name; an empty container name
// means the kit's default container TplgAkcePrehledu, an empty editor name means no editor. GUIDs
// are written "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}"; empty means the action is not offered.
#pragma once

#include <string>

#include "kit/plgTypy.h"

struct TplgVychoziNastaveniBrowse {
    TplgBrowse SelfIdent = bZadny;
    std::string Jmeno{};  // public name, at most 50 characters
    TplgTabulka HlavniTabulka = tZadna;
    std::string JmenoView{};
    std::string DefiniceView{};
    std::string BlobTableName{};
    std::string SELECT{};   // default columns, one per line (carriage returns), or "*"
    std::string ORDERBY{};  // default order, same form
    std::string DMAkceClass{};
    std::string EditorClass{};
    TplgSoudek Soudek = sdNeniVidet;
    std::string GUID_ActionNew{};
    std::string GUID_ActionEdit{};
    std::string GUID_ActionDelete{};
    TplgBrowse Predek = bZadny;
    std::string NapovednyText{};
};

// An action container attached to a host browse (host browse numbers 1 to 99999).
struct TplgExtAkceDef {
    int BrowseID = 0;
    std::string DMAkceClass{};
    std::string EditorClass{};
    std::string GUID_ActionNew{};
    std::string GUID_ActionEdit{};
    std::string GUID_ActionDelete{};
};
