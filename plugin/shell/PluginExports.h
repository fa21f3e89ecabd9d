#pragma once
// The functions the library exports (and nothing else leaves it, see exports.map).

#include <cstdint>

#include "com/ClassFactory.h"

extern "C" {
/// Writes "PlugMervanTaktora.TaktoraRun" with a terminating zero into buffer (when not null) and
/// returns its length in characters. The host calls it with null first to learn the length.
__attribute__((visibility("default"))) int32_t PluginGetSysAndClassName(char* buffer);
/// Their presence tells the host that the plug-in supports silent and fully silent installation.
__attribute__((visibility("default"))) void PluginReadyForSilentInstall();
__attribute__((visibility("default"))) void PluginReadyForSuperSilentInstall();

__attribute__((visibility("default"))) HRESULT DllGetClassObject(const CLSID* clsid, const IID* iid,
                                                                 void** object);
__attribute__((visibility("default"))) HRESULT DllCanUnloadNow();
/// Writes the class (class ID, ProgID, this library's path) into the class registry file
/// (com/ClassRegistry.h: $QUINTOR_CLASS_REGISTRY or ~/.config/quintor/classes.reg).
__attribute__((visibility("default"))) HRESULT DllRegisterServer();
__attribute__((visibility("default"))) HRESULT DllUnregisterServer();
}
