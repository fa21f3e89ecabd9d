#include "plugin/shell/PluginClassFactory.h"

#include <new>

#include "plugin/shell/PluginModul.h"
#include "plugin/shell/PluginObject.h"

TPluginClassFactory::TPluginClassFactory() { TPluginModul::PridejObjekt(); }

TPluginClassFactory::~TPluginClassFactory() { TPluginModul::UberObjekt(); }

void* TPluginClassFactory::queryFor(const IID& iid) {
    if (iid == IID_IClassFactory)
        return static_cast<IClassFactory*>(this);
    return Object::queryFor(iid);
}

HRESULT TPluginClassFactory::CreateInstance(IUnknown* outer, const IID& iid, void** object) {
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    auto* plugin = new (std::nothrow) TPluginObject;
    if (!plugin)
        return E_OUTOFMEMORY;
    const HRESULT hr = plugin->QueryInterface(iid, object);
    plugin->Release();  // the creator's reference; the caller holds the one QueryInterface added
    return hr;
}

HRESULT TPluginClassFactory::LockServer(int32_t lock) {
    TPluginModul::Zamkni(lock != 0);
    return S_OK;
}
