// tsql: command-line shell of the SQL Server dialect engine, in the spirit of sqlcmd.
//
//   tsql -d FILE [-i SCRIPT] [-Q "batch"] [--tsv]
//
// Batches are separated by lines holding only GO; without -i and -Q they are read from standard
// input. Errors are printed as sqlcmd prints them ("Msg 50000, Level 16, State 1, Line 1" and the
// text on the next line); the exit status is 1 when any batch raised an error of severity >= 11.
#include <unistd.h>

#include <fstream>
#include <iostream>
#include <sstream>

#include "ResultPrinter.h"
#include "Shell.h"
#include "ShellOptions.h"

namespace {

std::string readScript(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        throw std::runtime_error("cannot open the script file '" + path + "'");
    }
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

int run(const tsqlshell::ShellOptions& options) {
    tsql::Session session(options.databasePath);
    tsqlshell::ResultPrinter printer(std::cout, options.tsv);
    tsqlshell::Shell shell(session, printer);
    if (options.query) {
        shell.runScript(*options.query);
    } else if (options.scriptPath) {
        shell.runScript(readScript(*options.scriptPath));
    } else if (isatty(STDIN_FILENO)) {
        shell.runInteractive(std::cin, true);
    } else {
        // A piped script is split as a file is, so that CR-only line breaks work the same way.
        std::ostringstream text;
        text << std::cin.rdbuf();
        shell.runScript(text.str());
    }
    return shell.hadError() ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    try {
        auto options = tsqlshell::ShellOptions::parse(argc, argv);
        if (options.help) {
            std::cout << tsqlshell::ShellOptions::usage();
            return 0;
        }
        return run(options);
    } catch (const std::invalid_argument& e) {
        std::cerr << "tsql: " << e.what() << "\n" << tsqlshell::ShellOptions::usage();
        return 2;
    } catch (const std::exception& e) {
        std::cerr << "tsql: " << e.what() << "\n";
        return 1;
    }
}
