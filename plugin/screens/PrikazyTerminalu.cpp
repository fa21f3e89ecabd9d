#include "PrikazyTerminalu.h"

#include "frZakladniForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSocketNotifier>

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>

namespace {

constexpr int kCekaniNaPrikazMs = 1000;
constexpr size_t kNejdelsiPrikaz = 256;

QPointer<TPrikazyTerminalu>& Instance() {
    static QPointer<TPrikazyTerminalu> instance;
    return instance;
}

bool JePresunNaDruhyMonitor(const QString& prikaz) {
    const QString p = prikaz.trimmed().toLower();
    return p == QLatin1String("monitor2") || p == QLatin1String("wm_user+105") ||
           p == QLatin1String("0x0469");
}

sockaddr_un Adresa(const QByteArray& cesta) {
    sockaddr_un adresa{};
    adresa.sun_family = AF_UNIX;
    std::memcpy(adresa.sun_path, cesta.constData(),
                std::min(size_t(cesta.size()), sizeof(adresa.sun_path) - 1));
    return adresa;
}

// A socket file left behind by a terminal that ended abnormally accepts no connection.
bool JeZivy(const QByteArray& cesta) {
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) {
        return false;
    }
    const sockaddr_un adresa = Adresa(cesta);
    const bool zivy = ::connect(s, reinterpret_cast<const sockaddr*>(&adresa), sizeof(adresa)) == 0;
    ::close(s);
    return zivy;
}

// One line from a client, waiting a short while for it; the terminal's thread must not hang.
QByteArray CtiRadek(int spojeni) {
    QByteArray radek;
    char znak = 0;
    while (radek.size() < qsizetype(kNejdelsiPrikaz)) {
        pollfd cekani{spojeni, POLLIN, 0};
        if (::poll(&cekani, 1, kCekaniNaPrikazMs) <= 0 || ::read(spojeni, &znak, 1) != 1 || znak == '\n') {
            break;
        }
        radek.append(znak);
    }
    return radek;
}

}  // namespace

QString TPrikazyTerminalu::Cesta() {
    const QString zProstredi = qEnvironmentVariable("TAKTORA_TERMINAL_SOCKET");
    if (!zProstredi.isEmpty()) {
        return zProstredi;
    }
    QString adresar = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (adresar.isEmpty() || !QDir(adresar).exists()) {
        adresar = QDir::tempPath();
    }
    return QDir(adresar).filePath(QStringLiteral("taktora-terminal.sock"));
}

void TPrikazyTerminalu::Spust() {
    if (Instance() || QCoreApplication::instance() == nullptr) {
        return;
    }
    Instance() = new TPrikazyTerminalu(nullptr);
}

void TPrikazyTerminalu::Zastav() {
    delete Instance().data();
}

TPrikazyTerminalu::TPrikazyTerminalu(QObject* parent) : QObject(parent) {
    Naslouchej(Cesta());
}

TPrikazyTerminalu::~TPrikazyTerminalu() {
    if (FSoket >= 0) {
        ::close(FSoket);
        ::unlink(FCesta.toLocal8Bit().constData());
    }
}

bool TPrikazyTerminalu::Naslouchej(const QString& cesta) {
    const QByteArray soubor = cesta.toLocal8Bit();
    if (soubor.size() >= qsizetype(sizeof(sockaddr_un::sun_path)) || JeZivy(soubor)) {
        return false;  // too long a path, or another terminal of this user already listens there
    }
    ::unlink(soubor.constData());
    FSoket = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const sockaddr_un adresa = Adresa(soubor);
    const mode_t maska = ::umask(077);  // only the terminal's own user may send commands
    const bool ok = FSoket >= 0 &&
                    ::bind(FSoket, reinterpret_cast<const sockaddr*>(&adresa), sizeof(adresa)) == 0 &&
                    ::listen(FSoket, 4) == 0;
    ::umask(maska);
    if (!ok) {
        if (FSoket >= 0) {
            ::close(FSoket);
        }
        FSoket = -1;
        return false;
    }
    FCesta = cesta;
    FOznamovac = new QSocketNotifier(FSoket, QSocketNotifier::Read, this);
    connect(FOznamovac, &QSocketNotifier::activated, this, &TPrikazyTerminalu::Prijmi);
    return true;
}

void TPrikazyTerminalu::Prijmi() {
    for (;;) {
        const int spojeni = ::accept4(FSoket, nullptr, nullptr, SOCK_CLOEXEC);
        if (spojeni < 0) {
            return;  // no more waiting clients (EAGAIN) or a failed one
        }
        const QString prikaz = QString::fromUtf8(CtiRadek(spojeni));
        const QByteArray odpoved = (Proved(prikaz) + u'\n').toUtf8();
        [[maybe_unused]] const ssize_t zapsano =
            ::send(spojeni, odpoved.constData(), odpoved.size(), MSG_NOSIGNAL);
        ::close(spojeni);
    }
}

QString TPrikazyTerminalu::Proved(const QString& prikaz) {
    if (!JePresunNaDruhyMonitor(prikaz)) {
        return QStringLiteral("CHYBA Neznámý příkaz.");
    }
    int presunuto = 0;
    for (TZakladniForm* obrazovka : TZakladniForm::OtevreneObrazovky()) {
        if (!obrazovka->PresunNaDruhyMonitor()) {
            return QStringLiteral("CHYBA Druhý monitor není připojen.");
        }
        ++presunuto;
    }
    return QStringLiteral("OK %1").arg(presunuto);
}
