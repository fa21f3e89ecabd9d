// Run of the built plug-in library, loaded by the host's loader, in the calling contexts the host
// produces: the housekeeping commands of the plug-in list, the version and installation checks,
// the configuration browse and the external actions.

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <QLabel>
#include <QPlainTextEdit>
#include <cstring>
#include <filesystem>

#include "ModalAnswerer.h"
#include "ShellFixture.h"
#include "com/ClassFactory.h"
#include "com/ClassRegistry.h"
#include "core/HostServices.h"
#include "ui/BrowseWindow.h"

namespace {

constexpr int kPluginList = 871;
const std::string kHeading = "Taktora (PlugMervanTaktora)\r\r";

class RunTest : public ShellFixture {};

template <class Fn>
Fn entry(void* library, const char* name) {
    auto* address = dlsym(library, name);
    EXPECT_NE(address, nullptr) << name;
    return reinterpret_cast<Fn>(address);
}

bool contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST_F(RunTest, ExportedFunctionsAndTheComClass) {
    void* library = dlopen(TAKTORA_PLUGIN_PATH, RTLD_NOW);
    ASSERT_NE(library, nullptr) << dlerror();
    auto getName = entry<int32_t (*)(char*)>(library, "PluginGetSysAndClassName");
    EXPECT_EQ(getName(nullptr), 28);
    char name[29];
    std::memset(name, 'x', sizeof name);
    EXPECT_EQ(getName(name), 28);
    EXPECT_STREQ(name, "PlugMervanTaktora.TaktoraRun");
    EXPECT_NE(dlsym(library, "PluginReadyForSilentInstall"), nullptr);
    EXPECT_NE(dlsym(library, "PluginReadyForSuperSilentInstall"), nullptr);
    // Nothing but the entry points leaves the library.
    EXPECT_EQ(dlsym(library, "_Z12PluginKonfigv"), nullptr);

    auto getClassObject = entry<DllGetClassObjectFn>(library, "DllGetClassObject");
    auto canUnload = entry<DllCanUnloadNowFn>(library, "DllCanUnloadNow");
    const CLSID clsid = com::parseGuid("{322ECB03-9D32-41EC-949A-7618EF4138DB}");
    com::ComPtr<IClassFactory> factory;
    EXPECT_EQ(getClassObject(&IID_IQuintor, &IID_IClassFactory, reinterpret_cast<void**>(factory.out())),
              CLASS_E_CLASSNOTAVAILABLE);
    ASSERT_EQ(getClassObject(&clsid, &IID_IClassFactory, reinterpret_cast<void**>(factory.out())), S_OK);
    com::ComPtr<IQuPlugin3> object;
    ASSERT_EQ(factory->CreateInstance(nullptr, IID_IQuPlugin3, reinterpret_cast<void**>(object.out())), S_OK);
    EXPECT_EQ(canUnload(), S_FALSE);
    int32_t level = 0;
    EXPECT_EQ(object->InterfaceLevel(&level), S_OK);
    EXPECT_EQ(level, 0x42040000);
    float asReal;
    std::memcpy(&asReal, &level, sizeof asReal);
    EXPECT_EQ(asReal, 33.0f);
    com::BStr copyright;
    EXPECT_EQ(object->PartnerIdentification(copyright.out()), S_OK);
    EXPECT_TRUE(contains(copyright.str(), "Mervan"));
    EXPECT_TRUE(object.query<IQuPlugin2>(IID_IQuPlugin2));
    EXPECT_FALSE(object.query<IQuintor>(IID_IQuintor));
    object.reset();
    EXPECT_EQ(canUnload(), S_FALSE);  // the factory is still held
    factory.reset();
    EXPECT_EQ(canUnload(), S_OK);

    // Registration goes to the registry file named by the environment, with the library's path.
    const com::ClassRegistry registry;
    EXPECT_EQ(entry<DllUnregisterServerFn>(library, "DllUnregisterServer")(), S_OK);
    EXPECT_FALSE(registry.findByClsid(clsid));
    EXPECT_EQ(entry<DllRegisterServerFn>(library, "DllRegisterServer")(), S_OK);
    auto registered = registry.findByProgId("PlugMervanTaktora.TaktoraRun");
    ASSERT_TRUE(registered);
    EXPECT_EQ(registered->clsid, clsid);
    EXPECT_EQ(registered->libraryPath, std::filesystem::canonical(TAKTORA_PLUGIN_PATH).string());
    dlclose(library);
}

TEST_F(RunTest, AboutWindowNeedsNoInstallation) {
    const std::string before = fingerprint();
    host_->settings().hostVersion = 0x0000010020050310;  // too old for anything else
    ModalAnswerer answers;
    QString shown;
    answers.then([&](QWidget* window) {
        shown = window->objectName() + "|" + window->findChild<QLabel*>("lblText")->text();
        ModalAnswerer::clickButton(window, "btnZavrit");
    });
    EXPECT_EQ(run(kPluginList, "", -2), "");
    EXPECT_TRUE(answers.finished());
    EXPECT_TRUE(shown.startsWith("frmOPluginu|Taktora")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("PlugMervanTaktora.TaktoraRun")) << shown.toStdString();
    EXPECT_TRUE(shown.contains("2.0.2021.0309")) << shown.toStdString();
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(RunTest, TranslationAndDebuggingWindows) {
    markInstalled();
    const struct {
        int browse;
        int action;
        const char* window;
        const char* text;  // part of what the window shows
    } cases[] = {
        {kPluginList, -6, "frmPrekladyPluginu", "PlugMervanTaktoraLng0.DLL"},
        {kPluginList, -5, "frmPrekladyPluginu", "na webu"},
        {100002, -8, "frmLadeniPluginu", "Přehled: 100002 (qvw__LCDTerminal)"},
    };
    for (const auto& c : cases) {
        ModalAnswerer answers;
        QString shown;
        answers.then([&](QWidget* window) {
            shown = window->objectName() + "|";
            for (auto* label : window->findChildren<QLabel*>()) shown += label->text();
            for (auto* edit : window->findChildren<QPlainTextEdit*>()) shown += edit->toPlainText();
            ModalAnswerer::clickButton(window, "btnZavrit");
        });
        EXPECT_EQ(run(c.browse, c.browse == kPluginList ? "" : "qvw__LCDTerminal", c.action), "");
        EXPECT_TRUE(answers.finished());
        EXPECT_TRUE(shown.startsWith(QString(c.window) + "|")) << shown.toStdString();
        EXPECT_TRUE(shown.contains(QString::fromUtf8(c.text))) << shown.toStdString();
    }
}

TEST_F(RunTest, NotInstalledRefusesEveryCallButThePluginList) {
    const std::string before = fingerprint();
    const std::string expected =
        kHeading +
        "Plugin není v této databázi nainstalován.\r\x01Nainstalujte plugin v přehledu "
        "pluginů příkazem Instalovat.\x01\r\rVerze v databázi: 0.0.0000.0000\rVerze "
        "knihovny: 2.0.2021.0309";
    const struct {
        int browse;
        const char* view;
        int action;
    } calls[] = {{100002, "qvw__LCDTerminal", 5},
                 {kPluginList, "", 0},
                 {kPluginList, "", -4},
                 {11006, "", -8},
                 {86, "", 12}};
    for (const auto& call : calls)
        EXPECT_EQ(run(call.browse, call.view, call.action), expected) << call.browse << "/" << call.action;
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(RunTest, InstallationStateFromThePluginRegister) {
    const struct {
        const char* stored;
        int changesApplied;
        std::string failure;  // "" = Run succeeds
    } cases[] = {
        {"020020210309", 1, ""},
        {"020020210310", 1,
         kHeading +
             "Databáze obsahuje novější verzi pluginu, než je verze této knihovny. Plugin nelze spustit; "
             "použijte knihovnu pluginu ve verzi odpovídající databázi.\r\rVerze v databázi: "
             "2.0.2021.0310\rVerze knihovny: 2.0.2021.0309"},
        {"010020050310", 1,
         kHeading +
             "V databázi je nainstalována starší verze pluginu, než je verze této "
             "knihovny.\r\x01Nainstalujte "
             "plugin v přehledu pluginů příkazem Instalovat.\x01\r\rVerze v databázi: 1.0.2005.0310\rVerze "
             "knihovny: 2.0.2021.0309"},
        {"020020210309", 0,
         kHeading +
             "Změny databáze, které plugin potřebuje, nebyly provedeny.\r\x01Spusťte v přehledu pluginů "
             "znovu instalaci pluginu.\x01"},
    };
    for (const auto& c : cases) {
        exec("DELETE FROM TabPluginInfo");
        markInstalled(c.stored, c.changesApplied);
        EXPECT_EQ(run(100002, "qvw__LCDTerminal", 0), c.failure) << c.stored;
    }
    // A newer database is refused before the installation window could open.
    exec("UPDATE TabPluginInfo SET VerzePluginu=N'020020210310', ZmenyOK=1");
    ModalAnswerer answers;
    EXPECT_TRUE(contains(run(kPluginList, "", -1), "novější verzi"));
    EXPECT_TRUE(answers.unexpected().isEmpty());
}

TEST_F(RunTest, HostAndSqlServerVersionChecks) {
    markInstalled();
    const std::string hostTooOld = kHeading +
                                   "Verze Quintoru je pro tento plugin příliš nízká.\rPlugin vyžaduje "
                                   "Quintor verze %s nebo vyšší.";
    const auto hostFailure = [&](const std::string& required) {
        std::string text = hostTooOld;
        text.replace(text.find("%s"), 2, required);
        return text;
    };
    const struct {
        int64_t host;
        int32_t sql;
        std::string failure;
    } cases[] = {
        {0x0000030020210100, 0x0F0007D0, ""},
        {0x0000020020150300, 0x0A0009E3, ""},
        {0x0000020020150299, 0x0F0007D0, hostFailure("2.0.2015.0300")},
        // The plug-in's own minimum is 1.0.2005.0310, the effective one on a version-2 host higher.
        {0x0000010020050310, 0x0F0007D0, hostFailure("2.0.2015.0300")},
        {0x0000030020170299, 0x0F0007D0, hostFailure("3.0.2017.0300")},
        {0x0000030020170300, 0x0F0007D0, ""},
        {0x0000030020210100, 0x0A0009E2,
         kHeading + "Verze SQL Serveru je pro tento plugin příliš nízká.\rPlugin vyžaduje SQL Server verze "
                    "10.0.2531 "
                    "nebo vyšší."},
    };
    for (const auto& c : cases) {
        host_->settings().hostVersion = c.host;
        host_->settings().sqlServerVersion = c.sql;
        EXPECT_EQ(run(100002, "qvw__LCDTerminal", 0), c.failure) << std::hex << c.host << " " << c.sql;
    }
}

TEST_F(RunTest, ExternalActionsThatFindNothingToRun) {
    markInstalled();
    const std::string before = fingerprint();
    EXPECT_EQ(run(100001, "qvw__CisPreruseni", 999),
              "Externí akce číslo 999 není v databázi zaregistrována (TabExtKom).");

    // An action the browse's container does not have, and one on a host browse without a container.
    exec(
        "INSERT INTO TabExtKom(GUID, CisloPrehledu, NazevSys, Nazev) VALUES("
        "N'{0D2B5B0C-6E4F-4C44-9D0B-3E2F5A6B7C8D}', 100001, N'Cizi', N'Cizí akce')");
    const int foreign = std::stoi(value("SELECT MAX(ID) FROM TabExtKom"));
    EXPECT_EQ(run(100001, "qvw__CisPreruseni", foreign), "");
    EXPECT_EQ(run(11006, "", foreign), "");

    // An override procedure naming neither a plug-in view nor a host browse with a container.
    for (const char* browse : {"qvw_Neznamy", "12345", "nic"}) {
        exec(
            "IF OBJECT_ID(N'dbo.epx_PlugMervanTaktora_0D2B5B0C6E4F4C449D0B3E2F5A6B7C8D', N'P') IS NOT NULL "
            "DROP PROCEDURE dbo.epx_PlugMervanTaktora_0D2B5B0C6E4F4C449D0B3E2F5A6B7C8D");
        exec(std::string("CREATE PROCEDURE dbo.epx_PlugMervanTaktora_0D2B5B0C6E4F4C449D0B3E2F5A6B7C8D AS\r"
                         "SELECT N'{B9E1F83A-7A95-4565-976B-9953B01C0A0A}', N'") +
             browse + "'");
        EXPECT_EQ(run(100002, "qvw__LCDTerminal", foreign), "") << browse;
    }
    exec("DROP PROCEDURE dbo.epx_PlugMervanTaktora_0D2B5B0C6E4F4C449D0B3E2F5A6B7C8D");

    // A failure whose whole text is a kit message code reaches the user as that message.
    exec(
        "CREATE PROCEDURE dbo.epx_PlugMervanTaktora_0D2B5B0C6E4F4C449D0B3E2F5A6B7C8D AS\r"
        "RAISERROR('5000009', 16, 1)");
    EXPECT_EQ(run(100002, "qvw__LCDTerminal", foreign), "Přehled nebyl v databázi nalezen.");
    exec("DROP PROCEDURE dbo.epx_PlugMervanTaktora_0D2B5B0C6E4F4C449D0B3E2F5A6B7C8D");
    exec("DELETE FROM TabExtKom WHERE ID=" + std::to_string(foreign));
    EXPECT_EQ(fingerprint(), before);
}

TEST_F(RunTest, SilentInstallationThenConfigurationAndUninstallation) {
    ASSERT_EQ(run(kPluginList, "", -3), "");
    EXPECT_EQ(
        value("SELECT VerzePluginu + N'/' + CAST(CAST(ZmenyOK AS INT) AS NVARCHAR(5)) FROM TabPluginInfo "
              "WHERE NazevSys=N'PlugMervanTaktora'"),
        "020020210309/1");
    EXPECT_EQ(run(100002, "qvw__LCDTerminal", 0), "");

    // Configuration: the browse of the configuration row, filtered to its one row.
    ASSERT_EQ(run(kPluginList, "", -4), "");
    host::BrowseWindow* browse = windows_->lastBrowseWindow();
    ASSERT_NE(browse, nullptr);
    EXPECT_EQ(browse->browse().viewName, "qvw_LCDKonfigurace");
    EXPECT_EQ(
        browse->browse().number,
        100000 + std::stoi(value("SELECT Cislo FROM TabObecnyPrehled WHERE NazevSys=N'qvw_LCDKonfigurace'")));
    EXPECT_EQ(browse->filter(), "ID=0");
    delete browse;  // before its editor opens

    // Without the registration of the configuration view the kit says which browse is missing.
    exec("UPDATE TabObecnyPrehled SET NazevSys=N'qvw_LCDKonfigurace_x' WHERE NazevSys=N'qvw_LCDKonfigurace'");
    EXPECT_EQ(run(kPluginList, "", -4), "Přehled nebyl v databázi nalezen.\r\r\x01qvw_LCDKonfigurace\x01");
    exec("UPDATE TabObecnyPrehled SET NazevSys=N'qvw_LCDKonfigurace' WHERE NazevSys=N'qvw_LCDKonfigurace_x'");

    // Uninstallation asks first; "Ne" leaves everything.
    const std::string installed = fingerprint();
    {
        ModalAnswerer answers;
        answers.click("ButtonNe");
        EXPECT_EQ(run(kPluginList, "", -7), "");
        EXPECT_TRUE(answers.finished());
    }
    EXPECT_EQ(fingerprint(), installed);
    {
        ModalAnswerer answers;
        answers.click("ButtonAno").click("ButtonOK");
        EXPECT_EQ(run(kPluginList, "", -7), "");
        EXPECT_TRUE(answers.finished());
    }
    EXPECT_EQ(value("SELECT COUNT(*) FROM TabPluginInfo"), "0");
    EXPECT_TRUE(contains(run(100002, "qvw__LCDTerminal", 0), "není v této databázi nainstalován"));
}

TEST_F(RunTest, InstallationWindowInstallsOnlyWhenConfirmed) {
    const std::string before = fingerprint();
    {
        ModalAnswerer answers;
        answers.click("btnStorno");
        EXPECT_EQ(run(kPluginList, "", -1), "");
        EXPECT_TRUE(answers.finished());
    }
    EXPECT_EQ(fingerprint(), before);
    ModalAnswerer answers;
    QString info;
    answers.click("btnInstalovat").then([&](QWidget* box) {
        info = ModalAnswerer::labelText(box);
        ModalAnswerer::clickButton(box, "ButtonOK");
    });
    EXPECT_EQ(run(kPluginList, "", -1), "");
    EXPECT_TRUE(answers.finished());
    EXPECT_EQ(info, "Plugin Taktora byl nainstalován.");
    EXPECT_EQ(value("SELECT VerzePluginu FROM TabPluginInfo WHERE NazevSys=N'PlugMervanTaktora'"),
              "020020210309");
}

}  // namespace
