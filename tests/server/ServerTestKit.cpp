#include "ServerTestKit.h"

#include "TsqldServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace tsqld::test {

namespace {

std::filesystem::path freshDir(const std::string& what) {
    static int counter = 0;
    auto dir = std::filesystem::temp_directory_path() /
               ("tsqld-" + what + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::vector<char*> cArgs(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const auto& a : argv) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    return args;
}

}  // namespace

std::string tsqldPath() {
    return TSQLD_PATH;
}

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

TsqldServer::TsqldServer(std::vector<std::string> options, const std::string& databaseName)
    : dir_(freshDir("server")),
      databaseName_(databaseName),
      server_(std::make_unique<::TsqldServer>(tsqldPath(), databasePath(), std::move(options))) {}

TsqldServer::~TsqldServer() {
    server_.reset();
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

int TsqldServer::port() const {
    return server_->port();
}

bool TsqldServer::running() {
    return server_->running();
}

int TsqldServer::stop() {
    return server_->stop();
}

std::string TsqldServer::log() const {
    return server_->log();
}

ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input,
                         const std::map<std::string, std::string>& env, std::chrono::seconds limit) {
    int in[2], out[2], err[2];
    if (::pipe2(in, O_CLOEXEC) || ::pipe2(out, O_CLOEXEC) || ::pipe2(err, O_CLOEXEC)) {
        throw std::runtime_error("pipe failed");
    }
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(in[0], 0);
        ::dup2(out[1], 1);
        ::dup2(err[1], 2);
        // The clients convert text to the locale's charset: UTF-8, whatever the caller's locale is.
        ::setenv("LC_ALL", "C.UTF-8", 1);
        for (const auto& [k, v] : env) {
            ::setenv(k.c_str(), v.c_str(), 1);
        }
        auto args = cArgs(argv);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    ProcessResult r;
    std::size_t written = 0;
    if (input.empty()) {
        ::close(in[1]);
        in[1] = -1;
    } else {
        ::fcntl(in[1], F_SETFL, O_NONBLOCK);
    }
    auto deadline = std::chrono::steady_clock::now() + limit;
    bool outOpen = true, errOpen = true;
    while (outOpen || errOpen) {
        pollfd fds[3] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}, {in[1], POLLOUT, 0}};
        int left = static_cast<int>(
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count());
        if (left <= 0) {
            ::kill(pid, SIGKILL);
            break;
        }
        ::poll(fds, in[1] >= 0 ? 3 : 2, left);
        char buf[65536];
        for (int i = 0; i < 2; ++i) {
            if (fds[i].revents) {
                ssize_t n = ::read(fds[i].fd, buf, sizeof buf);
                if (n <= 0) {
                    (i == 0 ? outOpen : errOpen) = false;
                    fds[i].fd = -1;
                } else {
                    (i == 0 ? r.out : r.err).append(buf, static_cast<std::size_t>(n));
                }
            }
        }
        if (in[1] >= 0 && fds[2].revents) {
            ssize_t n = ::write(in[1], input.data() + written, input.size() - written);
            if (n > 0) {
                written += static_cast<std::size_t>(n);
            }
            if (n < 0 || written == input.size()) {
                ::close(in[1]);
                in[1] = -1;
            }
        }
        if (!outOpen) {
            ::close(out[0]);
            out[0] = -1;
        }
        if (!errOpen) {
            ::close(err[0]);
            err[0] = -1;
        }
    }
    for (int fd : {in[1], out[0], err[0]}) {
        if (fd >= 0) {
            ::close(fd);
        }
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

const ProofCredentials& ProofCredentials::get() {
    static ProofCredentials c;
    return c;
}

ProofCredentials::ProofCredentials() : dir_(freshDir("credentials")) {
    ProcessResult add = runProcess({tsqldPath(), "--users", (dir_ / "users").string(), "--add-user", kUser}, kPassword);
    if (add.exitCode != 0) {
        throw std::runtime_error("--add-user failed: " + add.err);
    }
    ProcessResult cert = runProcess({"openssl", "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "2", "-subj",
                                     "/CN=localhost", "-keyout", (dir_ / "key.pem").string(), "-out",
                                     (dir_ / "cert.pem").string()});
    if (cert.exitCode != 0) {
        throw std::runtime_error("openssl req failed: " + cert.err);
    }
}

ProofCredentials::~ProofCredentials() {
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

std::vector<std::string> ProofCredentials::serverOptions() const {
    return {"--users", (dir_ / "users").string(), "--tls-cert", (dir_ / "cert.pem").string(), "--tls-key",
            (dir_ / "key.pem").string()};
}

}  // namespace tsqld::test
