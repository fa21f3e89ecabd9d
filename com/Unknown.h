#pragma once
// The root interface. Interfaces are structs of pure virtual functions without a virtual destructor,
// so that the vtable slots are exactly the declaration order (IUnknown takes slots 0-2).

#include <cstdint>

#include "Guid.h"
#include "HResult.h"

struct IUnknown {
    virtual HRESULT QueryInterface(const IID& iid, void** object) = 0;
    virtual uint32_t AddRef() = 0;
    virtual uint32_t Release() = 0;
};

// {00000000-0000-0000-C000-000000000046}
constexpr IID IID_IUnknown = {0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
