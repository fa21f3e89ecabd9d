// Command line of the tsql shell: tsql -d FILE [-i SCRIPT] [-Q "batch"] [--tsv]
#pragma once

#include <optional>
#include <string>

namespace tsqlshell {

struct ShellOptions {
    std::string databasePath;
    std::optional<std::string> scriptPath;  // -i
    std::optional<std::string> query;       // -Q
    bool tsv = false;
    bool help = false;

    // Throws std::invalid_argument with a text for the user on a bad command line.
    static ShellOptions parse(int argc, char** argv);
    static const char* usage();
};

}  // namespace tsqlshell
