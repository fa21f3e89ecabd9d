// Page helpers of the dialogue screens: the cover over the tab buttons, the pages of the current
// phase, and page scrolling of lists.
#include "plugin/screens/PomObrazovky.h"

#include <QFrame>
#include <QListWidget>
#include <QScrollBar>
#include <QTabBar>
#include <QTabWidget>

#include <gtest/gtest.h>

namespace {

TEST(PomObrazovky, ZakryjZalozkyPrekryjeTlacitkaStranek) {
    QWidget obrazovka;
    obrazovka.resize(800, 600);
    QTabWidget* stranky = VytvorPageControl(&obrazovka);
    EXPECT_EQ(stranky->objectName(), QStringLiteral("PageControl1"));
    stranky->setGeometry(200, 30, 500, 400);
    stranky->addTab(new QWidget, QStringLiteral("TabSheet1"));
    stranky->addTab(new QWidget, QStringLiteral("TabSheet2"));
    obrazovka.show();
    QFrame* kryt = ZakryjZalozky(stranky);
    ASSERT_NE(kryt, nullptr);
    EXPECT_EQ(kryt->parentWidget(), &obrazovka);
    EXPECT_EQ(kryt->geometry(), QRect(200, 30, 500, stranky->tabBar()->sizeHint().height() + 4));
    EXPECT_TRUE(kryt->isVisible());
    EXPECT_FALSE(stranky->tabBar()->isEnabled());
}

TEST(PomObrazovky, ViditelneJenStrankyFaze) {
    QTabWidget stranky;
    QWidget* prvni = new QWidget;
    QWidget* druha = new QWidget;
    QWidget* treti = new QWidget;
    stranky.addTab(prvni, QStringLiteral("TabSheet1"));
    stranky.addTab(druha, QStringLiteral("TabSheet2"));
    stranky.addTab(treti, QStringLiteral("TabSheet3"));
    NastavViditelnostStranky(&stranky, prvni, false);
    EXPECT_EQ(stranky.currentWidget(), druha);
    NastavViditelnostStranky(&stranky, druha, false);
    NastavViditelnostStranky(&stranky, treti, true);
    EXPECT_EQ(stranky.currentWidget(), treti);
    NastavViditelnostStranky(&stranky, prvni, true);
    EXPECT_EQ(stranky.currentWidget(), treti);  // the shown page stays while visible
    EXPECT_FALSE(stranky.isTabVisible(1));
}

TEST(PomObrazovky, StrankovaniSeznamu) {
    QListWidget seznam;
    for (int i = 0; i < 200; ++i) {
        seznam.addItem(QStringLiteral("Operace %1").arg(i));
    }
    seznam.resize(300, 200);
    seznam.show();
    QScrollBar* svisly = seznam.verticalScrollBar();
    ASSERT_GT(svisly->maximum(), svisly->pageStep());
    StrankaDolu(&seznam);
    EXPECT_EQ(svisly->value(), svisly->pageStep());
    StrankaDolu(seznam.viewport());  // a control inside the list scrolls the list
    EXPECT_EQ(svisly->value(), 2 * svisly->pageStep());
    StrankaNahoru(&seznam);
    EXPECT_EQ(svisly->value(), svisly->pageStep());

    seznam.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    seznam.horizontalScrollBar()->setRange(0, 1000);
    StrankaVpravo(&seznam);
    EXPECT_EQ(seznam.horizontalScrollBar()->value(), seznam.horizontalScrollBar()->pageStep());
    StrankaVlevo(&seznam);
    EXPECT_EQ(seznam.horizontalScrollBar()->value(), 0);

    QWidget nic;
    StrankaDolu(&nic);  // nothing to scroll: nothing happens
}

}  // namespace
