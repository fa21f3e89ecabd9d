// The plug-in loader: libraries it cannot use are refused with a message; the built plug-in is
// found, registered and created through its class factory.
#include <gtest/gtest.h>

#include "HostFixture.h"
#include "core/HostError.h"

namespace {

class PluginLoaderTest : public HostFixture {};

std::string refusal(host::Host& host, const std::string& path) {
    try {
        host.loadPlugin(path);
    } catch (const host::HostError& e) {
        return e.what();
    }
    ADD_FAILURE() << "the loader accepted " << path;
    return {};
}

TEST_F(PluginLoaderTest, RefusesWhatIsNoPlugin) {
    std::string missing = dir_.filePath(QStringLiteral("Chybi.so")).toStdString();
    EXPECT_NE(refusal(*host_, missing).find("nelze načíst"), std::string::npos);

    std::string notPlugin = refusal(*host_, NOT_A_PLUGIN_PATH);
    EXPECT_NE(notPlugin.find("není plugin"), std::string::npos) << notPlugin;
    EXPECT_NE(notPlugin.find("PluginGetSysAndClassName"), std::string::npos) << notPlugin;

    EXPECT_TRUE(host_->plugins().empty());
}

TEST_F(PluginLoaderTest, RegisteredProgIdThatIsNotRegistered) {
    try {
        host_->loadRegisteredPlugin("Neznamy.Plugin");
        ADD_FAILURE() << "an unregistered plug-in was loaded";
    } catch (const host::HostError& e) {
        EXPECT_NE(std::string(e.what()).find("není registrován"), std::string::npos);
    }
}

#ifdef TAKTORA_PLUGIN_PATH
TEST_F(PluginLoaderTest, LoadsTheBuiltPluginThroughItsRegistration) {
    host::PluginLibrary& plugin = host_->loadPlugin(TAKTORA_PLUGIN_PATH);
    EXPECT_EQ(plugin.progId(), "PlugMervanTaktora.TaktoraRun");
    EXPECT_EQ(plugin.systemName(), "PlugMervanTaktora");
    EXPECT_TRUE(plugin.supportsSilentInstall());
    EXPECT_TRUE(plugin.supportsSuperSilentInstall());
    // Loading registered the class for the host's next start.
    std::optional<com::ClassEntry> entry =
        host_->classRegistry().findByProgId("PlugMervanTaktora.TaktoraRun");
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->clsid, plugin.classId());
    EXPECT_EQ(&host_->loadRegisteredPlugin("plugmervantaktora.taktorarun"), &plugin);

    // A database without the plug-in: Run refuses the call with its message and changes nothing.
    host::CallContext context;
    context.browseNumber = 100002;
    context.browseName = "qvw__LCDTerminal";
    context.actionNumber = 1;
    try {
        host_->run(plugin, context);
        ADD_FAILURE() << "Run succeeded on a database without the plug-in";
    } catch (const host::HostError& e) {
        EXPECT_NE(std::string(e.what()).find("PlugMervanTaktora"), std::string::npos) << e.what();
    }
}
#endif

}  // namespace
