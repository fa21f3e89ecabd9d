// All declarations of the plug-in's data model in the bundle the kit's installer takes.
#pragma once

#include <string>

#include "kit/TplgDeklaracePluginu.h"

// The identity values come from the plug-in's identity record; verzePluginu is its twelve-digit
// form. The container actions are left to the caller (TplgDeklaracePluginu::VlastniAkceKontejneru).
TplgDeklaracePluginu DeklaracePluginu(std::string systemoveJmeno, std::string verejneJmeno,
                                      std::string prefixTabulek, std::string verzePluginu);
