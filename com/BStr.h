#pragma once
// Strings that cross the binary boundary: zero-terminated UTF-8, allocated by the COM layer and
// freed by it. An "in" string is borrowed (const char*), an "out" string (BSTR*) belongs to the
// caller, who frees it with comStrFree (or lets com::BStr do it).

#include <string>
#include <string_view>

#include "ComApi.h"

extern "C" {
typedef char* BSTR;

COM_API BSTR comStrAlloc(const char* utf8);
COM_API BSTR comStrAllocLen(const char* utf8, size_t length);
COM_API void comStrFree(BSTR text);
}

namespace com {

/// Owns one BSTR; use out() to receive an out argument.
class COM_API BStr {
  public:
    BStr() = default;
    explicit BStr(std::string_view text);
    ~BStr();
    BStr(const BStr&) = delete;
    BStr& operator=(const BStr&) = delete;
    BStr(BStr&& other) noexcept;
    BStr& operator=(BStr&& other) noexcept;

    /// Frees the current text and returns the slot for an out argument.
    BSTR* out();
    const char* c_str() const { return text_ ? text_ : ""; }
    std::string str() const { return c_str(); }
    /// Hands the text over to the caller (for an out argument of our own).
    BSTR detach();

  private:
    BSTR text_ = nullptr;
};

/// Allocates a copy of text for an out argument; a null out pointer is ignored.
COM_API void putString(BSTR* out, std::string_view text);

}  // namespace com
