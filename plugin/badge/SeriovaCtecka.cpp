#include "SeriovaCtecka.h"

#include "ComDataPacket.h"

#include <QSerialPort>
#include <QSettings>

TSeriovaCtecka::TSeriovaCtecka(QObject* parent)
    : QObject(parent), ComPort1(new QSerialPort(this)), ComDataPacket1(new TComDataPacket(this)) {
    ComPort1->setObjectName(QStringLiteral("ComPort1"));
    ComDataPacket1->Pripoj(ComPort1);
    connect(ComDataPacket1, &TComDataPacket::Packet, this, [this](const QString& paket) {
        emit Packet(paket);
        emit Kod(Orizni(paket, FZleva, FZprava));
    });
}

TSeriovaCtecka::~TSeriovaCtecka() {
    Zavri();
}

void TSeriovaCtecka::Nastav(const QString& Port, int PocetZnaku, int OriznoutZleva, int OriznoutZprava) {
    FPort = Port.trimmed().isEmpty() ? QStringLiteral("COM1") : Port.trimmed();
    ComDataPacket1->NastavVelikost(PocetZnaku);
    FZleva = OriznoutZleva;
    FZprava = OriznoutZprava;
}

QString TSeriovaCtecka::CestaZarizeni(const QString& Port) {
    if (Port.startsWith(u'/')) {
        return Port;
    }
    const QString jmeno = Port.trimmed().toUpper();
    const QString zProstredi = qEnvironmentVariable(("TAKTORA_" + jmeno).toLatin1().constData());
    if (!zProstredi.isEmpty()) {
        return zProstredi;
    }
    const QString zNastaveni = QSettings(QStringLiteral("Mervan"), QStringLiteral("Taktora"))
                                   .value("SeriovePorty/" + jmeno)
                                   .toString();
    if (!zNastaveni.isEmpty()) {
        return zNastaveni;
    }
    return jmeno == QLatin1String("COM2") ? QStringLiteral("/dev/ttyS1") : QStringLiteral("/dev/ttyS0");
}

bool TSeriovaCtecka::Otevri() {
    Zavri();
    FChyba.clear();
    ComPort1->setPortName(CestaZarizeni(FPort));
    ComPort1->setBaudRate(QSerialPort::Baud9600);
    ComPort1->setDataBits(QSerialPort::Data8);
    ComPort1->setParity(QSerialPort::NoParity);
    ComPort1->setStopBits(QSerialPort::OneStop);
    ComPort1->setFlowControl(QSerialPort::NoFlowControl);
    if (!ComPort1->open(QIODevice::ReadOnly)) {
        FChyba = ComPort1->errorString();
        return false;
    }
    // A port without modem lines (a pseudo-terminal, some USB adapters) refuses these; the reader
    // does not need them, so that is no failure.
    ComPort1->setDataTerminalReady(false);
    ComPort1->setRequestToSend(false);
    ComPort1->clearError();
    ComDataPacket1->Vyprazdni();
    return true;
}

void TSeriovaCtecka::Zavri() {
    if (ComPort1->isOpen()) {
        ComPort1->close();
    }
    ComDataPacket1->Vyprazdni();
}

bool TSeriovaCtecka::JeOtevrena() const {
    return ComPort1->isOpen();
}

QString TSeriovaCtecka::Orizni(const QString& Str, int Zleva, int Zprava) {
    QString kod = Str;
    if (Zleva > 0 && kod.size() >= Zleva) {
        kod.remove(0, Zleva);
    }
    if (Zprava > 0 && kod.size() >= Zprava) {
        kod.chop(Zprava);
    }
    return kod;
}
