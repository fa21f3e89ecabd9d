// tsql_data_runner: runs SQL behaviour data files against the tsql engine.
//
//   tsql_data_runner PATH...     (a PATH is a .test file or a folder of them)
//
// Every file runs in a child process on a fresh temporary database file, so a crash or a hang in
// one file is reported and the others still run. Exit status 1 when any record failed.
//
// Data file format (in the manner of sqllogictest). Records are separated by blank lines; a line
// starting with '#' between records is a comment: say what the case checks or what broke.
//
//   statement ok                  the batch runs without an error of severity >= 11
//   <batch lines>
//
//   statement error [N] [level L] [state S] [line X] [procedure P]
//   <batch lines>                 the batch's first error (severity >= 11) has number N and the
//   ----                          other fields given; the optional line after ---- is its exact
//   <message text>                text
//
//   query [rowsort] [header]      the batch produces exactly one result set and no error; the
//   <batch lines>                 lines after ---- are its rows, values separated by one TAB;
//   ----                          with header the first line holds the column names
//   <rows>                        ("(No column name)" for an unnamed one); rowsort compares the
//                                 rows sorted as text
//
//   batch [counts]                everything the batch produced, in order:
//   <batch lines>                   result: <column names>   a result set, followed by its rows
//   ----                            print: <text>            PRINT and other messages below 11
//   <transcript lines>              error N[ level L][ state S][ line X][ procedure P][: text]
//                                                            an error; the fields given are
//                                                            compared, the text when given
//                                   (n rows affected)        only with counts: the row counts
//
//   clock YYYY-MM-DD HH:MM:SS[.fff]   GETDATE() of every session from now on
//   session NAME                  the following records run in session NAME (opened on first use,
//                                 on the same database file); the first session is "main"
//   login NAME                    SUSER_SNAME() of the current session
//   reconnect                     closes the current session; its next use opens a new one, so
//                                 its temporary objects are gone
//
// Options of the batch records: cr or crlf join the batch lines with a single CR or with CR LF
// instead of LF. A batch ends at "----" or at a blank line, so a batch holds no blank line.
//
// Values are written as tsql::renderValue shows them; NULL as NULL, the empty string as (empty);
// CR, LF and TAB inside a value or message as \r, \n and \t. Trailing blanks of a value are kept
// and compared: check padding through LEN, DATALENGTH or '[' + x + ']' so that it shows.
// Sessions see the database as "testdb" (DB_NAME(), message texts), the host as "TESTHOST" and
// the login "sa"; the process runs in UTC; a session waits at most 2 s for another one's lock.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "DataFile.h"
#include "DataFileRunner.h"

namespace fs = std::filesystem;
using tsqltest::DataFile;
using tsqltest::DataFileRunner;

namespace {

constexpr unsigned kFileTimeoutSeconds = 120;

std::vector<fs::path> collectFiles(int argc, char** argv) {
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i) {
        fs::path p(argv[i]);
        if (fs::is_directory(p)) {
            std::vector<fs::path> inDir;
            for (const auto& entry : fs::directory_iterator(p)) {
                if (entry.path().extension() == ".test") {
                    inDir.push_back(entry.path());
                }
            }
            std::sort(inDir.begin(), inDir.end());
            files.insert(files.end(), inDir.begin(), inDir.end());
        } else {
            files.push_back(p);
        }
    }
    return files;
}

std::string readFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot read " + p.string());
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs in the child process: 0 when every record passed.
int runFile(const fs::path& file) {
    alarm(kFileTimeoutSeconds);
    char dirTemplate[] = "/tmp/tsqltest.XXXXXX";
    if (mkdtemp(dirTemplate) == nullptr) {
        std::cout << "FAIL " << file.string() << ": cannot create a temporary folder\n";
        return 1;
    }
    fs::path dir(dirTemplate);
    int failed = 0;
    try {
        DataFile data = DataFile::parse(readFile(file), file.filename().string());
        {
            DataFileRunner runner((dir / "testdb.db").string(), std::cout);
            failed = runner.run(data);
        }
        std::cout << (failed ? "FAILED " : "ok     ") << file.string();
        if (failed) {
            std::cout << " (" << failed << " of " << data.records().size() << " records)";
        }
        std::cout << "\n";
    } catch (const std::exception& e) {
        std::cout << "FAIL " << file.string() << ": " << e.what() << "\n";
        failed = 1;
    }
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    return failed ? 1 : 0;
}

bool runInChild(const fs::path& file) {
    std::cout.flush();
    pid_t pid = fork();
    if (pid < 0) {
        std::cout << "FAIL " << file.string() << ": cannot fork\n";
        return false;
    }
    if (pid == 0) {
        int rc = runFile(file);
        std::cout.flush();
        _exit(rc);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    if (WIFSIGNALED(status)) {
        int sig = WTERMSIG(status);
        std::cout << "FAIL " << file.string() << ": "
                  << (sig == SIGALRM ? "did not finish in time"
                                     : "crashed with signal " + std::to_string(sig))
                  << "\n";
        return false;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::cerr << "usage: tsql_data_runner PATH...   (.test files or folders of them)\n";
        return 2;
    }
    setenv("TZ", "UTC", 1);
    tzset();
    std::vector<fs::path> files = collectFiles(argc, argv);
    bool allPassed = !files.empty();
    for (const auto& f : files) {
        allPassed = runInChild(f) && allPassed;
    }
    return allPassed ? 0 : 1;
}
