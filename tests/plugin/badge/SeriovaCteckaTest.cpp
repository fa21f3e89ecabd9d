// The serial badge reader through a pseudo-terminal pair: the test writes what a reader sends into
// the master side; the reader opens the slave side as its COM port.
#include "plugin/badge/SeriovaCtecka.h"

#include <QSerialPort>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace {

class SeriovaCteckaTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char jmeno[256] = {};
        ASSERT_EQ(::openpty(&master, &slave, jmeno, nullptr, nullptr), 0);
        termios rezim{};
        ::tcgetattr(slave, &rezim);
        ::cfmakeraw(&rezim);
        ::tcsetattr(slave, TCSANOW, &rezim);
        qputenv("TAKTORA_COM2", jmeno);
    }
    void TearDown() override {
        qunsetenv("TAKTORA_COM2");
        ::close(master);
        ::close(slave);
    }
    void Posli(const char* data) { ASSERT_EQ(::write(master, data, strlen(data)), ssize_t(strlen(data))); }

    // The codes delivered after writing `data`, waiting until `pocet` have come.
    QStringList Kody(TSeriovaCtecka& ctecka, const char* data, int pocet) {
        QSignalSpy kody(&ctecka, &TSeriovaCtecka::Kod);
        Posli(data);
        EXPECT_TRUE(QTest::qWaitFor([&] { return kody.size() >= pocet; }, 3000)) << data;
        QTest::qWait(20);  // nothing more may come
        QStringList vysledek;
        for (const QList<QVariant>& k : kody) {
            vysledek.append(k.at(0).toString());
        }
        return vysledek;
    }

    int master = -1;
    int slave = -1;
};

TEST_F(SeriovaCteckaTest, VychoziOrezyDajiCisloCipu) {
    TSeriovaCtecka ctecka;
    ctecka.Nastav(QStringLiteral("COM2"), 14, 3, 3);
    ASSERT_TRUE(ctecka.Otevri()) << ctecka.ChybaOtevreni().toStdString();
    EXPECT_EQ(ctecka.ComPort1->baudRate(), 9600);
    EXPECT_EQ(ctecka.ComPort1->dataBits(), QSerialPort::Data8);
    EXPECT_EQ(ctecka.ComPort1->parity(), QSerialPort::NoParity);
    EXPECT_EQ(ctecka.ComPort1->stopBits(), QSerialPort::OneStop);
    EXPECT_EQ(ctecka.ComPort1->flowControl(), QSerialPort::NoFlowControl);
    EXPECT_EQ(Kody(ctecka, "XYZ12345678ABC", 1), QStringList{QStringLiteral("12345678")});
    // Packets are fixed runs of characters, however the bytes arrive.
    EXPECT_EQ(Kody(ctecka, "XYZ11111111ABCXYZ222", 1), QStringList{QStringLiteral("11111111")});
    EXPECT_EQ(Kody(ctecka, "22222ABC", 1), QStringList{QStringLiteral("22222222")});
}

TEST_F(SeriovaCteckaTest, BezOrezuJeKodemCelyPaket) {
    TSeriovaCtecka ctecka;
    ctecka.Nastav(QStringLiteral("COM2"), 14, 0, 0);
    ASSERT_TRUE(ctecka.Otevri());
    EXPECT_EQ(Kody(ctecka, "XYZ12345678ABC", 1), QStringList{QStringLiteral("XYZ12345678ABC")});
}

TEST_F(SeriovaCteckaTest, KratkyPaketSeNaKratkeStraneNereze) {
    TSeriovaCtecka ctecka;
    ctecka.Nastav(QStringLiteral("COM2"), 2, 3, 3);
    ASSERT_TRUE(ctecka.Otevri());
    EXPECT_EQ(Kody(ctecka, "AB", 1), QStringList{QStringLiteral("AB")});
    ctecka.Nastav(QStringLiteral("COM2"), 4, 3, 3);
    EXPECT_EQ(Kody(ctecka, "ABCD", 1), QStringList{QStringLiteral("D")});
}

TEST(SeriovaCtecka, OrezyZlevaAZprava) {
    struct {
        const char* paket;
        int zleva, zprava;
        const char* kod;
    } const pripady[] = {{"XYZ12345678ABC", 3, 3, "12345678"},
                         {"XYZ12345678ABC", 0, 0, "XYZ12345678ABC"},
                         {"AB", 3, 3, "AB"},
                         {"ABCD", 3, 3, "D"},
                         {"ABCDEF", 3, 3, ""},
                         {"ABCDE", 0, 2, "ABC"},
                         {"ABCDE", -1, -1, "ABCDE"}};
    for (const auto& p : pripady) {
        EXPECT_EQ(TSeriovaCtecka::Orizni(QString::fromLatin1(p.paket), p.zleva, p.zprava).toStdString(),
                  p.kod)
            << p.paket << " " << p.zleva << "/" << p.zprava;
    }
}

TEST(SeriovaCtecka, PortyNaCestyZarizeni) {
    qputenv("TAKTORA_COM1", "/dev/ttyUSB7");
    EXPECT_EQ(TSeriovaCtecka::CestaZarizeni(QStringLiteral("COM1")), QStringLiteral("/dev/ttyUSB7"));
    qunsetenv("TAKTORA_COM1");
    EXPECT_EQ(TSeriovaCtecka::CestaZarizeni(QStringLiteral("/dev/ttyACM0")), QStringLiteral("/dev/ttyACM0"));

    qputenv("TAKTORA_COM1", "/nonexistent/tty-taktora");
    TSeriovaCtecka ctecka;
    ctecka.Nastav(QStringLiteral("COM1"), 14, 3, 3);
    EXPECT_FALSE(ctecka.Otevri());
    EXPECT_FALSE(ctecka.JeOtevrena());
    qunsetenv("TAKTORA_COM1");
}

}  // namespace
