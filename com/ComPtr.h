#pragma once
// Owning pointer to an interface: AddRef on copy, Release on destruction.

#include <utility>

#include "ComError.h"
#include "Unknown.h"

namespace com {

template <class T>
class ComPtr {
  public:
    ComPtr() = default;
    /// Shares p (adds a reference).
    explicit ComPtr(T* p) : p_(p) {
        if (p_)
            p_->AddRef();
    }
    /// Takes over a reference the caller already owns (an out argument).
    static ComPtr attach(T* p) {
        ComPtr result;
        result.p_ = p;
        return result;
    }
    ComPtr(const ComPtr& other) : ComPtr(other.p_) {}
    ComPtr(ComPtr&& other) noexcept : p_(std::exchange(other.p_, nullptr)) {}
    ComPtr& operator=(ComPtr other) noexcept {
        std::swap(p_, other.p_);
        return *this;
    }
    ~ComPtr() { reset(); }

    void reset() {
        if (p_)
            std::exchange(p_, nullptr)->Release();
    }
    /// Releases the current pointer and returns the slot for an out argument.
    T** out() {
        reset();
        return &p_;
    }
    /// Hands the reference over to the caller.
    T* detach() { return std::exchange(p_, nullptr); }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    explicit operator bool() const { return p_ != nullptr; }

    /// QueryInterface for U; empty when the object does not offer it.
    template <class U>
    ComPtr<U> query(const IID& iid) const {
        ComPtr<U> result;
        if (p_ && FAILED(p_->QueryInterface(iid, reinterpret_cast<void**>(result.out()))))
            result.reset();
        return result;
    }

  private:
    T* p_ = nullptr;
};

}  // namespace com
