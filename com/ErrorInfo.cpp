#include "ErrorInfo.h"

#include <optional>
#include <string>

namespace {
thread_local std::optional<std::string> lastErrorText;
}

extern "C" {

void comSetErrorText(const char* utf8) {
    lastErrorText = std::string(utf8 ? utf8 : "");
}

BSTR comTakeErrorText() {
    if (!lastErrorText)
        return nullptr;
    BSTR text = comStrAllocLen(lastErrorText->data(), lastErrorText->size());
    lastErrorText.reset();
    return text;
}

void comClearErrorText() {
    lastErrorText.reset();
}
}
