#pragma once
// The identity record of a plug-in: what the host reads of it, its minimal requirements and the
// hooks a plug-in overrides. A plug-in derives its record from this class, fills the fields in
// InicializaceIdentity and calls Inicializuj once (construction cannot call the overrides).

#include <cstdint>
#include <string>

#include "com/Guid.h"
#include "kit/TplgDeklaracePluginu.h"

class TQuintor;

class TPluginKonfigBase {
  public:
    TPluginKonfigBase() = default;
    virtual ~TPluginKonfigBase() = default;
    TPluginKonfigBase(const TPluginKonfigBase&) = delete;
    TPluginKonfigBase& operator=(const TPluginKonfigBase&) = delete;

    /// Defaults, then the plug-in's values, then the rules; a broken record is reported by
    /// ZobrazChybyKonfigurace, which stops the process.
    void Inicializuj();
    /// The broken rules, each as a line break, a dash and the field name; "" when all hold.
    std::string KontrolaKonfigurace() const;

    // --- overridable, in the order of the kit's virtual table ---
    virtual std::string GetPluginVerejneJmeno() const = 0;
    virtual std::string GetPluginTechnickyPopis() const { return {}; }
    virtual void InicializaceIdentity() = 0;
    /// The plug-in's own initialisation on every Run.
    virtual void VlastniInicializacePluginu(TQuintor& quintor);
    /// Browse 871 command -4; the base does nothing of its own.
    virtual void PluginConfiguration(TQuintor& quintor);
    virtual std::string PartnerIdentification() const { return FPluginCopyrightVyrobce; }
    /// Action number 0; the base does nothing.
    virtual void ExtKomIDJeRovnoNule(TQuintor& quintor);
    virtual std::string VlastniInstalacniSkript() const { return {}; }
    virtual bool VlastniInstalacniProcedura(TQuintor& quintor);
    /// The kit's installation, then the plug-in's own installation script and procedure.
    void PluginInstall(TQuintor& quintor);
    /// Browse 871 command -7: the kit's uninstallation after the user confirms it.
    virtual void PluginUninstall(TQuintor& quintor);
    virtual std::string PluginJazykoveDLL() const { return {}; }
    /// Everything the kit's installer and uninstaller need of the plug-in's data model.
    virtual TplgDeklaracePluginu DeklaraceInstalace(TQuintor& quintor) const = 0;
    /// The language library of a language: PluginJazykoveDLL, or "%sLng%d.DLL" when that is empty.
    std::string PluginJazykoveDLL_Ext(int jazyk) const;

    /// The system name, a point and the class name: the programmatic identifier.
    std::string ProgId() const { return FPluginSystemoveJmeno + "." + FPluginClassName; }

    GUID FPluginClass_ID{};
    std::string FPluginSystemoveJmeno;
    std::string FPluginClassName;
    std::string FPluginPrefixTabulek;
    std::string FPluginIdentifikator;
    int64_t FPluginMinimalniPozadovanaVerzeQuintoru = 0;
    int64_t FPluginMinimalniPozadovanaVerzeQuintoru_ver3 = 0;
    int32_t FPluginMinimalniPozadovanaVerzeSQLServeru = 0;
    std::string FPluginCopyrightVyrobce;
    uint16_t FPluginRokZacatkuVyvoje = 0;
    bool FPluginJeVyzadovanRestartQuintoru = true;
    std::string FPluginAutoImp_FileName_Formulare;
    std::string FPluginAutoImp_FileName_Filtry;
    std::string FPluginAutoImp_FileName_Opisy;
    /// The version of the built library (the platform reads it from the library's resources).
    int64_t FPluginVerze = 0;

  protected:
    /// Shows the broken rules (caption "Chyba", heading "Chyby konfigurace") and stops the process.
    /// A broken identity record is a build defect, never a run-time condition.
    [[noreturn]] virtual void ZobrazChybyKonfigurace(const std::string& chyby) const;

  private:
    void NastavVychozi();
};
