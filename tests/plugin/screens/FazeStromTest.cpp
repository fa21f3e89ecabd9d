// Phase list of the dialogue screens: values under phases, clearing on entering a phase, the
// confirmation text and the bold current phase.
#include "plugin/screens/FazeStrom.h"

#include <QTreeWidget>

#include <gtest/gtest.h>

namespace {

class FazeStromTest : public ::testing::Test {
  protected:
    FazeStromTest()
        : strom(VytvorStromFazi(nullptr, {QStringLiteral("Číslo zaměstnance"), QStringLiteral("Heslo"),
                                          QStringLiteral("Pracoviště"), QStringLiteral("Potvrzení")})) {}
    ~FazeStromTest() override { delete strom; }

    int Hodnot(int faze) const { return FazeUzel(strom, faze)->childCount(); }

    QTreeWidget* strom;
};

TEST_F(FazeStromTest, FazeUzelPodlePozice) {
    EXPECT_EQ(FazeUzel(strom, 0)->text(0), QStringLiteral("Číslo zaměstnance"));
    EXPECT_EQ(FazeUzel(strom, 3)->text(0), QStringLiteral("Potvrzení"));
    EXPECT_EQ(FazeUzel(strom, 4), nullptr);
    EXPECT_EQ(FazeUzel(strom, -1), nullptr);
    EXPECT_FALSE(strom->isEnabled());
    EXPECT_EQ(strom->objectName(), QStringLiteral("TreeViewFaze"));
}

TEST_F(FazeStromTest, VstupDoFazeSmazeJejiAPozdejsiHodnoty) {
    PridejHodnotuFaze(strom, 0, QStringLiteral("42"));
    PridejHodnotuFaze(strom, 1, QStringLiteral(":-)\rNovák Jan"));
    PridejHodnotuFaze(strom, 2, QStringLiteral("LIS1\r\nLis hydraulický"));
    EXPECT_EQ(Hodnot(1), 2);
    EXPECT_EQ(Hodnot(2), 2);
    EXPECT_TRUE(FazeUzel(strom, 1)->isExpanded());

    SmazHodnotyFazi(strom, 1);
    EXPECT_EQ(Hodnot(0), 1);
    EXPECT_EQ(FazeUzel(strom, 0)->child(0)->text(0), QStringLiteral("42"));
    EXPECT_EQ(Hodnot(1), 0);
    EXPECT_EQ(Hodnot(2), 0);
    EXPECT_EQ(strom->topLevelItemCount(), 4);  // the phases themselves stay

    SmazHodnotyFazi(strom, 0);
    EXPECT_EQ(Hodnot(0), 0);
}

TEST_F(FazeStromTest, TextPotvrzeniZPolozekPredFazi) {
    PridejHodnotuFaze(strom, 0, QStringLiteral("42"));
    PridejHodnotuFaze(strom, 1, QStringLiteral(":-)\nNovák Jan"));
    PridejHodnotuFaze(strom, 2, QStringLiteral("LIS1\nLis"));
    EXPECT_EQ(TextPotvrzeni(strom, 3),
              QStringLiteral(
                  "Číslo zaměstnance\r   42\rHeslo\r   :-)\r   Novák Jan\rPracoviště\r   LIS1\r   Lis\r"));
    EXPECT_EQ(TextPotvrzeni(strom, 1), QStringLiteral("Číslo zaměstnance\r   42\r"));
    EXPECT_EQ(TextPotvrzeni(strom, 0), QString());
}

TEST_F(FazeStromTest, AktualniFazeTucne) {
    PridejHodnotuFaze(strom, 0, QStringLiteral("42"));
    NastavAktualniFazi(strom, 2);
    for (int i = 0; i < strom->topLevelItemCount(); ++i) {
        EXPECT_EQ(strom->topLevelItem(i)->font(0).bold(), i == 2) << "phase " << i;
        EXPECT_EQ(strom->topLevelItem(i)->foreground(0).color(), QColor(Qt::black));
    }
    EXPECT_FALSE(FazeUzel(strom, 0)->child(0)->font(0).bold());
    NastavAktualniFazi(strom, 0);
    EXPECT_TRUE(strom->topLevelItem(0)->font(0).bold());
    EXPECT_FALSE(strom->topLevelItem(2)->font(0).bold());
}

}  // namespace
