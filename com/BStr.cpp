#include "BStr.h"

#include <cstdlib>
#include <cstring>
#include <new>

extern "C" {

BSTR comStrAlloc(const char* utf8) {
    return comStrAllocLen(utf8, utf8 ? std::strlen(utf8) : 0);
}

BSTR comStrAllocLen(const char* utf8, size_t length) {
    auto* text = static_cast<char*>(std::malloc(length + 1));
    if (!text)
        return nullptr;
    if (length)
        std::memcpy(text, utf8, length);
    text[length] = '\0';
    return text;
}

void comStrFree(BSTR text) {
    std::free(text);
}
}

namespace com {

BStr::BStr(std::string_view text) : text_(comStrAllocLen(text.data(), text.size())) {
    if (!text_)
        throw std::bad_alloc();
}

BStr::~BStr() {
    comStrFree(text_);
}

BStr::BStr(BStr&& other) noexcept : text_(other.text_) {
    other.text_ = nullptr;
}

BStr& BStr::operator=(BStr&& other) noexcept {
    if (this != &other) {
        comStrFree(text_);
        text_ = other.text_;
        other.text_ = nullptr;
    }
    return *this;
}

BSTR* BStr::out() {
    comStrFree(text_);
    text_ = nullptr;
    return &text_;
}

BSTR BStr::detach() {
    BSTR text = text_;
    text_ = nullptr;
    return text;
}

void putString(BSTR* out, std::string_view text) {
    if (!out)
        return;
    *out = comStrAllocLen(text.data(), text.size());
    if (!*out)
        throw std::bad_alloc();
}

}  // namespace com
