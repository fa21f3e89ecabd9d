#pragma once
// The class factory of TPluginObject, handed out by DllGetClassObject.

#include "com/ClassFactory.h"
#include "com/Object.h"

class TPluginClassFactory : public com::Object<IClassFactory> {
  public:
    TPluginClassFactory();
    ~TPluginClassFactory() override;

    HRESULT CreateInstance(IUnknown* outer, const IID& iid, void** object) override;
    HRESULT LockServer(int32_t lock) override;

  protected:
    void* queryFor(const IID& iid) override;
};
