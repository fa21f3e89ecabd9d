#pragma once

#include <stdexcept>
#include <string>

#include "ComApi.h"
#include "HResult.h"

namespace com {

/// A failure that crossed (or is about to cross) the binary boundary: the result code and the text
/// the user should read.
class COM_API ComError : public std::runtime_error {
  public:
    explicit ComError(const std::string& text, HRESULT code = E_FAIL);
    HRESULT code() const { return code_; }

  private:
    HRESULT code_;
};

/// Caller side of a safecall: on a failed result, throws ComError with the callee's error text.
COM_API void check(HRESULT hr);

}  // namespace com
