// External actions of a browse call their plug-in with the browse window as context; a plug-in
// may make the host call it again while it runs.
#include <gtest/gtest.h>

#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

#include "HostFixture.h"
#include "ModalAnswerer.h"
#include "SmallFactory.h"
#include "com/ComError.h"
#include "core/SqlBatch.h"
#include "ui/BrowseWindow.h"

namespace {

class ExternalActionTest : public HostFixture {
  protected:
    void SetUp() override {
        HostFixture::SetUp();
        exec(kSmallFactory);
        exec("CREATE TABLE ProbeLog(ID INT IDENTITY PRIMARY KEY, Zapis NVARCHAR(400) NOT NULL)");
        for (const char* name : {"Zapis", "Vnorene", "Chyba"}) {
            exec(std::string("INSERT INTO TabExtKom(GUID, CisloPrehledu, NazevSys, Nazev, NazevSysPluginu) "
                             "VALUES(NEWID(), 11022, N'") +
                 name + "', N'" + name + "', N'PlugHostSonda')");
        }
        host_->loadPlugin(PROBE_PLUGIN_PATH);
    }

    int32_t actionId(const char* name) {
        tsql::ResultSet id = host::SqlBatch::query(
            *session_, std::string("SELECT ID FROM TabExtKom WHERE NazevSys=N'") + name + "'");
        return static_cast<int32_t>(id.rows.at(0).at(0).asInteger());
    }

    std::vector<std::string> probeLog() {
        std::vector<std::string> lines;
        for (const auto& row :
             host::SqlBatch::query(*session_, "SELECT Zapis FROM ProbeLog ORDER BY ID").rows) {
            lines.push_back(row[0].asText());
        }
        return lines;
    }

    host::BrowseWindow* openWorkplaces() {
        com::check(services()->OpenBrowse(11022, ""));
        return windows_->lastBrowseWindow();
    }
};

TEST_F(ExternalActionTest, ActionRunsItsPluginWithTheCurrentAndMarkedRows) {
    host::BrowseWindow* window = openWorkplaces();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->triggerAction("Zapis"));
    // Marking two rows: the marked IDs go with the current row (the grid is ordered by workplace
    // code, FRE01 with ID 2 first).
    window->selectRowId(1);
    window->grid()->selectionModel()->select(window->grid()->model()->index(0, 0),
                                             QItemSelectionModel::Select | QItemSelectionModel::Rows);
    ASSERT_TRUE(window->triggerAction("Zapis"));
    std::string id = std::to_string(actionId("Zapis"));
    EXPECT_EQ(probeLog(), (std::vector<std::string>{"run " + id + " 11022 TabCPraco row=2 marked=",
                                                    "run " + id + " 11022 TabCPraco row=1 marked=2,1"}));
    window->close();
}

TEST_F(ExternalActionTest, HotKeyOnTheGridRunsTheAction) {
    exec("UPDATE TabExtKom SET HotKey=113 WHERE NazevSys=N'Zapis'");
    host::BrowseWindow* window = openWorkplaces();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    // Typed into the search line the key stays the line's own.
    auto* search = window->findChild<QLineEdit*>("EditFiltr");
    search->setFocus();
    QTest::keyClick(search, Qt::Key_F2);
    EXPECT_TRUE(probeLog().empty());
    window->grid()->setFocus();
    QTest::keyClick(window->grid(), Qt::Key_F2);
    EXPECT_EQ(probeLog().size(), 1u);
    window->close();
}

TEST_F(ExternalActionTest, PluginCalledAgainFromTheBrowseItOpened) {
    host::BrowseWindow* first = openWorkplaces();
    QDialog terminal;
    ModalAnswerer answers;
    answers.then([&](QWidget*) {
        // The plug-in's modal screen is up; its action opens a browse, modal therefore.
        first->triggerAction("Vnorene");
        terminal.accept();
    });
    answers.then([](QWidget* browse) {
        static_cast<host::BrowseWindow*>(browse)->triggerAction("Zapis");
        ModalAnswerer::clickButton(browse, "ButtonZavrit");
    });
    terminal.exec();
    std::string nested = std::to_string(actionId("Vnorene"));
    std::string inner = std::to_string(actionId("Zapis"));
    EXPECT_EQ(probeLog(), (std::vector<std::string>{
                              "run " + nested + " 11022 TabCPraco row=2 marked=",
                              "run " + inner + " 11022 TabCPraco row=2 marked=", "after " + nested}));
    EXPECT_TRUE(answers.finished());
    first->close();
}

TEST_F(ExternalActionTest, FailureOfThePluginIsShownToTheUser) {
    host::BrowseWindow* window = openWorkplaces();
    ModalAnswerer answers;
    QString text;
    answers.then([&](QWidget* box) {
        text = ModalAnswerer::labelText(box);
        ModalAnswerer::clickButton(box, "ButtonOK");
    });
    window->triggerAction("Chyba");
    EXPECT_EQ(answers.answered(), QStringList{"HostErrorBox"});
    EXPECT_EQ(text, "Sonda selhala.");
    window->close();
}

}  // namespace
