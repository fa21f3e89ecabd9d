#pragma once
// 16-byte identity of a COM class or interface, laid out as the platform lays it out.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "ComApi.h"

extern "C" {
struct GUID {
    uint32_t Data1;
    uint16_t Data2;
    uint16_t Data3;
    uint8_t Data4[8];
};
}

using IID = GUID;
using CLSID = GUID;

inline bool operator==(const GUID& a, const GUID& b) {
    if (a.Data1 != b.Data1 || a.Data2 != b.Data2 || a.Data3 != b.Data3)
        return false;
    for (int i = 0; i < 8; ++i)
        if (a.Data4[i] != b.Data4[i])
            return false;
    return true;
}
inline bool operator!=(const GUID& a, const GUID& b) {
    return !(a == b);
}

namespace com {

/// Parses "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}"; the braces are optional, hex digits of either case.
COM_API std::optional<GUID> tryParseGuid(std::string_view text);
/// As tryParseGuid, but throws com::ComError with a readable text on malformed input.
COM_API GUID parseGuid(std::string_view text);
/// "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", upper-case, with braces.
COM_API std::string formatGuid(const GUID& guid);
COM_API bool isNullGuid(const GUID& guid);

}  // namespace com
