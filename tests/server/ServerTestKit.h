// What the server's tests share: a tsqld on a database of its own in a private folder (the launcher
// of every test folder, tests/support), a helper that runs a client program with a time limit, and
// the proof login.
#pragma once

#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

class TsqldServer;

namespace tsqld::test {

class TsqldServer {
  public:
    // Extra options after --db and --listen (e.g. {"--users", file}).
    explicit TsqldServer(std::vector<std::string> options = {}, const std::string& databaseName = "proof");
    ~TsqldServer();
    TsqldServer(const TsqldServer&) = delete;
    TsqldServer& operator=(const TsqldServer&) = delete;

    int port() const;
    const std::filesystem::path& dir() const { return dir_; }
    std::string databasePath() const { return (dir_ / (databaseName_ + ".db")).string(); }
    bool running();
    // SIGTERM and wait; the exit status (-1 when it had to be killed).
    int stop();
    // What the server wrote to standard error so far.
    std::string log() const;

  private:
    std::filesystem::path dir_;
    std::string databaseName_;
    std::unique_ptr<::TsqldServer> server_;
};

struct ProcessResult {
    int exitCode = -1;  // -1: killed after the time limit
    std::string out;
    std::string err;
};

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input = {},
                         const std::map<std::string, std::string>& env = {},
                         std::chrono::seconds limit = std::chrono::seconds(60));

// A users file with the proof login and a self-signed certificate, made once per test program.
class ProofCredentials {
  public:
    static constexpr const char* kUser = "proof";
    static constexpr const char* kPassword = "Tajné heslo 1";
    static const ProofCredentials& get();
    // --users and --tls-cert/--tls-key for a TsqldServer.
    std::vector<std::string> serverOptions() const;

  private:
    ProofCredentials();
    ~ProofCredentials();
    std::filesystem::path dir_;
};

std::string tsqldPath();
std::string readFile(const std::filesystem::path& p);
void writeFile(const std::filesystem::path& p, const std::string& text);

}  // namespace tsqld::test
