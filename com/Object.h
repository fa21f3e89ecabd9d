#pragma once
// Base of our own COM objects: reference counting and QueryInterface. An object is created with one
// reference, owned by its creator (hand it out with ComPtr::attach or release it).

#include <atomic>
#include <cstdint>

#include "Unknown.h"

namespace com {

template <class Interface>
class Object : public Interface {
  public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    HRESULT QueryInterface(const IID& iid, void** object) override {
        if (!object)
            return E_POINTER;
        *object = queryFor(iid);
        if (!*object)
            return E_NOINTERFACE;
        this->AddRef();
        return S_OK;
    }
    uint32_t AddRef() override { return ++references_; }
    uint32_t Release() override {
        const uint32_t left = --references_;
        if (left == 0)
            delete this;
        return left;
    }

  protected:
    virtual ~Object() = default;
    /// The interface pointer for iid, or null. Derived classes add the interfaces they implement
    /// (and then call this for IUnknown).
    virtual void* queryFor(const IID& iid) {
        return iid == IID_IUnknown ? static_cast<IUnknown*>(this) : nullptr;
    }

  private:
    std::atomic<uint32_t> references_{1};
};

}  // namespace com
