#pragma once
// What the host tells one call of a plug-in about where it was called from.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace host {

struct CallContext {
    int32_t browseNumber = 0;  // the calling browse; 871 = the list of plug-ins
    std::string browseName;    // view name of the calling browse
    int32_t actionNumber = 0;  // TabExtKom.ID, 0, or a negative housekeeping command
    std::optional<int64_t> currentRowId;
    std::string markedRowIds;  // comma-separated, "" when none are marked
    // Refreshes the calling browse window (0 = its current row, -1 = all of it); empty when the
    // call does not come from a browse window.
    std::function<void(int32_t)> refreshBrowse;
};

}  // namespace host
