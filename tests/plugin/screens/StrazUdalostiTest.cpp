// The shared event-handler guard: no exception leaves a handler, the update lock is released and
// the user reads the message (numeric kit codes turned into the kit's text).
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
        TStrazUdalosti::NastavTextyKitu([](long long kod) {
            return kod == 5000123 ? std::string("Verze SQL serveru je příliš nízká.") : std::string();
        });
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
    EXPECT_EQ(ZpravaPo([] { throw std::runtime_error("5000123"); }), QStringLiteral("Verze SQL serveru je příliš nízká."));
    EXPECT_EQ(TStrazUdalosti::TextProUzivatele("4999999"), "4999999");
    EXPECT_EQ(TStrazUdalosti::TextProUzivatele("5000124"), "5000124");  // no such kit message
    EXPECT_EQ(TStrazUdalosti::TextProUzivatele("5000123 x"), "5000123 x");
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
