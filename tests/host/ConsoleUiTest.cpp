// Without windows (quintor --no-window) no host call waits for a user.
#include <gtest/gtest.h>

#include <QDir>
#include <sstream>

#include "HostFixture.h"
#include "SmallFactory.h"
#include "ui/ConsoleUi.h"

namespace {

class ConsoleUiTest : public HostFixture {};

TEST_F(ConsoleUiTest, MessagesGoToTheOutputQuestionsTakeTheirDefault) {
    exec(kSmallFactory);
    std::ostringstream out;
    host::ConsoleUi console(*host_, out);
    com::ComPtr<IQuintor> quintor = services();
    com::check(quintor->ShowInfo("Řádek 1\rŘádek 2"));
    int32_t yes = 0;
    com::check(quintor->AskYesNo("Smazat?", 0, &yes));
    EXPECT_EQ(yes, 0);
    EXPECT_EQ(out.str(), "quintor: Řádek 1\nŘádek 2\nquintor: Smazat? -> Ne\n");

    std::string refused = failureText(quintor->OpenBrowse(11022, ""));
    EXPECT_NE(refused.find("bez oken"), std::string::npos) << refused;

    // Reports are still written.
    int32_t flag = 0;
    com::check(quintor->PrintReport(11122, 1, "TabPrikazMzdyAZmetky.ID=1", &flag));
    EXPECT_NE(flag, 0);
    EXPECT_EQ(QDir(QString::fromStdString(host_->settings().reportDirectory)).entryList({"*.pdf"}).size(), 1);
}

}  // namespace
