// The terminal base form on a machine with one monitor: the move command leaves the screens where
// they are and says why.
#include "plugin/screens/PrikazyTerminalu.h"
#include "plugin/screens/frZakladniForm.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace {

TEST(ZakladniFormJedenMonitor, PresunNeniKam) {
    ASSERT_EQ(QGuiApplication::screens().size(), 1);
    TZakladniForm obrazovka(nullptr, nullptr, nullptr);
    obrazovka.show();
    const QRect puvodne = obrazovka.geometry();
    EXPECT_EQ(puvodne, QGuiApplication::primaryScreen()->geometry());
    EXPECT_FALSE(obrazovka.PresunNaDruhyMonitor());
    EXPECT_EQ(TPrikazyTerminalu::Proved(QStringLiteral("monitor2\n")),
              QStringLiteral("CHYBA Druhý monitor není připojen."));
    EXPECT_EQ(obrazovka.geometry(), puvodne);
    obrazovka.hide();
    EXPECT_EQ(TPrikazyTerminalu::Proved(QStringLiteral("WM_USER+105")), QStringLiteral("OK 0"));
}

}  // namespace
