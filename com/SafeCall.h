#pragma once
// Callee side of a safecall: every method of an interface we implement runs its body through
// safeCall, so that no C++ exception crosses the boundary; the text goes to the error info.

#include <exception>

#include "ComError.h"
#include "ErrorInfo.h"
#include "HResult.h"

namespace com {

template <class Body>
HRESULT safeCall(Body&& body) noexcept {
    comClearErrorText();  // a failure of this call never shows the text of an earlier one
    try {
        body();
        return S_OK;
    } catch (const ComError& e) {
        comSetErrorText(e.what());
        return FAILED(e.code()) ? e.code() : E_FAIL;
    } catch (const std::exception& e) {
        comSetErrorText(e.what());
        return E_FAIL;
    } catch (...) {
        comSetErrorText("Neočekávaná chyba.");
        return E_UNEXPECTED;
    }
}

}  // namespace com
