#include "ShellOptions.h"

#include <stdexcept>
#include <string_view>

namespace tsqlshell {

const char* ShellOptions::usage() {
    return "usage: tsql -d FILE [-i SCRIPT] [-Q \"batch\"] [--tsv]\n"
           "  -d FILE    database file (created when missing)\n"
           "  -i SCRIPT  run the script: batches separated by lines holding only GO\n"
           "  -Q BATCH   run the given text\n"
           "  --tsv      result sets as tab-separated lines with a header line\n"
           "Without -i and -Q the batches are read from standard input.\n"
           "Exit status 1 when any batch raised an error of severity 11 or more.\n";
}

ShellOptions ShellOptions::parse(int argc, char** argv) {
    ShellOptions o;
    auto valueOf = [&](int& i, std::string_view flag) -> std::string {
        if (i + 1 >= argc) {
            throw std::invalid_argument(std::string(flag) + " needs a value");
        }
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg == "-d") {
            o.databasePath = valueOf(i, arg);
        } else if (arg == "-i") {
            o.scriptPath = valueOf(i, arg);
        } else if (arg == "-Q" || arg == "-q") {
            o.query = valueOf(i, arg);
        } else if (arg == "--tsv") {
            o.tsv = true;
        } else if (arg == "-h" || arg == "--help" || arg == "-?") {
            o.help = true;
        } else {
            throw std::invalid_argument("unknown argument '" + std::string(arg) + "'");
        }
    }
    if (!o.help && o.databasePath.empty()) {
        throw std::invalid_argument("the database file is missing (-d FILE)");
    }
    if (o.scriptPath && o.query) {
        throw std::invalid_argument("give either -i or -Q, not both");
    }
    return o;
}

}  // namespace tsqlshell
