#include "ComDataPacket.h"

#include <QIODevice>

TComDataPacket::TComDataPacket(QObject* parent) : QObject(parent) {
    setObjectName(QStringLiteral("ComDataPacket1"));
}

void TComDataPacket::Pripoj(QIODevice* zarizeni) {
    if (FZarizeni) {
        disconnect(FZarizeni, nullptr, this, nullptr);
    }
    FZarizeni = zarizeni;
    Vyprazdni();
    if (zarizeni != nullptr) {
        connect(zarizeni, &QIODevice::readyRead, this, [this] { Pridej(FZarizeni->readAll()); });
    }
}

void TComDataPacket::NastavVelikost(int Size) {
    FSize = Size;
    Vyprazdni();
}

void TComDataPacket::Pridej(const QByteArray& data) {
    if (FSize <= 0) {
        if (!data.isEmpty()) {
            emit Packet(QString::fromLatin1(data));
        }
        return;
    }
    FBuffer.append(data);
    while (FBuffer.size() >= FSize) {
        const QByteArray paket = FBuffer.left(FSize);
        FBuffer.remove(0, FSize);
        emit Packet(QString::fromLatin1(paket));
    }
}
