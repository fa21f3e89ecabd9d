// Links from the plug-in's browses (and one host table) to related host rows.
#pragma once

#include <span>

#include "kit/TplgVztahDef.h"

// From index 1; element 0 is empty.
std::span<const TplgVztahDef> VazbyPluginu();
