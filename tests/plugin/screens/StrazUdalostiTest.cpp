// The shared event-handler guard: no exception leaves a handler, the update lock is released and
// the user reads the message (numeric kit codes turned into the kit's text).
#include "kit/plgZpravy.h"
#include "plugin/shell/StrazUdalosti.h"
#include "plugin/shell/ZamekPrekreslovani.h"

#include "ModalAnswerer.h"

#include <QMessageBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

QString TextZpravy(QWidget* okno) {
    auto* zprava = qobject_cast<QMessageBox*>(okno);
    return zprava != nullptr ? zprava->text() : QString();
}

class StrazUdalostiTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The kit's own message table, as the library registers it at load.
        TStrazUdalosti::NastavTextyKitu([](long long kod) { return plgZprava(kod); });
    }
    void TearDown() override { TStrazUdalosti::NastavTextyKitu({}); }

    // Runs a failing handler and returns the text of the message box that appeared.
    static QString ZpravaPo(const std::function<void()>& obsluha) {
        QString text;
        ModalAnswerer odpovedi;
        odpovedi.then([&](QWidget* okno) {
            text = TextZpravy(okno);
            okno->close();
        });
        TStrazUdalosti::Spust(nullptr, obsluha);
        EXPECT_TRUE(odpovedi.finished());
        return text;
    }
};

TEST_F(StrazUdalostiTest, VyjimkaSkonciZpravouBezHostiteleVProstemOkne) {
    EXPECT_EQ(ZpravaPo([] { throw std::runtime_error("Operace už byla ukončena."); }),
              QStringLiteral("Operace už byla ukončena."));
    EXPECT_EQ(ZpravaPo([] { throw 42; }), QStringLiteral("Neočekávaná chyba."));
}

TEST_F(StrazUdalostiTest, CiselnaZpravaNad4999999JeTextKitu) {
    const std::string textKitu = plgZprava(zpNovejsiDatabaze);
    ASSERT_FALSE(textKitu.empty());
    EXPECT_EQ(ZpravaPo([] { throw std::runtime_error(std::to_string(int(zpNovejsiDatabaze))); }),
              QString::fromStdString(textKitu));
    EXPECT_EQ(TStrazUdalosti::TextProUzivatele(" " + std::to_string(int(zpNovejsiDatabaze)) + " "), textKitu);
    EXPECT_EQ(TStrazUdalosti::TextProUzivatele("4999999"), "4999999");
    EXPECT_EQ(TStrazUdalosti::TextProUzivatele("5999999"), "5999999");  // no such kit message
    EXPECT_EQ(TStrazUdalosti::TextProUzivatele(std::to_string(int(zpNovejsiDatabaze)) + " x"),
              std::to_string(int(zpNovejsiDatabaze)) + " x");
}

TEST_F(StrazUdalostiTest, UvolniZamekPrekreslovani) {
    QWidget okno;
    TZamekPrekreslovani::Zamkni(&okno);
    EXPECT_FALSE(okno.updatesEnabled());
    ZpravaPo([] { throw std::runtime_error("Chyba při obnově seznamu."); });
    EXPECT_TRUE(okno.updatesEnabled());
    EXPECT_EQ(TZamekPrekreslovani::Zamcene(), nullptr);
}

TEST_F(StrazUdalostiTest, BezVyjimkyZadnaZprava) {
    ModalAnswerer odpovedi;
    bool probehlo = false;
    TStrazUdalosti::Spust(nullptr, [&] { probehlo = true; });
    EXPECT_TRUE(probehlo);
    EXPECT_TRUE(odpovedi.unexpected().isEmpty());
}

}  // namespace
