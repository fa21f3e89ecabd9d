#pragma once
// A tsqld the test starts on a database file, on a free loopback port, and stops when it ends.
// Its error output goes to a file next to the database (logPath()).

#include <netinet/in.h>
#include <sys/types.h>

#include <string>
#include <vector>

class TsqldServer {
  public:
    // Waits until the server accepts links; throws std::runtime_error with its log when it does not.
    TsqldServer(std::string program, std::string database, std::vector<std::string> options = {});
    ~TsqldServer();
    TsqldServer(const TsqldServer&) = delete;
    TsqldServer& operator=(const TsqldServer&) = delete;

    int port() const { return port_; }
    std::string address() const { return "127.0.0.1:" + std::to_string(port_); }
    const std::string& logPath() const { return log_; }
    // What the server wrote to its error output so far.
    std::string log() const;
    bool running();

    // Ends the server as a crash would (SIGKILL), or as a service stop does (SIGTERM: running
    // batches finish first). stop() gives the exit status, -1 when it had to be killed.
    void kill();
    int stop();
    // Starts it again on the same port.
    void start();

  private:
    void waitUntilListening();

    std::string program_;
    std::string database_;
    std::vector<std::string> options_;
    std::string log_;
    int port_ = 0;
    pid_t pid_ = -1;
};

// A TCP port of the loopback address that nothing listens on now.
int freeLoopbackPort();
// The loopback address with that port (0: any free one).
struct sockaddr_in loopbackAddress(int port);
