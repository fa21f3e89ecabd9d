#pragma once
// The plug-in's identity record: one instance per loaded library, created and checked on first
// request (PluginKonfig()) and never replaced.

#include "kit/TPluginKonfigBase.h"

class TPluginKonfig : public TPluginKonfigBase {
  public:
    std::string GetPluginVerejneJmeno() const override;
    std::string GetPluginTechnickyPopis() const override { return {}; }
    void InicializaceIdentity() override;
    void VlastniInicializacePluginu(TQuintor& quintor) override;
    /// Opens the configuration row (browse qvw_LCDKonfigurace, ID 0) for editing.
    void PluginConfiguration(TQuintor& quintor) override;
    std::string PartnerIdentification() const override;
    TplgDeklaracePluginu DeklaraceInstalace(TQuintor& quintor) const override;

    static constexpr int64_t kVerzeBuildu = 0x0000020020210309;
    static constexpr const char* kViewKonfigurace = "qvw_LCDKonfigurace";
};

TPluginKonfig& PluginKonfig();
