#include "plugin/shell/PluginExports.h"

#include <dlfcn.h>
#include <cstring>
#include <string>

#include "com/ClassRegistry.h"
#include "com/ComPtr.h"
#include "com/SafeCall.h"
#include "kit/plgZpravy.h"
#include "plugin/shell/PluginClassFactory.h"
#include "plugin/shell/PluginKonfig.h"
#include "plugin/shell/PluginModul.h"
#include "plugin/shell/StrazUdalosti.h"

namespace {

// Library load: the kit's messages for the failure handlers, and the identity record (created and
// thereby checked) for the class factory.
const bool inicializovano = [] {
    TStrazUdalosti::NastavTextyKitu([](long long kod) { return plgZprava(kod); });
    PluginKonfig();
    return true;
}();

std::string CestaKnihovny() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&DllRegisterServer), &info) || !info.dli_fname)
        throw com::ComError("Cestu ke knihovně pluginu nelze zjistit.", SELFREG_E_CLASS);
    char plna[4096];
    return realpath(info.dli_fname, plna) ? std::string(plna) : std::string(info.dli_fname);
}

}  // namespace

extern "C" {

int32_t PluginGetSysAndClassName(char* buffer) {
    const std::string jmeno = PluginKonfig().ProgId();
    if (buffer)
        std::memcpy(buffer, jmeno.c_str(), jmeno.size() + 1);
    return static_cast<int32_t>(jmeno.size());
}

void PluginReadyForSilentInstall() {}

void PluginReadyForSuperSilentInstall() {}

HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid, void** object) {
    if (!object || !clsid || !iid)
        return E_POINTER;
    *object = nullptr;
    if (*clsid != PluginKonfig().FPluginClass_ID)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto tovarna = com::ComPtr<IClassFactory>::attach(new TPluginClassFactory);
    return tovarna->QueryInterface(*iid, object);
}

HRESULT DllCanUnloadNow() {
    return TPluginModul::LzeUvolnit() ? S_OK : S_FALSE;
}

HRESULT DllRegisterServer() {
    return com::safeCall([] {
        const TPluginKonfig& konfig = PluginKonfig();
        com::ClassRegistry().add({konfig.FPluginClass_ID, konfig.ProgId(), CestaKnihovny()});
    });
}

HRESULT DllUnregisterServer() {
    return com::safeCall([] { com::ClassRegistry().remove(PluginKonfig().FPluginClass_ID); });
}
}
