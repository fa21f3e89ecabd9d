#pragma once
// The host's main window: the navigator of browses by folder, and the list of plug-ins with their
// housekeeping commands (install, uninstall, about, configuration), which call the plug-in as the
// host's list of plug-ins (browse 871) does.
//   controls: "StromNavigator", "GridPluginy", "ButtonInstalovat", "ButtonOdinstalovat",
//   "ButtonOPluginu", "ButtonKonfigurace", "ButtonNacistPlugin"

#include <QMainWindow>
#include <vector>

class QTableWidget;
class QTreeWidget;
class QTreeWidgetItem;

namespace host {

class Host;
class HostWindows;
class PluginLibrary;

class MainWindow : public QMainWindow {
  public:
    // Housekeeping commands of the list of plug-ins.
    static constexpr int32_t kPluginListBrowse = 871;
    static constexpr int32_t kInstall = -1;
    static constexpr int32_t kInstallSilently = -3;
    static constexpr int32_t kUninstall = -7;
    static constexpr int32_t kAbout = -2;
    static constexpr int32_t kConfiguration = -4;

    MainWindow(Host& host, HostWindows& windows, const QString& databaseName);

    // Re-reads the navigator and the plug-in list (after an installation, for example).
    void reload();
    // Runs a housekeeping command on the selected plug-in; errors are shown to the user.
    void runCommand(int32_t command);
    // Runs a housekeeping command on a plug-in; errors are thrown.
    static void runPluginCommand(Host& host, const PluginLibrary& plugin, int32_t command);

  private:
    void reloadNavigator();
    void reloadPlugins();
    void openNavigatorItem(QTreeWidgetItem* item);
    void loadPluginFromFile();
    const PluginLibrary* selectedPlugin() const;

    Host& host_;
    HostWindows& windows_;
    QTreeWidget* navigator_;
    QTableWidget* plugins_;
    std::vector<const PluginLibrary*> rowPlugins_;  // per row of plugins_; null: not loaded
};

}  // namespace host
