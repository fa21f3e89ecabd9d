#pragma once
// Commands that an outside program sends to the terminal (the counterpart of the window message
// WM_USER + 105 on Windows).
//
// The plug-in listens on a local socket while a terminal screen exists. A program connects, writes
// one command line and reads one answer line:
//     monitor2        (also "WM_USER+105" or "0x0469")
//                     every open terminal screen moves fully onto the second monitor, maximised;
//                     answer "OK <number of screens moved>", or "CHYBA Druhý monitor není připojen."
//                     when there is only one monitor (the screens stay where they are)
// Any other line is answered "CHYBA Neznámý příkaz.". The socket is the path in the environment
// variable TAKTORA_TERMINAL_SOCKET, else "taktora-terminal.sock" in $XDG_RUNTIME_DIR (or in the
// temporary directory). Example:  echo monitor2 | socat - UNIX-CONNECT:$XDG_RUNTIME_DIR/taktora-terminal.sock

#include <QObject>
#include <QString>

class QSocketNotifier;

class TPrikazyTerminalu : public QObject {
    Q_OBJECT
  public:
    // Starts listening (later calls do nothing while it listens).
    static void Spust();
    // Stops listening and removes the socket (the last terminal screen has closed; nothing of the
    // plug-in may outlive the call of the host that opened the terminal).
    static void Zastav();
    // The socket path in use.
    static QString Cesta();
    // Executes one command line and returns the answer line (without line end).
    static QString Proved(const QString& prikaz);

    ~TPrikazyTerminalu() override;

  private:
    explicit TPrikazyTerminalu(QObject* parent);
    bool Naslouchej(const QString& cesta);
    void Prijmi();

    int FSoket = -1;
    QString FCesta;
    QSocketNotifier* FOznamovac = nullptr;
};
