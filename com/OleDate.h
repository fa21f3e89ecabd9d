#pragma once
// OLE dates: days since 1899-12-30 00:00, the fraction is the time of day.

#include "ComApi.h"

namespace com {

struct CivilTime {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, millisecond = 0;
    bool operator==(const CivilTime&) const = default;
};

COM_API double toOleDate(const CivilTime& time);
/// Rounded to the millisecond.
COM_API CivilTime fromOleDate(double days);

}  // namespace com
