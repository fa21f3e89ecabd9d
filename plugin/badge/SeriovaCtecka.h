#pragma once
// Serial badge reader of the login screens: the port `ComPort1` with its packet splitter
// `ComDataPacket1`, set up from the configuration row.
//
//     FCtecka.Nastav(COM_PortTXT, COM_PocetZnakuNaCipu, COM_PocetOriznutoZleva, COM_PocetOriznutoZprava);
//     if (!FCtecka.Otevri()) { Host().ShowInfo("Nepodařilo se otevřít COM port."); ... }
//     connect(&FCtecka, &TSeriovaCtecka::Kod, this, ...);   // a packet with the cuts applied
//
// Line: 9600 baud, 8 data bits, no parity, 1 stop bit, no flow control (no CTS/DSR, DTR and RTS
// held off, no XON/XOFF). Packets of a fixed number of characters; then the left and right cuts.
//
// Port names: the configuration names "COM1" or "COM2". On Linux each maps to a device path the
// administrator sets, in this order: the environment variable TAKTORA_COM1 / TAKTORA_COM2; the key
// "SeriovePorty/COM1" / "SeriovePorty/COM2" of the user settings of organisation "Mervan",
// application "Taktora" (~/.config/Mervan/Taktora.conf); else /dev/ttyS0 / /dev/ttyS1. A name
// that is already a path ("/dev/ttyUSB0") is used as it is.

#include <QObject>
#include <QString>

class QSerialPort;
class TComDataPacket;

class TSeriovaCtecka : public QObject {
    Q_OBJECT
  public:
    explicit TSeriovaCtecka(QObject* parent = nullptr);
    ~TSeriovaCtecka() override;

    // Port name ("COM1"/"COM2"), packet size and the two cuts.
    void Nastav(const QString& Port, int PocetZnaku, int OriznoutZleva, int OriznoutZprava);
    // Opens the port with the line settings above; false when it cannot be opened.
    bool Otevri();
    void Zavri();
    bool JeOtevrena() const;
    // Why the last opening failed (for diagnosis; the screens show their own message).
    QString ChybaOtevreni() const { return FChyba; }

    QString Port() const { return FPort; }
    int OriznoutZleva() const { return FZleva; }
    int OriznoutZprava() const { return FZprava; }

    // The device path of a configured port name.
    static QString CestaZarizeni(const QString& Port);
    // Left and right cuts: each side is cut only when the text is at least that long.
    static QString Orizni(const QString& Str, int Zleva, int Zprava);

    QSerialPort* ComPort1 = nullptr;
    TComDataPacket* ComDataPacket1 = nullptr;

  signals:
    // One raw packet as received.
    void Packet(const QString& Str);
    // The same packet with the cuts applied: the badge code.
    void Kod(const QString& Kod);

  private:
    QString FPort = QStringLiteral("COM1");
    int FZleva = 0;
    int FZprava = 0;
    QString FChyba;
};
