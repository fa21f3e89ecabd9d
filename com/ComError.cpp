#include "ComError.h"

#include <cstdio>

#include "ErrorInfo.h"

namespace com {

ComError::ComError(const std::string& text, HRESULT code) : std::runtime_error(text), code_(code) {}

void check(HRESULT hr) {
    if (SUCCEEDED(hr))
        return;
    BStr text;
    *text.out() = comTakeErrorText();
    if (text.str().empty()) {
        char fallback[80];
        std::snprintf(fallback, sizeof fallback, "Volání přes rozhraní selhalo (kód chyby 0x%08X).",
                      static_cast<unsigned>(hr));
        throw ComError(fallback, hr);
    }
    throw ComError(text.str(), hr);
}

}  // namespace com
