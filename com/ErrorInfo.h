#pragma once
// Per-thread error text of the last failed call (safecall convention): the callee stores the text
// and returns a failure code, the caller takes the text and raises it as an exception.

#include "BStr.h"
#include "ComApi.h"

extern "C" {
COM_API void comSetErrorText(const char* utf8);
/// Returns the stored text and clears it; null when none is stored.
COM_API BSTR comTakeErrorText();
COM_API void comClearErrorText();
}
