// The main window: the navigator of browses by folder and the plug-in list with its commands.
#include <gtest/gtest.h>

#include <QAction>
#include <QPushButton>
#include <QTableWidget>
#include <QTreeWidget>

#include "HostFixture.h"
#include "ModalAnswerer.h"
#include "core/HostError.h"
#include "core/SqlBatch.h"
#include "ui/BrowseWindow.h"
#include "ui/MainWindow.h"

namespace {

class MainWindowTest : public HostFixture {
  protected:
    // Folder -> captions of its browses, as the navigator shows them.
    std::map<std::string, std::vector<std::string>> navigatorOf(host::MainWindow& window) {
        std::map<std::string, std::vector<std::string>> folders;
        auto* tree = window.findChild<QTreeWidget*>("StromNavigator");
        for (int i = 0; tree && i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* folder = tree->topLevelItem(i);
            auto& browses = folders[folder->text(0).toStdString()];
            for (int j = 0; j < folder->childCount(); ++j) {
                browses.push_back(folder->child(j)->text(0).toStdString());
            }
        }
        return folders;
    }
};

TEST_F(MainWindowTest, NavigatorShowsTheHostBrowsesByFolder) {
    exec(
        "INSERT INTO TabPluginInfo(NazevSys, VerzePluginu, ZmenyOK) VALUES(N'PlugJiny', N'010020200101', 1)");
    host::MainWindow window(*host_, *windows_, "host.db");
    // A plug-in installed in the database whose library is not loaded is listed without commands.
    auto* list = window.findChild<QTableWidget*>("GridPluginy");
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), "PlugJiny");
    EXPECT_EQ(list->item(0, 2)->text(), "(knihovna není načtena)");

    auto folders = navigatorOf(window);
    ASSERT_TRUE(folders.count("Výroba"));
    std::vector<std::string> production = folders["Výroba"];
    EXPECT_NE(std::find(production.begin(), production.end(), "Pracoviště"), production.end());
    EXPECT_NE(std::find(production.begin(), production.end(), "Mzdy a zmetky"), production.end());
    EXPECT_FALSE(folders.count("Taktrum"));
}

#ifdef TAKTORA_PLUGIN_PATH
TEST_F(MainWindowTest, SilentInstallationFilesThePluginBrowsesUnderTaktrum) {
    host::PluginLibrary& plugin = host_->loadPlugin(TAKTORA_PLUGIN_PATH);
    host::MainWindow window(*host_, *windows_, "host.db");
    auto* list = window.findChild<QTableWidget*>("GridPluginy");
    ASSERT_EQ(list->rowCount(), 1);
    EXPECT_EQ(list->item(0, 0)->text(), "PlugMervanTaktora.TaktoraRun");
    EXPECT_EQ(list->item(0, 1)->text(), "neinstalován");

    host::MainWindow::runPluginCommand(*host_, plugin, host::MainWindow::kInstallSilently);
    window.reload();
    EXPECT_EQ(list->item(0, 1)->text(), "020020210309");
    auto folders = navigatorOf(window);
    EXPECT_EQ(folders["Taktrum"], (std::vector<std::string>{"Kódy přerušení operace", "LCD Terminál"}));

    // The plug-in's browse opens with the actions the plug-in registered for it.
    tsql::ResultSet number = host::SqlBatch::query(
        *session_, "SELECT Cislo + 100000 FROM TabObecnyPrehled WHERE NazevSys=N'qvw__CisPreruseni'");
    ASSERT_EQ(number.rows.size(), 1u);
    int32_t browse = static_cast<int32_t>(number.rows[0][0].asInteger());
    tsql::ResultSet registered = host::SqlBatch::query(
        *session_, "SELECT NazevSys FROM TabExtKom WHERE CisloPrehledu=" + std::to_string(browse));
    com::check(services()->OpenBrowse(browse, ""));
    ASSERT_NE(windows_->lastBrowseWindow(), nullptr);
    for (const auto& row : registered.rows) {
        EXPECT_NE(windows_->lastBrowseWindow()->findChild<QAction*>(
                      QString::fromStdString("Akce_" + row[0].asText())),
                  nullptr)
            << row[0].asText();
    }
    windows_->lastBrowseWindow()->close();
}
#endif

}  // namespace
