// Extension attributes: columns the plug-in adds to host tables, and computed columns over host
// tables and over its own event-log view.
#pragma once

#include <span>

#include "kit/TplgExterniAtribut.h"

// From index 1; element 0 is empty.
std::span<const TplgExterniAtribut> ExtAtributyPluginu();
