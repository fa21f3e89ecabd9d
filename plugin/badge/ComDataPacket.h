#pragma once
// Packet splitter of a serial port (`ComDataPacket1`): cuts the received byte stream into packets of
// a fixed number of characters (no start or stop string: each packet is simply the next run of that
// many characters) and delivers each one with the signal `Packet`, on the thread the port lives on.
// A size of 0 or less delivers every received chunk as it comes.

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>

class QIODevice;

class TComDataPacket : public QObject {
    Q_OBJECT
  public:
    explicit TComDataPacket(QObject* parent = nullptr);

    // The device whose data are split; the splitter reads everything it receives.
    void Pripoj(QIODevice* zarizeni);
    void NastavVelikost(int Size);
    int Velikost() const { return FSize; }
    // Forgets a half-received packet (the port was closed or reopened).
    void Vyprazdni() { FBuffer.clear(); }

    // Feeds received bytes (8-bit characters) into the splitter.
    void Pridej(const QByteArray& data);

  signals:
    void Packet(const QString& Str);

  private:
    QPointer<QIODevice> FZarizeni;
    QByteArray FBuffer;
    int FSize = 14;
};
